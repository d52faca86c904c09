#pragma once
// A volume below the road where falling troop members are lost.

#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td {

class Player;

class FallPlane : public Behaviour<FallPlane> {
 public:
  TD_COMPONENT(FallPlane)

  Ref<GameObject> AgentOrigin;
  Ref<TextMesh> TotalAgentText;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  // A troop member lost off the road, wherever it left: gone at the end of the frame, left out
  // of the count label at once, felt, and the failure check run. `origin`, `label` and `leader`
  // may be null.
  static void Lose(GameObject& member, const GameObject* origin, TextMesh* label, Player* leader);

 private:
  Ref<Player> leader_;  // puts the label right once the members fallen this frame are gone
};

}  // namespace td
