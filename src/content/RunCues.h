#pragma once
// The run's other cues, heard as they happen: a fight begins ("IsEnemyZone" turns on), a tower
// sinks a step (its power drops), the first member is thrown over the finish. Watched after
// all the frame's steps; with no audio service (headless) it does nothing.

#include <vector>

#include "engine/scene/World.h"

namespace td {

class FeedbackSounds;
class Tower;
class finish;

class RunCues : public Behaviour<RunCues> {
 public:
  TD_COMPONENT(RunCues)

  Ref<FeedbackSounds> sounds;

  void LateUpdate() override;

 private:
  struct WatchedTower {
    Ref<Tower> tower;
    int power = 0;
  };
  void FindTheTrack();

  bool found_ = false;
  std::vector<WatchedTower> towers_;
  Ref<finish> finishLine_;
  bool thrown_ = false;
  int enemyZone_ = 0;
};

}  // namespace td
