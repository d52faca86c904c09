#pragma once
// The autoplay bot: plays the game through the same finger a player uses. It presses PLAY,
// picks each gate by what it leaves at the next fight, steers round what catches members, and
// at a run's end presses NEXT or RETRY. Each step queues pointer events that the input applies
// at the next frame.
//
// What it looks at (gates, hazards and their catching volumes, fights) is gathered once per
// level scene, when the track has been built, and kept as weak references.

#include <cstdio>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "engine/device/Random.h"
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
  size_t lookedPairs = 6;   // gate pairs weighed together before the next fight
  // A person's hand: each look at the track is acted on a reaction time later, and the finger
  // aims at the lane it wants give or take the aim error. Both are drawn afresh at every look,
  // from the bot's own random source (seeded by `seed`), around these means.
  float reactionSeconds = 0;
  float aimError = 0;  // units across the road, the spread of a normal distribution
  uint64_t seed = 0;
};

// The checker's players, by name: "expert" weighs six gate pairs and reacts at once,
// "greedy" dodges as well but takes the gate that gives more now, "average" and "novice" look
// at the next pair only and play with a person's reaction and aim. Null for another name.
std::optional<AutoplayStyle> PlayerStyle(std::string_view name, uint64_t seed);
inline constexpr const char* kPlayerNames[] = {"expert", "average", "novice", "greedy"};

class Autoplay {
 public:
  // Progress lines ("level 3 finished with 41 troops: +52 coins") go to `progress`; nullptr
  // keeps the bot quiet.
  explicit Autoplay(std::FILE* progress, AutoplayStyle style = {}) : progress_(progress), style_(style), hand_(style.seed) {}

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
  // Where a person's finger heads for: the lane seen a reaction time ago, aimed roughly.
  float HandTarget(float seen, double now);
  float Normal();

  std::FILE* progress_;
  AutoplayStyle style_;
  Plan plan_;
  bool fingerDown_ = false;
  Vector2 finger_;  // reference units of the layout; posted in window pixels
  int waitFrames_ = 0;
  int panelFrames_ = 0;
  bool running_ = false;  // the crowd has run in this scene
  bool pressedGo_ = false;
  int runsEnded_ = 0;
  int lastPlayCount_ = -1;
  double lastTime_ = 0;  // the session clock: a float loses the frame time within the hour
  Random hand_;
  double nextLook_ = 0;                     // when the person looks at the track again
  double actAt_ = 0;                        // when the finger acts on the look in hand
  float seenTarget_ = 0, aimedTarget_ = 0;  // what that look wants, and where the finger heads
};

}  // namespace td
