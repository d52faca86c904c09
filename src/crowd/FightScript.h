#pragma once
// The fight zone in front of an enemy group: tells the group the fight has begun
// ("IsEnemyZone") and pulls the crowd to the centre line at 0.4 units per second.

#include "crowd/FightZone.h"

namespace td {

class FightScript : public FightZone<FightScript, 0.4f, true> {
 public:
  TD_COMPONENT(FightScript)
};

}  // namespace td
