#pragma once
// The finish volume: the first troop member to reach it is thrown forward and upward along the
// centre line, harder the more troops arrived, with the camera riding on it; the crowd stops.

#include "engine/render/Camera.h"
#include "engine/scene/World.h"

namespace td {

class Move;
class Rigidbody;

class finish : public Behaviour<finish> {
 public:
  TD_COMPONENT(finish)

  Ref<Rigidbody> rb;  // the thrown member's body
  Ref<Transform> playerOrigin;
  Ref<Camera> camera;
  Ref<Move> move;
  int ThrowPower = 30;
  bool isThrow = false;
  Ref<GameObject> Water;  // "/MainCamera/water"

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  Routine wait(Ref<Transform> member);
  Routine waterStablyzer();
};

}  // namespace td
