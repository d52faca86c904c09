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

// Only a collider that joined a service has anything to tell: one that joins later is read
// whole as it joins.
void Collider::Changed() {
  if (slot_.value < 0) return;
  if (auto* physics = world().Service<Physics>()) physics->ColliderChanged(*this);
}

}  // namespace td
