#include "engine/nav/NavMeshAgent.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

namespace td {

void NavMeshAgent::OnEnable() {
  if (auto* nav = world().Service<Navigation>()) nav->AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
  if (auto* nav = world().Service<Navigation>()) nav->RemoveAgent(*this);
  onNavMesh_ = false;
  velocity_ = {};
  // Physics owns the object again from the next step.
  if (auto* body = GetComponent<Rigidbody>()) {
    body->SetDrivenByAgent(false);
    body->SetAwaitingPlacement(false);
  }
}

}  // namespace td
