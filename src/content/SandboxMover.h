#pragma once
// Sandbox: carries its object forward along z at a steady speed, up to a stop line.

#include "engine/scene/World.h"

namespace td {

class SandboxMover : public Behaviour<SandboxMover> {
 public:
  TD_COMPONENT(SandboxMover)
  float speed = 6.65f;  // units per second
  float stopZ = 1e9f;   // world z where it stands still

  void Update() override;
};

}  // namespace td
