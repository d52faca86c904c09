#include "content/RunCues.h"

#include "content/FeedbackSounds.h"
#include "hazards/Tower.h"
#include "engine/audio/Audio.h"
#include "runend/finish.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
constexpr float kFightVolume = 0.7f;
// An emptied group holds the flag at 0 while the next zone sets it: one clash per second at most.
constexpr float kFightGapSeconds = 1.0f;
constexpr float kSinkVolume = 0.5f;
constexpr float kSinkGapSeconds = 0.11f;
constexpr float kThrowVolume = 0.7f;
}  // namespace

// The track is built when the generator first runs, before the first frame's after-all step.
void RunCues::FindTheTrack() {
  found_ = true;
  for (Tower* tower : world().FindComponents<Tower>(true)) towers_.push_back({*tower, tower->Power});
  if (finish* line = world().FindComponent<finish>(true)) {
    finishLine_ = *line;
    thrown_ = line->isThrow;
  }
  enemyZone_ = StoredSettings::ReadInt(keys::IsEnemyZone);
}

void RunCues::LateUpdate() {
  if (!world().Service<Audio>() || !sounds) return;
  if (!found_) FindTheTrack();

  const int enemyZone = StoredSettings::ReadInt(keys::IsEnemyZone);
  if (enemyZone != 0 && enemyZone_ == 0) sounds->Play("fight", kFightVolume, kFightGapSeconds);
  enemyZone_ = enemyZone;

  for (WatchedTower& watched : towers_) {
    const Tower* tower = watched.tower.get();
    if (!tower) continue;
    if (tower->Power < watched.power) sounds->Play("sink", kSinkVolume, kSinkGapSeconds);
    watched.power = tower->Power;
  }

  if (const finish* line = finishLine_.get(); line && line->isThrow && !thrown_) {
    thrown_ = true;
    sounds->Play("throw", kThrowVolume);
  }
}

}  // namespace td
