#pragma once
// The fight zone in front of an enemy group: tells the group the fight has begun
// ("IsEnemyZone") and pulls the crowd to the centre line at 0.4 units per second.

#include "crowd/FightZone.h"

namespace td {

class FightScript : public FightZone<FightScript, true> {
 public:
  TD_COMPONENT(FightScript)
  static constexpr float kPullSpeed = 0.4f;
};

}  // namespace td
