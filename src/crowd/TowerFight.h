#pragma once
// The fight zone in front of a tower: pulls the crowd to the centre line at 0.45 units per
// second and leaves "IsEnemyZone" alone.

#include "crowd/FightZone.h"

namespace td {

class TowerFight : public FightZone<TowerFight, false> {
 public:
  TD_COMPONENT(TowerFight)
  static constexpr float kPullSpeed = 0.45f;
};

}  // namespace td
