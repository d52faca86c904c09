#pragma once
// LevelLoader: the boot scene's one job for now, loading the level scene when it first runs.
// (The boot scene's music player takes this over later.)

#include "platform/scene/Component.h"

namespace td {

class LevelLoader : public Behaviour<LevelLoader> {
 public:
  TD_COMPONENT(LevelLoader)
  int levelScene = 1;

  void Start() override;
};

}  // namespace td
