#include "app/Autoplay.h"

#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "crowd/CheckZone.h"
#include "crowd/Crowd.h"
#include "crowd/GateArithmetic.h"
#include "crowd/Move.h"
#include "hazards/Engel.h"
#include "hazards/RedAgent.h"
#include "hazards/Tower.h"
#include "level/LevelGenerator1.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "state/StoredSettings.h"

namespace td {

namespace {

constexpr float kLookAhead = 20;           // units of track the bot reads ahead
constexpr float kWatchAhead = 30;          // hazards are watched from this far, to learn their sweep
constexpr float kPixelsPerUnit = 100;      // the inverse of the steering's 0.01 units per pixel
constexpr float kMaxDragPixels = 24;       // per frame: a quick but human swipe
constexpr Vector2 kSwipeAnchor{360, 400};  // inside the band that holds no button
constexpr int kPanelFrames = 90;           // a run-end panel stays up a second and a half
constexpr float kLaneLimit = 2.9f;         // farthest the crowd's centre goes from the middle
constexpr float kRoadEdge = 3.0f;          // where the outermost members run
constexpr float kMemberHeight = 1.1f;      // a volume higher above the road passes over heads
constexpr float kMemberRadius = 0.2f;
constexpr float kPredictFor = 0.8f;    // seconds: how far ahead a volume's motion is extended
constexpr float kCrossingTime = 0.5f;  // seconds to swipe the crowd from one edge to the other

GameObject* Clickable(World& world, const char* path) {
  GameObject* object = world.Find(path);
  if (!object || !object->activeInHierarchy()) return nullptr;
  Button* button = object->GetComponent<Button>();
  return button && button->clickable() ? object : nullptr;
}

// A collider's extent in the world, as a box.
struct Extent {
  Vector3 lo, hi;
};

Extent WorldExtent(const Collider& c) {
  const Transform& t = c.gameObject().transform();
  if (c.shape() == Collider::Shape::Sphere) {
    // Round whichever way it turns.
    const Vector3 scale = t.lossyScale();
    const float r = static_cast<const SphereCollider&>(c).radius() *
                    std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    const Vector3 centre = t.TransformPoint(c.center());
    return {centre - Vector3::one() * r, centre + Vector3::one() * r};
  }
  Vector3 half{0.5f, 0.5f, 0.5f};
  if (c.shape() == Collider::Shape::Box) half = static_cast<const BoxCollider&>(c).size() * 0.5f;
  if (c.shape() == Collider::Shape::Capsule) {
    const auto& capsule = static_cast<const CapsuleCollider&>(c);
    half = Vector3::one() * capsule.radius();
    const float along = std::max(capsule.radius(), capsule.height() * 0.5f);
    (capsule.direction() == 0 ? half.x : capsule.direction() == 2 ? half.z
                                                                  : half.y) = along;
  }
  Extent e{Vector3::one() * std::numeric_limits<float>::max(), Vector3::one() * -std::numeric_limits<float>::max()};
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 local{c.center().x + (corner & 1 ? half.x : -half.x), c.center().y + (corner & 2 ? half.y : -half.y),
                        c.center().z + (corner & 4 ? half.z : -half.z)};
    const Vector3 p = t.TransformPoint(local);
    e.lo = {std::min(e.lo.x, p.x), std::min(e.lo.y, p.y), std::min(e.lo.z, p.z)};
    e.hi = {std::max(e.hi.x, p.x), std::max(e.hi.y, p.y), std::max(e.hi.z, p.z)};
  }
  return e;
}

void CollectVolumes(Transform& node, std::vector<Ref<Collider>>& out) {
  if (node.gameObject().GetComponent<Engel>())
    for (Collider* c : node.gameObject().GetComponents<Collider>())
      if (c->isTrigger()) out.push_back(*c);
  for (int i = 0; i < node.childCount(); ++i) CollectVolumes(node.GetChild(i), out);
}

float Overlap(float aLo, float aHi, float bLo, float bHi) { return std::max(0.0f, std::min(aHi, bHi) - std::max(aLo, bLo)); }

}  // namespace

void Autoplay::Lift(Input& input) {
  if (fingerDown_) input.PointerUp(input.ToWindow(finger_));
  fingerDown_ = false;
}

bool Autoplay::Tap(World& world, Input& input, const char* path) {
  GameObject* target = Clickable(world, path);
  if (!target) return false;
  Lift(input);
  const Vector2 at = ui::RectOf(world, *target, input.windowSize()).center();
  input.PointerDown(at);
  input.PointerUp(at);
  waitFrames_ = 20;  // let the press land before looking again
  return true;
}

bool Autoplay::Follow(World& world) {
  if (plan_.origin) return true;
  GameObject* origin = world.Find("/PlayerOrigin");
  if (!origin) return false;
  plan_ = Plan{};
  plan_.origin = *origin;
  plan_.move = origin->GetComponent<Move>();
  running_ = pressedGo_ = false;
  panelFrames_ = 0;
  nextLook_ = actAt_ = 0;
  seenTarget_ = aimedTarget_ = 0;
  return true;
}

void Autoplay::BuildPlan(World& world) {
  LevelGenerator1* generator = world.FindComponent<LevelGenerator1>();
  if (!generator || generator->roadPieces().empty()) return;  // the track is built in the first frame
  plan_.built = true;
  for (const Ref<GameObject>& pair : generator->gatePairs()) {
    if (!pair || pair->transform().childCount() < 2) continue;
    GatePair gates;
    gates.z = pair->transform().position().z;
    for (int side = 0; side < 2; ++side) {
      Transform& gate = pair->transform().GetChild(side);
      gates.gates[side].zone = gate.gameObject().GetComponent<CheckZone>();
      gates.gates[side].x = gate.position().x;
    }
    plan_.pairs.push_back(gates);
  }
  for (const Ref<GameObject>& obstacle : generator->obstacles()) {
    if (!obstacle) continue;
    const float z = obstacle->transform().position().z;
    if (obstacle->GetComponentInChildren<RedAgent>(true) || obstacle->GetComponentInChildren<Tower>(true)) {
      plan_.fights.push_back(z);
      continue;
    }
    std::vector<Ref<Collider>> colliders;
    CollectVolumes(obstacle->transform(), colliders);
    if (colliders.empty()) continue;
    Hazard hazard;
    hazard.z0 = hazard.z1 = z;
    for (Ref<Collider>& c : colliders) hazard.volumes.push_back(Volume{std::move(c)});
    plan_.hazards.push_back(std::move(hazard));
  }
}

// Where each hazard's volumes are now, how fast they move and what they swept so far.
void Autoplay::Watch(float originZ, float dt) {
  for (Hazard& hazard : plan_.hazards) {
    if (hazard.z1 < originZ - 5 || hazard.z0 > originZ + kWatchAhead) continue;
    for (Volume& v : hazard.volumes) {
      const Collider* c = v.collider.get();
      if (!c || !c->enabled() || !c->gameObject().activeInHierarchy()) {
        v.lo = v.hi = v.velLo = v.velHi = 0;
        v.seen = false;
        continue;
      }
      const Extent e = WorldExtent(*c);
      if (e.lo.y > kMemberHeight || e.hi.y < -0.5f) {
        v.lo = v.hi = v.velLo = v.velHi = 0;
        continue;  // over the crowd's heads (or under the road) for now
      }
      if (v.seen && dt > 0) {
        v.velLo = (e.lo.x - v.lo) / dt;
        v.velHi = (e.hi.x - v.hi) / dt;
      }
      v.lo = e.lo.x;
      v.hi = e.hi.x;
      v.seenLo = v.seen ? std::min(v.seenLo, e.lo.x) : e.lo.x;
      v.seenHi = v.seen ? std::max(v.seenHi, e.hi.x) : e.hi.x;
      hazard.z0 = hazard.seen ? std::min(hazard.z0, e.lo.z) : e.lo.z;
      hazard.z1 = hazard.seen ? std::max(hazard.z1, e.hi.z) : e.hi.z;
      v.seen = hazard.seen = true;
    }
  }
}

// The gate of the next pair that leaves the most troops at the next fight, over every choice
// of the pairs before it (a division can make fewer troops the better start).
float Autoplay::GateTargetX(float originX, float originZ, int troops, float& gateZ) const {
  float fightZ = std::numeric_limits<float>::max();
  for (float z : plan_.fights)
    if (z > originZ) {
      fightZ = z;
      break;
    }
  std::vector<const GatePair*> ahead;
  for (const GatePair& pair : plan_.pairs)
    if (pair.z > originZ + 0.3f && (ahead.empty() || pair.z < fightZ) && ahead.size() < std::max<size_t>(1, style_.lookedPairs))
      ahead.push_back(&pair);
  gateZ = std::numeric_limits<float>::max();
  if (ahead.empty() || ahead.front()->z > originZ + kLookAhead) return originX;
  gateZ = ahead.front()->z;
  int best = -1, bestSide = 0;
  float bestShift = 0;
  for (unsigned choice = 0; choice < (1u << ahead.size()); ++choice) {
    int n = troops;
    for (size_t k = 0; k < ahead.size(); ++k) {
      const CheckZone* zone = ahead[k]->gates[(choice >> k) & 1].zone.get();
      if (zone) n = gate::After(zone->Event, zone->Value, n);
    }
    const int side = static_cast<int>(choice & 1);
    const float shift = std::fabs(ahead.front()->gates[side].x - originX);
    if (n > best || (n == best && shift < bestShift)) {
      best = n;
      bestSide = side;
      bestShift = shift;
    }
  }
  return std::clamp(ahead.front()->gates[bestSide].x, -2.0f, 2.0f);
}

// The lane that leaves the fewest members in the hazards' reach before `beforeZ`: what a
// volume was seen to sweep, and where its motion takes it while the crowd passes.
float Autoplay::LaneX(float wantedX, float originX, float originZ, const Span& crowd, float speed, float beforeZ) const {
  struct Band {
    float lo, hi, weight;
    bool near;  // the crowd reaches it before it could get round it
  };
  std::vector<Band> bands;
  const float reachLimit = std::min(beforeZ, originZ + kLookAhead);
  for (const Hazard& hazard : plan_.hazards) {
    if (!hazard.seen || hazard.z0 > reachLimit || hazard.z1 < originZ + crowd.back) continue;
    const float enter = (hazard.z0 - (originZ + crowd.front)) / speed;
    const float exit = (hazard.z1 - (originZ + crowd.back)) / speed;
    const float weight = 1.0f / (1.0f + std::max(0.0f, enter));
    const float t0 = std::max(0.0f, enter), t1 = std::min(exit, t0 + kPredictFor);
    for (const Volume& v : hazard.volumes) {
      if (!v.seen) continue;
      bands.push_back({v.seenLo, v.seenHi, weight, enter < kCrossingTime});
      if (enter > kPredictFor || v.hi <= v.lo) continue;
      const float lo = std::min(v.lo + v.velLo * t0, v.lo + v.velLo * t1);
      const float hi = std::max(v.hi + v.velHi * t0, v.hi + v.velHi * t1);
      bands.push_back({lo, hi, 3 * weight, enter < kCrossingTime});
    }
  }
  if (bands.empty()) return wantedX;
  float best = wantedX, bestCost = std::numeric_limits<float>::max();
  // Against the road's edge the members bunch up: what counts is the share of the crowd caught.
  for (float x = -kLaneLimit; x <= kLaneLimit + 1e-3f; x += 0.05f) {
    const float lo = std::max(-kRoadEdge, x + crowd.left - kMemberRadius);
    const float hi = std::min(kRoadEdge, x + crowd.right + kMemberRadius);
    const float width = std::max(0.2f, hi - lo);
    float caught = 0;
    // On the way there the crowd sweeps everything between here and there.
    const float sweptLo = std::min(lo, originX + crowd.left), sweptHi = std::max(hi, originX + crowd.right);
    for (const Band& b : bands) {
      caught += b.weight * Overlap(lo, hi, b.lo, b.hi) / width;
      if (b.near) caught += b.weight * Overlap(sweptLo, sweptHi, b.lo, b.hi) / width;
    }
    const float cost = caught * 100 + std::fabs(x - wantedX) + 0.3f * std::fabs(x - originX);
    if (cost < bestCost) {
      bestCost = cost;
      best = x;
    }
  }
  return best;
}

// How far the members stand from the crowd's origin, each way (a big crowd by a sample).
Autoplay::Span Autoplay::Measure(const Transform& origin) {
  constexpr int kSample = 256;
  const Vector3 o = origin.position();
  Span span;
  const int first = crowd::kNonMembers, count = origin.childCount();
  const int stride = std::max(1, (count - first) / kSample);
  for (int p = first; p < count; p += stride) {
    const Vector3 m = origin.GetChild(p).position() - o;
    span.left = std::min(span.left, m.x);
    span.right = std::max(span.right, m.x);
    span.back = std::min(span.back, m.z);
    span.front = std::max(span.front, m.z);
  }
  return span;
}

// Each look at the track is acted on when the next one is taken, one reaction time later; the
// finger then heads for that look's lane, missed by the aim error.
float Autoplay::HandTarget(float seen, double now) {
  if (now < nextLook_) return aimedTarget_;
  const float aim = std::clamp(Normal(), -2.5f, 2.5f) * style_.aimError;
  aimedTarget_ = std::clamp(seenTarget_ + aim, -kLaneLimit, kLaneLimit);
  seenTarget_ = seen;
  nextLook_ = now + style_.reactionSeconds * (0.5f + hand_.Value());
  return aimedTarget_;
}

// Near enough a standard normal draw, from sums alone so that every platform draws the same:
// twelve uniform draws less 6.
float Autoplay::Normal() {
  float sum = -6;
  for (int k = 0; k < 12; ++k) sum += hand_.Value();
  return sum;
}

std::optional<AutoplayStyle> PlayerStyle(std::string_view name, uint64_t seed) {
  AutoplayStyle style;
  style.seed = seed;
  if (name == "expert") return style;
  style.lookedPairs = 1;
  if (name == "greedy") return style;
  // Reaction times of players on touch screens and the spread of where a thumb lands, at a
  // swipe's scale: see the README.
  if (name == "average") {
    style.reactionSeconds = 0.25f;
    style.aimError = 0.5f;
    return style;
  }
  if (name == "novice") {
    style.reactionSeconds = 0.4f;
    style.aimError = 1.0f;
    return style;
  }
  return std::nullopt;
}

bool Autoplay::BuyIfAffordable(World& world, Input& input, const StoredKey& level, const StoredKey& price,
                               const char* button) {
  const int coins = StoredSettings::ReadInt(keys::TotalCoins);
  if (coins < StoredSettings::ReadInt(price) || StoredSettings::ReadInt(level) >= 15) return false;
  return Tap(world, input, button);
}

void Autoplay::Steer(World& world, Input& input) {
  GameObject* origin = plan_.origin.get();
  Move* move = plan_.move.get();
  if (!origin || !move) return;
  const double now = world.time().time();
  Watch(origin->transform().position().z, static_cast<float>(now - lastTime_));
  lastTime_ = now;
  if (!style_.steer) {
    // A careless player holds the finger still: the crowd runs on where it is.
    if (!fingerDown_) {
      finger_ = kSwipeAnchor;
      input.PointerDown(input.ToWindow(finger_));
      fingerDown_ = true;
    }
    return;
  }
  const Vector3 p = origin->transform().position();
  const int troops = crowd::TroopCount(origin->transform());
  const Span crowd = Measure(origin->transform());
  float gateZ = 0;
  const float wanted = GateTargetX(p.x, p.z, troops, gateZ);
  float target = LaneX(wanted, p.x, p.z, crowd, std::max(1.0f, move->runSpeed), gateZ);
  if (style_.reactionSeconds > 0 || style_.aimError > 0) target = HandTarget(target, world.time().time());
  const float dx = std::clamp((target - p.x) * kPixelsPerUnit, -kMaxDragPixels, kMaxDragPixels);
  if (!fingerDown_ || finger_.x + dx < 40 || finger_.x + dx > Canvas::kReferenceWidth - 40) {
    // Put the finger down again in the middle of the swipe band.
    Lift(input);
    finger_ = kSwipeAnchor;
    input.PointerDown(input.ToWindow(finger_));
    fingerDown_ = true;
    return;
  }
  if (std::fabs(dx) < 0.5f) return;
  finger_.x += dx;
  input.PointerMove(input.ToWindow(finger_));
}

void Autoplay::Report() {
  const int plays = StoredSettings::ReadInt(keys::TotalPlayCount);
  if (lastPlayCount_ < 0) lastPlayCount_ = plays;
  if (plays == lastPlayCount_) return;
  lastPlayCount_ = plays;
  ++runsEnded_;
  if (!progress_) return;
  GameObject* origin = plan_.origin.get();
  const int troops = origin ? crowd::TroopCount(origin->transform()) : 0;
  const int level = StoredSettings::DisplayedLevel();
  if (troops > 0) {
    std::fprintf(progress_, "troopdash: autoplay: level %d finished with %d troops, %d coins in all\n", level, troops,
                 StoredSettings::ReadInt(keys::TotalCoins));
  } else {
    std::fprintf(progress_, "troopdash: autoplay: level %d failed\n", level);
  }
  std::fflush(progress_);
}

void Autoplay::Step(World& world, Input& input) {
  const bool fresh = !plan_.origin;
  if (!Follow(world)) return;
  if (fresh) Lift(input);  // a new scene: whatever the finger did there is over
  if (!plan_.built) BuildPlan(world);
  Report();
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  // The run's end first: next level after a finish, retry after a failure, each once the
  // panel has been up long enough to be read.
  if (Clickable(world, "/Canvas/Finished/Nextlvl") || Clickable(world, "/Canvas/LevelFailed/Button")) {
    Lift(input);
    if (++panelFrames_ < kPanelFrames) return;
    panelFrames_ = 0;
    Tap(world, input, "/Canvas/Finished/Nextlvl") || Tap(world, input, "/Canvas/LevelFailed/Button");
    return;
  }
  Move* move = plan_.move.get();
  if (!move) return;
  if (!move->enabled()) {
    // From the second level on, spend the coins first, as a player would: more troops at the
    // start, then more income.
    if (!running_ && !pressedGo_ && style_.buyUpgrades && StoredSettings::ReadInt(keys::LevelC) > 0 &&
        (BuyIfAffordable(world, input, keys::TroopLevel, keys::TroopPrice, "/Canvas/Start/StartTroop") ||
         BuyIfAffordable(world, input, keys::IncomeLevel, keys::IncomePrice, "/Canvas/Start/Income")))
      return;
    // Pressed again while it is still there: a press can land on an ad that covers the screen.
    if (!running_ && Tap(world, input, "/Canvas/Start/TapToGo") && !pressedGo_) {
      pressedGo_ = true;
      lastTime_ = world.time().time();
      if (progress_) {
        std::fprintf(progress_, "troopdash: autoplay: level %d started\n", StoredSettings::DisplayedLevel());
        std::fflush(progress_);
      }
    }
    Lift(input);
    return;
  }
  running_ = true;
  Steer(world, input);
}

}  // namespace td
