#include "content/GateFeedback.h"

#include <cmath>

#include "content/FeedbackSounds.h"
#include "content/GateLook.h"
#include "content/LossBursts.h"
#include "crowd/CheckZone.h"

namespace td {

namespace {
constexpr Color kGainText{0.55f, 0.86f, 1.0f, 1};
constexpr Color kLossText{1.0f, 0.42f, 0.38f, 1};
constexpr float kCueVolume = 0.6f;
// The change starts just over the count label and rises this far (world units).
constexpr float kRiseFrom = 1.3f;
constexpr float kRiseBy = 1.5f;
constexpr float kPopBy = 0.5f;  // the count label grows by half at the top of its bounce
constexpr float kPi = 3.14159265f;
}  // namespace

void GateFeedback::Awake() { world().Provide<GateListener>(this); }

void GateFeedback::OnDestroy() {
  if (world().Service<GateListener>() == this) world().Provide<GateListener>(nullptr);
}

void GateFeedback::GateActed(GameObject& gate, int event, int value) {
  const bool gains = gate::Gains(event);
  if (GateLook* look = gate.GetComponent<GateLook>()) look->Flash();
  if (change) {
    change->text = CheckZone::Label(event, value);
    changeColour_ = gains ? kGainText : kLossText;
    change->color = changeColour_;
    change->SetEnabled(true);
    riseAge_ = 0;
    Rise(0);
  }
  popAge_ = 0;
  if (!gains && losses) losses->IgnoreLossesThisFrame();
  if (sounds) sounds->Play(gains ? "gain" : "loss", kCueVolume);
}

void GateFeedback::Update() {
  const float dt = world().time().unscaledDeltaTime();
  Rise(dt);
  Pop(dt);
}

void GateFeedback::Rise(float dt) {
  if (riseAge_ < 0 || !change) return;
  riseAge_ += dt;
  if (riseAge_ >= riseSeconds) {
    change->SetEnabled(false);
    riseAge_ = -1;
    return;
  }
  const float t = riseAge_ / riseSeconds;
  // It rides with the crowd: over the count label wherever the crowd has run since.
  const Vector3 base = countLabel ? countLabel->transform().position() : change->transform().position();
  // Quick at first, slowing as it rises, and fading over its last 40 %.
  const float eased = 1 - (1 - t) * (1 - t);
  change->transform().SetPosition(base + Vector3{0, kRiseFrom + kRiseBy * eased, 0});
  change->color = changeColour_.withAlpha(t < 0.6f ? 1 : (1 - t) / 0.4f);
}

void GateFeedback::Pop(float dt) {
  if (popAge_ < 0 || !countLabel) return;
  popAge_ += dt;
  if (popAge_ >= popSeconds) {
    countLabel->displayScale = 1;
    popAge_ = -1;
    return;
  }
  countLabel->displayScale = 1 + kPopBy * math::Sin(kPi * popAge_ / popSeconds);
}

}  // namespace td
