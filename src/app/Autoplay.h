#pragma once
// The autoplay bot: plays the game through the same finger a player uses. It presses PLAY,
// steers the crowd towards the better gate of each pair and away from the obstacles ahead,
// and at a run's end presses NEXT or RETRY. Each step queues pointer events that the input
// applies at the next frame.

#include <cstdio>
#include <string>

#include "platform/scene/Math.h"
#include "state/StoredKeys.h"

namespace td {

class Input;
class World;

class Autoplay {
 public:
  // Progress lines ("level 3 finished with 41 troops: +52 coins") go to `progress`.
  explicit Autoplay(std::FILE* progress) : progress_(progress) {}

  // Call once before every frame.
  void Step(World& world, Input& input);
  // Run ends seen so far (finishes and failures).
  int runsEnded() const { return runsEnded_; }

 private:
  void Steer(World& world, Input& input);
  bool Tap(World& world, Input& input, const char* path);
  bool BuyIfAffordable(World& world, Input& input, const StoredKey& level, const StoredKey& price, const char* button);
  float TargetX(World& world, float originX, float originZ, int troops) const;
  void Report(World& world);
  void Lift(Input& input);

  std::FILE* progress_;
  bool fingerDown_ = false;
  bool tapping_ = false;
  Vector2 finger_;
  int waitFrames_ = 0;
  int panelFrames_ = 0;
  bool running_ = false;
  int runsEnded_ = 0;
  int lastPlayCount_ = -1;
};

}  // namespace td
