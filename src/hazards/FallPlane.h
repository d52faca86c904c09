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

 private:
  Ref<Player> leader_;  // puts the label right once the members fallen this frame are gone
};

}  // namespace td
