#pragma once
// The autoplay bot: plays the game through the same finger a player uses. It presses PLAY,
// picks each gate by what it leaves at the next fight, steers round what catches members, and
// at a run's end presses NEXT or RETRY. Each step queues pointer events that the input applies
// at the next frame.
//
// What it looks at (gates, hazards and their catching volumes, fights) is gathered once per
// level scene, when the track has been built, and kept as weak references.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/Math.h"
#include "engine/scene/Ref.h"
#include "state/StoredKeys.h"

namespace td {

class CheckZone;
class Collider;
class GameObject;
class Input;
class Move;
class Transform;
class World;

struct AutoplayStyle {
  bool steer = true;        // false: the crowd runs straight on from where it starts
  bool buyUpgrades = true;  // false: the coins are never spent
};

class Autoplay {
 public:
  // Progress lines ("level 3 finished with 41 troops: +52 coins") go to `progress`; nullptr
  // keeps the bot quiet.
  explicit Autoplay(std::FILE* progress, AutoplayStyle style = {}) : progress_(progress), style_(style) {}

  // Call once before every frame.
  void Step(World& world, Input& input);
  // Run ends seen so far (finishes and failures).
  int runsEnded() const { return runsEnded_; }

 private:
  struct Gate {
    Ref<CheckZone> zone;
    float x = 0;
  };
  struct GatePair {
    float z = 0;
    Gate gates[2];
  };
  // One catching volume and the lateral span it was seen to cover so far.
  struct Volume {
    Ref<Collider> collider;
    float lo = 0, hi = 0;          // now
    float velLo = 0, velHi = 0;    // units a second, from the last look
    float seenLo = 0, seenHi = 0;  // everything it covered while watched
    bool seen = false;
  };
  struct Hazard {
    float z0 = 0, z1 = 0;  // its reach along the track, as watched
    bool seen = false;
    std::vector<Volume> volumes;
  };
  // Where the members stand around the crowd's origin.
  struct Span {
    float left = -0.3f, right = 0.3f, back = -0.3f, front = 0.3f;
  };
  struct Plan {
    Ref<GameObject> origin;
    Ref<Move> move;
    bool built = false;
    std::vector<GatePair> pairs;  // in track order
    std::vector<Hazard> hazards;  // in track order
    std::vector<float> fights;    // z of enemy groups and towers, in track order
  };

  void Steer(World& world, Input& input);
  bool Tap(World& world, Input& input, const char* path);
  bool BuyIfAffordable(World& world, Input& input, const StoredKey& level, const StoredKey& price, const char* button);
  void Report();
  void Lift(Input& input);

  // A new level scene: forget the last one's plan and run.
  bool Follow(World& world);
  void BuildPlan(World& world);
  void Watch(float originZ, float dt);
  float GateTargetX(float originX, float originZ, int troops, float& gateZ) const;
  float LaneX(float wantedX, float originX, float originZ, const Span& crowd, float speed, float beforeZ) const;
  static Span Measure(const Transform& origin);

  std::FILE* progress_;
  AutoplayStyle style_;
  Plan plan_;
  bool fingerDown_ = false;
  Vector2 finger_;  // reference units of the layout; posted in window pixels
  int waitFrames_ = 0;
  int panelFrames_ = 0;
  bool running_ = false;    // the crowd has run in this scene
  bool pressedGo_ = false;
  int runsEnded_ = 0;
  int lastPlayCount_ = -1;
  double lastTime_ = 0;  // the session clock: a float loses the frame time within the hour
};

}  // namespace td
