#pragma once
// Sandbox: turns its object about its own up axis.

#include "engine/scene/World.h"

namespace td {

class SandboxSpinner : public Behaviour<SandboxSpinner> {
 public:
  TD_COMPONENT(SandboxSpinner)
  float degreesPerSecond = 90;

  void Update() override { transform().Rotate(Vector3::up(), degreesPerSecond * time().deltaTime()); }
};

}  // namespace td
