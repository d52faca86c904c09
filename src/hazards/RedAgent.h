#pragma once
// An enemy group on the track: 0.1 s after it first runs it spawns its members on a short row
// at its node; its label counts the members left; once the fight begins ("IsEnemyZone" 1) the
// node creeps towards the crowd; emptied, it ends the fight flag and hides its label.
// Its node holds exactly two children that are not members (the count label and the fight
// zone), so its member count is its child count - 2. The track generator writes EnemyAmount
// into the fresh clone before the group first runs.

#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td {

class RedAgent : public Behaviour<RedAgent> {
 public:
  TD_COMPONENT(RedAgent)

  int32_t EnemyAmount = 10;       // members to spawn
  Ref<GameObject> EnemyTemplate;  // the member: RedAgentControl, capsule, agent, animator, tag "Enemy"
  Ref<TextMesh> text;             // the group's count label
  bool isStarted = false;         // the members have been spawned

  void Start() override;
  void Update() override;
  Routine waiter();
};

}  // namespace td
