#include "platform/nav/NavMeshAgent.h"

#include "platform/physics/Rigidbody.h"
#include "platform/scene/World.h"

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
