#include "crowd/Agent.h"

#include "crowd/MemberLoss.h"
#include "crowd/Move.h"
#include "crowd/Player.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"

namespace td {

namespace {
constexpr int kEnemyVibrationMs = 10;
constexpr int kFallVibrationMs = 10;
constexpr float kFightSpeed = 1.8f;
// Longer than any throw or drop takes to come down on the road or into a fall volume, also
// over a gap while the crowd crawls through a fight beyond it.
constexpr float kStrandedSeconds = 5.0f;
}  // namespace

void Agent::Start() { StartPrep(); }

// The leader hands both crowd references to the members it places; only a member placed some
// other way looks them up by name.
void Agent::StartPrep() {
  if (!player)
    if (GameObject* leader = world().FindByName("Player")) player = leader->transform();
  meshAgent = GetComponent<NavMeshAgent>();
  if (!Move)
    if (GameObject* origin = world().FindByName("PlayerOrigin")) Move = origin->GetComponent<td::Move>();
  animator = GetComponent<Animator>();
}

void Agent::Update() {
  if (Stranded()) {
    // Somewhere no fall volume reaches and no way leads back: it would hold up the failure
    // check for ever.
    crowd::LoseMember(gameObject(), crowd::CrowdOf(leader()), crowd::Loss::Fall, kFallVibrationMs);
    return;
  }
  // While the crowd falls the agent is off and the destination is left alone.
  if (!isfall && meshAgent && player) meshAgent->SetDestination(player->position());
  if (!isRunAnimOpened && Move && Move->enabled()) {
    if (animator) {
      animator->SetBool("isPunching", false);
      animator->SetBool("isRunning", true);
    }
    isRunAnimOpened = true;
  }
}

// Off the mesh with its agent on, physics owns the member; one that only waits for a mesh to
// be built is not off it.
bool Agent::Stranded() {
  if (gameObject().isDestroyed() || !meshAgent || !meshAgent->enabled() || meshAgent->isOnNavMesh()) {
    offGroundSeconds_ = 0;
    return false;
  }
  if (const auto* body = GetComponent<Rigidbody>(); body && body->awaitingPlacement()) {
    offGroundSeconds_ = 0;
    return false;
  }
  offGroundSeconds_ += world().time().deltaTime();
  return offGroundSeconds_ >= kStrandedSeconds;
}

void Agent::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Enemy")) return;
  // One member for one enemy: a member or an enemy that has traded already in this frame (it
  // is gone at the frame's end) trades no more, when an enemy touches two members at once.
  if (other.gameObject().isDestroyed() || gameObject().isDestroyed()) return;
  world().Destroy(other.gameObject());
  if (Move) Move->SlowedByContact(kFightSpeed);
  crowd::LoseMember(gameObject(), crowd::CrowdOf(leader()), crowd::Loss::Trade, kEnemyVibrationMs);
}

Player* Agent::leader() const { return player ? player->gameObject().GetComponent<Player>() : nullptr; }

}  // namespace td
