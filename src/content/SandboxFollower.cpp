/*
 * Looks the leader up once, at Start, then gives the agent the leader's current position as its
 * destination on every update.
 */
#include "content/SandboxFollower.h"

#include "engine/nav/NavMeshAgent.h"

namespace td {

void SandboxFollower::Start() {
  if (GameObject* found = world().FindByName(leaderName)) leader_ = found->transform();
}

void SandboxFollower::Update() {
  Transform* leader = leader_.get();
  auto* agent = GetComponent<NavMeshAgent>();
  if (leader && agent && agent->isActiveAndEnabled()) agent->SetDestination(leader->position());
}

}  // namespace td
