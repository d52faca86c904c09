#pragma once
// Which slots of a record's track take a gate pair and which an obstacle entry, worked out
// without a scene: the loader checks the lists against it, tools and tests count with it. The
// slot rules are the generator's (LevelGenerator1), which applies them while it builds.

#include <vector>

#include "level/Data.h"

namespace td {

struct TrackPlan {
  enum class Slot { Start,
                    Plain,
                    End,
                    Half,
                    Empty };
  std::vector<Slot> slots;         // one per road slot
  std::vector<int> gateSlots;      // slot of gate pair k, for every placed pair
  std::vector<int> obstacleSlots;  // slot of obstacle entry k, for every placed entry
  int enemiesPlaced = 0;           // placed Enemy entries: enemyamounts they read
  int towersPlaced = 0;            // placed Tower / Robo / Pengu entries: toweramounts they read
};

TrackPlan PlanTrack(const Data::Levels& record);

bool IsTowerLike(int32_t engel);

}  // namespace td
