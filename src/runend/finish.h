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

  // How far along the run the member thrown by a crowd of `troops` comes down to `height`
  // above the road, from where it was thrown, and how many seconds after the throw: the throw
  // and the physics' velocity law stepped through, for laying out what lies past the finish.
  struct Landing {
    float reach = 0, seconds = 0;
  };
  static Landing Lands(float troops, float height);
  static float Reach(float troops, float height) { return Lands(troops, height).reach; }
};

}  // namespace td
