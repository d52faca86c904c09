#pragma once
// An enemy member: solid for its first 1.2 s while the freshly spawned members push each other
// apart, then a trigger standing still at its group until the fight begins, then running at the
// crowd.

#include "engine/scene/World.h"
#include "state/StoredSettings.h"

namespace td {

class Animator;
class NavMeshAgent;

class RedAgentControl : public Behaviour<RedAgentControl> {
 public:
  TD_COMPONENT(RedAgentControl)

  Ref<Transform> enemyOrigin;  // the group's node, set by the group at the spawn
  Ref<NavMeshAgent> meshAgent;
  Ref<Transform> playerOrigin;
  Ref<Animator> animator;
  bool isEnemyCame = false;

  void Start() override;
  void LateUpdate() override;
  void StartPrep();
  Routine waiter();

 private:
  CachedStoredInt enemyZone_{keys::IsEnemyZone};
};

}  // namespace td
