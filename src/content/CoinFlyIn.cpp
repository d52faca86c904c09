#include "content/CoinFlyIn.h"

#include <algorithm>

#include "content/FeedbackSounds.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace td {

namespace {
constexpr float kCoinVolume = 0.35f;
constexpr float kCoinGapSeconds = 0.05f;
constexpr float kKeepCountingSeconds = 0.15f;
constexpr float kGlowSeconds = 0.25f;
constexpr float kCoinSizeFrom = 56;
constexpr float kCoinSizeTo = 40;

// Where an object's centre stands on the 720 x 1280 reference screen: the panels fill it, and so
// does the node the sprites fly in, so the two agree at any window shape.
Vector2 CentreOf(World& world, const Ref<GameObject>& object) {
  GameObject* o = object.get();
  if (!o) return {};
  return ui::RectOf(world, *o, {Canvas::kReferenceWidth, Canvas::kReferenceHeight}).center();
}

Vector2 Bezier(Vector2 a, Vector2 control, Vector2 b, float t) {
  const float u = 1 - t;
  return a * (u * u) + control * (2 * u * t) + b * (t * t);
}
}  // namespace

void CoinFlyIn::Reset() {
  for (const Ref<RectTransform>& coin : coins)
    if (coin && coin->gameObject().activeSelf()) coin->gameObject().SetActive(false);
  if (glow && glow->gameObject().activeSelf()) glow->gameObject().SetActive(false);
  flights_.clear();
  toLaunch_ = 0;
  countingSeconds_ = 0;
  glowAge_ = -1;
}

void CoinFlyIn::LateUpdate() {
  const bool shown = award && award->isActiveAndEnabled();
  if (!shown) {
    if (shown_) Reset();
    shown_ = false;
    return;
  }
  const std::string count = counter ? counter->text : std::string();
  if (!shown_) {
    shown_ = true;
    toLaunch_ = coinsAtResults;
    sinceLaunch_ = launchEverySeconds;
  } else if (count != lastCount_) {
    countingSeconds_ = kKeepCountingSeconds;  // the bonus count-up: keep them coming
  }
  lastCount_ = count;

  const float dt = world().time().unscaledDeltaTime();
  const Vector2 start = CentreOf(world(), from);
  const Vector2 end = CentreOf(world(), to);
  countingSeconds_ = std::max(0.0f, countingSeconds_ - dt);
  sinceLaunch_ += dt;
  while ((toLaunch_ > 0 || countingSeconds_ > 0) && sinceLaunch_ >= launchEverySeconds) {
    sinceLaunch_ -= launchEverySeconds;
    if (toLaunch_ > 0) --toLaunch_;
    Launch(start);
  }
  Fly(dt, start, end);
  Glow(dt, end);
}

void CoinFlyIn::Launch(Vector2 start) {
  // A free sprite, if any: a pool too small for the stream drops a coin rather than growing.
  for (size_t slot = 0; slot < coins.size(); ++slot) {
    RectTransform* coin = coins[slot].get();
    if (!coin || coin->gameObject().activeSelf()) continue;
    coin->offset = start;
    coin->size = {kCoinSizeFrom, kCoinSizeFrom};
    coin->gameObject().SetActive(true);
    // Each coin takes its own curve, swinging out below the award so that its number stays
    // readable, before it turns in to the counter.
    const int k = launched_++;
    flights_.push_back({slot, 0, {30.0f + 35.0f * static_cast<float>(k % 3), 70.0f + 30.0f * static_cast<float>(k % 4)}});
    return;
  }
}

void CoinFlyIn::Fly(float dt, Vector2 start, Vector2 end) {
  const Vector2 control = (start + end) * 0.5f;
  std::erase_if(flights_, [&](Flight& f) {
    RectTransform* coin = coins[f.slot].get();
    f.ageSeconds += dt;
    const float t = std::min(1.0f, f.ageSeconds / flightSeconds);
    if (coin) {
      coin->offset = Bezier(start, control + f.bend, end, t * t * (3 - 2 * t));
      const float size = kCoinSizeFrom + (kCoinSizeTo - kCoinSizeFrom) * t;
      coin->size = {size, size};
    }
    if (t < 1) return false;
    if (coin) coin->gameObject().SetActive(false);
    glowAge_ = 0;
    if (sounds) sounds->Play("coin", kCoinVolume, kCoinGapSeconds);
    return true;
  });
}

void CoinFlyIn::Glow(float dt, Vector2 end) {
  RectTransform* ring = glow.get();
  if (!ring || glowAge_ < 0) return;
  glowAge_ += dt;
  const bool on = glowAge_ < kGlowSeconds;
  if (ring->gameObject().activeSelf() != on) ring->gameObject().SetActive(on);
  if (!on) {
    glowAge_ = -1;
    return;
  }
  const float t = glowAge_ / kGlowSeconds;
  const float size = 70 + 50 * t;
  ring->offset = end;
  ring->size = {size, size};
  if (Image* image = ring->gameObject().GetComponent<Image>()) image->color.a = 0.55f * (1 - t);
}

}  // namespace td
