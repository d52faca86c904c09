#pragma once
// Sandbox: a crowd member; its navigation agent heads for the object named `leaderName`.

#include <string>

#include "engine/scene/World.h"

namespace td {

class SandboxFollower : public Behaviour<SandboxFollower> {
 public:
  TD_COMPONENT(SandboxFollower)
  std::string leaderName = "Leader";

  void Start() override;
  void Update() override;

 private:
  Ref<Transform> leader_;
};

}  // namespace td
