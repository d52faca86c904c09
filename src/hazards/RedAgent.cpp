/*
 * Spawns an enemy group after a short delay, then recounts it every frame from the node's children
 * to drive the label. The stored IsEnemyZone flag starts the group's advance, and an emptied group
 * writes it back to 0.
 */
#include "hazards/RedAgent.h"

#include <string>

#include "hazards/RedAgentControl.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
constexpr int kNonMembers = 2;
}  // namespace

void RedAgent::Start() { StartRoutine(waiter()); }

Routine RedAgent::waiter() {
  co_await WaitSeconds(0.1f);
  for (int i = 0; i < EnemyAmount && EnemyTemplate; ++i) {
    const Vector3 node = transform().position();
    // One short row across the track, 0.005 apart.
    const Vector3 at{node.x + static_cast<float>(i) * 0.1f * 0.05f, node.y, node.z};
    GameObject& member = world().Instantiate(*EnemyTemplate, at, Quaternion::identity());
    member.transform().SetParent(&transform(), true);
    if (auto* control = member.GetComponent<RedAgentControl>()) control->enemyOrigin = transform();
  }
  isStarted = true;
}

void RedAgent::Update() {
  const int members = transform().childCount() - kNonMembers;
  // Until isStarted is set, a count of 0 means not yet spawned, not beaten.
  if (members <= 0 && isStarted) {
    StoredSettings::WriteInt(keys::IsEnemyZone, 0);
    if (text) text->gameObject().SetActive(false);
  } else if (text) {
    text->text = std::to_string(members);
  }
  // Read after the write above, so a group found empty this frame does not advance.
  if (StoredSettings::ReadInt(keys::IsEnemyZone) == 1) {
    Vector3 p = transform().position();
    p.z = p.z - world().time().deltaTime();
    transform().SetPosition(p);
  }
}

}  // namespace td
