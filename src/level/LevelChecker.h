#pragma once
// A designer's aid: forces the stored level and troop colour when the scene is created, before
// anything in it first runs, so the track generator of the same scene builds WantToPlayLevel.
// Every load of a scene holding one resets the level again.

#include "engine/scene/World.h"

namespace td {

class LevelChecker : public Behaviour<LevelChecker> {
 public:
  TD_COMPONENT(LevelChecker)

  int32_t WantToPlayLevel = 0;  // level index to open
  int32_t color = 0;            // troop colour number, [0, 7]

  void Awake() override;
};

}  // namespace td
