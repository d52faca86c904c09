/*
 * Steps z by frame time, capped at stopZ; an object beyond it snaps back.
 */
#include "content/SandboxMover.h"

#include <algorithm>

namespace td {

void SandboxMover::Update() {
  Vector3 p = transform().position();
  p.z = std::min(stopZ, p.z + speed * time().deltaTime());
  transform().SetPosition(p);
}

}  // namespace td
