/*
 * Takes one enemy member from its spawn to the fight. Start looks up the references and launches a
 * coroutine that turns the capsule into a trigger and then stops the agent, while LateUpdate picks
 * the agent's destination from the stored fight flag.
 */
#include "hazards/RedAgentControl.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"

namespace td {

namespace {
void SetCapsuleTrigger(GameObject& member, bool trigger) {
  if (auto* capsule = member.GetComponent<CapsuleCollider>()) capsule->SetTrigger(trigger);
}
}  // namespace

void RedAgentControl::Start() {
  SetCapsuleTrigger(gameObject(), false);
  StartPrep();
  StartRoutine(waiter());
  if (animator) animator->SetEnabled(false);
}

void RedAgentControl::StartPrep() {
  if (GameObject* origin = world().Find("/PlayerOrigin")) playerOrigin = origin->transform();
  meshAgent = GetComponent<NavMeshAgent>();
  animator = GetComponent<Animator>();
}

Routine RedAgentControl::waiter() {
  co_await WaitSeconds(1.2f);
  SetCapsuleTrigger(gameObject(), true);
  co_await WaitSeconds(0.1f);
  if (meshAgent) meshAgent->speed = 0;
}

// After all Update calls, so a member reacts to "IsEnemyZone" in the frame a group or a fight
// zone changed it.
void RedAgentControl::LateUpdate() {
  if (enemyZone_.Read() != 0) {
    if (meshAgent && playerOrigin) {
      Vector3 target = playerOrigin->position();
      target.z -= 0.2f;
      meshAgent->SetDestination(target);
    }
    // The first frame of the fight gives back what waiting took away: the animator disabled in
    // Start and the speed that waiter set to 0. isEnemyCame keeps this to one run.
    if (!isEnemyCame) {
      if (animator) animator->SetEnabled(true);
      if (meshAgent) meshAgent->speed = 2;
      isEnemyCame = true;
    }
  } else if (enemyOrigin && meshAgent) {
    meshAgent->SetDestination(enemyOrigin->position());
  }
}

}  // namespace td
