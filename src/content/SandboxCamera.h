#pragma once
// Sandbox: keeps the camera at a fixed offset from a target, looking at it.

#include "engine/scene/World.h"

namespace td {

class SandboxCamera : public Behaviour<SandboxCamera> {
 public:
  TD_COMPONENT(SandboxCamera)
  Ref<Transform> target;
  Vector3 offset{0, 9, -11};
  Vector3 lookAhead{0, 0, 6};

  void LateUpdate() override {
    Transform* t = target.get();
    if (!t) return;
    const Vector3 focus = t->position() + lookAhead;
    transform().SetPosition(t->position() + offset);
    transform().SetRotation(Quaternion::LookRotation(focus - transform().position()));
  }
};

}  // namespace td
