#include "engine/physics/Collider.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

namespace td {

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() {
  if (auto* physics = world().Service<Physics>()) physics->AddCollider(*this);
}

void Collider::OnDisable() {
  if (auto* physics = world().Service<Physics>()) physics->RemoveCollider(*this);
}

}  // namespace td
