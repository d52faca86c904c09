#pragma once
// The power number of a tower-like obstacle: the track generator writes the level's value into
// the fresh clone, and the tower reads it when it first runs.

#include "engine/scene/World.h"

namespace td {

class Towerpower : public Behaviour<Towerpower> {
 public:
  TD_COMPONENT(Towerpower)
  int32_t Power = 10;
};

}  // namespace td
