/*
 * Joins the body to the world's physics service while enabled, and does nothing where the world
 * has none.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/scene/World.h"

namespace td {

void Rigidbody::SetVelocity(Vector3 v) {
  velocity_ = v;
  velocitySet_ = true;
}

void Rigidbody::OnEnable() {
  if (auto* physics = world().Service<Physics>()) physics->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (auto* physics = world().Service<Physics>()) physics->RemoveBody(*this);
}

}  // namespace td
