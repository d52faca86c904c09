#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "crowd/CheckZone.h"
#include "crowd/Crowd.h"
#include "crowd/Move.h"
#include "hazards/Engel.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "state/StoredSettings.h"

namespace td {

namespace {

constexpr float kLookAhead = 16;          // units of track the bot reads ahead
constexpr float kPixelsPerUnit = 100;     // the inverse of the steering's 0.01 units per pixel
constexpr float kMaxDragPixels = 24;      // per frame: a quick but human swipe
constexpr Vector2 kSwipeAnchor{360, 400}; // inside the band that holds no button
constexpr int kPanelFrames = 90;          // a run-end panel stays up a second and a half

// The troop count after a gate, as the leader's arithmetic would leave it.
int After(int event, int value, int troops) {
  switch (event) {
    case 1: return troops + std::max(0, value);
    case 2: return value > 1 ? troops * value : troops;
    case 3:
      if (value <= 0) return troops;
      return troops >= value ? (troops + value - 1) / value : std::min(troops, 4);
    case 4: return value <= 0 ? troops : std::max(1, troops - value);
    default: return troops;
  }
}

GameObject* Clickable(World& world, const char* path) {
  GameObject* object = world.Find(path);
  if (!object || !object->activeInHierarchy()) return nullptr;
  Button* button = object->GetComponent<Button>();
  return button && button->clickable() ? object : nullptr;
}

}  // namespace

void Autoplay::Lift(Input& input) {
  if (fingerDown_) input.PointerUp(finger_);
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

// Where a hazard's catching volumes reach across the track, seen from above: a turning volume
// sweeps a circle, so its reach is its farthest corner from the turning object.
void AddReach(const GameObject& hazard, std::vector<std::pair<float, float>>& blocked) {
  const Vector3 pivot = hazard.transform().position();
  const Vector3 scale = hazard.transform().lossyScale();
  for (const Collider* c : hazard.GetComponents<Collider>()) {
    if (!c->isTrigger() || !c->enabled()) continue;
    Vector3 half{0.5f, 0.5f, 0.5f};
    if (c->shape() == Collider::Shape::Box) half = static_cast<const BoxCollider*>(c)->size * 0.5f;
    if (c->shape() == Collider::Shape::Sphere) half = Vector3::one() * static_cast<const SphereCollider*>(c)->radius;
    if (c->shape() == Collider::Shape::Capsule) {
      const auto* capsule = static_cast<const CapsuleCollider*>(c);
      half = Vector3::one() * std::max(capsule->radius, capsule->height * 0.5f);
    }
    half = Vector3::Scale(half, {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    const Vector3 centre = hazard.transform().TransformPoint(c->center);
    const float offset = Vector3::Distance({centre.x, 0, centre.z}, {pivot.x, 0, pivot.z});
    const float reach = offset + std::sqrt(half.x * half.x + half.z * half.z);
    blocked.push_back({pivot.x - reach, pivot.x + reach});
  }
}

float Autoplay::TargetX(World& world, float originX, float originZ, int troops) const {
  // The nearest gate pair ahead says where the crowd wants to be...
  float bestGateZ = std::numeric_limits<float>::max(), wanted = originX;
  int bestResult = -1;
  for (GameObject* gate : world.FindGameObjectsWithTag("CheckZone")) {
    const CheckZone* zone = gate->GetComponent<CheckZone>();
    if (!zone || !gate->activeInHierarchy() || zone->Event < 1 || zone->Event > 4) continue;
    const Vector3 p = gate->transform().position();
    if (p.z < originZ + 0.5f || p.z > originZ + kLookAhead) continue;
    const int result = After(zone->Event, zone->Value, troops);
    if (p.z < bestGateZ - 1.0f || (std::fabs(p.z - bestGateZ) <= 1.0f && result > bestResult)) {
      bestGateZ = std::min(bestGateZ, p.z);
      bestResult = result;
      wanted = std::clamp(p.x, -2.0f, 2.0f);
    }
  }
  // ...unless an obstacle comes first: then the free lane nearest to where it is.
  std::vector<std::pair<float, float>> blocked;
  const float crowdHalfWidth = std::min(2.0f, 0.35f + 0.12f * std::sqrt(static_cast<float>(troops)));
  for (Engel* engel : world.FindComponents<Engel>()) {
    const Vector3 p = engel->transform().position();
    if (p.z < originZ - 2.0f || p.z > originZ + kLookAhead * 0.7f || p.z > bestGateZ) continue;
    AddReach(engel->gameObject(), blocked);
  }
  if (bestResult < 0) wanted = 0;
  if (blocked.empty()) return wanted;
  // The lane that leaves the fewest members in the obstacles' reach: the crowd spans
  // crowdHalfWidth either side of its origin.
  float best = wanted, bestCost = std::numeric_limits<float>::max();
  for (float x = -2.6f; x <= 2.6f; x += 0.1f) {
    float caught = 0;
    for (const auto& [lo, hi] : blocked)
      caught += std::max(0.0f, std::min(hi, x + crowdHalfWidth) - std::max(lo, x - crowdHalfWidth));
    const float cost = caught * 100 + std::fabs(x - wanted);
    if (cost < bestCost) {
      bestCost = cost;
      best = x;
    }
  }
  return best;
}

bool Autoplay::BuyIfAffordable(World& world, Input& input, const StoredKey& level, const StoredKey& price,
                               const char* button) {
  const int coins = StoredSettings::ReadInt(keys::TotalCoins);
  if (coins < StoredSettings::ReadInt(price) || StoredSettings::ReadInt(level) >= 15) return false;
  return Tap(world, input, button);
}

void Autoplay::Steer(World& world, Input& input) {
  GameObject* origin = world.Find("/PlayerOrigin");
  if (!origin) return;
  const Vector3 p = origin->transform().position();
  const float target = TargetX(world, p.x, p.z, crowd::TroopCount(origin->transform()));
  const float dx = std::clamp((target - p.x) * kPixelsPerUnit, -kMaxDragPixels, kMaxDragPixels);
  if (!fingerDown_ || finger_.x + dx < 40 || finger_.x + dx > input.windowSize().x - 40) {
    // Put the finger down again in the middle of the swipe band.
    Lift(input);
    finger_ = kSwipeAnchor;
    input.PointerDown(finger_);
    fingerDown_ = true;
    return;
  }
  if (std::fabs(dx) < 0.5f) return;
  finger_.x += dx;
  input.PointerMove(finger_);
}

void Autoplay::Report(World& world) {
  const int plays = StoredSettings::ReadInt(keys::TotalPlayCount);
  if (lastPlayCount_ < 0) lastPlayCount_ = plays;
  if (plays == lastPlayCount_) return;
  lastPlayCount_ = plays;
  ++runsEnded_;
  GameObject* origin = world.Find("/PlayerOrigin");
  const int troops = origin ? crowd::TroopCount(origin->transform()) : 0;
  const int level = StoredSettings::ReadInt(keys::LevelC) + 1;
  if (troops > 0) {
    std::fprintf(progress_, "troopdash: autoplay: level %d finished with %d troops, %d coins in all\n", level, troops,
                 StoredSettings::ReadInt(keys::TotalCoins));
  } else {
    std::fprintf(progress_, "troopdash: autoplay: level %d failed\n", level);
  }
  std::fflush(progress_);
}

void Autoplay::Step(World& world, Input& input) {
  Report(world);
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
    running_ = false;
    return;
  }
  GameObject* origin = world.Find("/PlayerOrigin");
  const Move* move = origin ? origin->GetComponent<Move>() : nullptr;
  if (!move) return;
  if (!move->enabled()) {
    // From the second level on, spend the coins first, as a player would: more troops at the
    // start, then more income.
    if (!running_ && StoredSettings::ReadInt(keys::LevelC) > 0 && (BuyIfAffordable(world, input, keys::TroopLevel, keys::TroopPrice, "/Canvas/Start/StartTroop") ||
                      BuyIfAffordable(world, input, keys::IncomeLevel, keys::IncomePrice, "/Canvas/Start/Income")))
      return;
    if (!running_ && Tap(world, input, "/Canvas/Start/TapToGo")) {
      running_ = true;
      std::fprintf(progress_, "troopdash: autoplay: level %d started\n", StoredSettings::ReadInt(keys::LevelC) + 1);
      std::fflush(progress_);
    }
    Lift(input);
    return;
  }
  running_ = true;
  Steer(world, input);
}

}  // namespace td
