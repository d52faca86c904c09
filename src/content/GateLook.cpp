/*
 * Gives a gate's panel one of two materials by its operation, then tints it for a moment after
 * Flash, which only zeroes an age that Update advances on unscaled time.
 */
#include "content/GateLook.h"

#include <cmath>

#include "crowd/CheckZone.h"
#include "engine/render/MeshRenderer.h"

namespace td {

namespace {
constexpr Color kGainFlash{0.88f, 0.97f, 1.0f, 1};
constexpr Color kLossFlash{1.0f, 0.86f, 0.82f, 1};
constexpr float kTwoPi = 6.2831853f;

bool Gains(const CheckZone* zone) { return zone && gate::Gains(zone->Event); }
}  // namespace

void GateLook::Start() {
  const CheckZone* zone = GetComponent<CheckZone>();
  if (!zone || !panel) return;
  if (auto* renderer = panel->GetComponent<MeshRenderer>()) renderer->material = Gains(zone) ? inviting : warning;
}

void GateLook::Flash() { flashAge_ = 0; }

void GateLook::Update() {
  if (flashAge_ < 0) return;
  MeshRenderer* renderer = panel ? panel->GetComponent<MeshRenderer>() : nullptr;
  flashAge_ += world().time().unscaledDeltaTime();
  if (!renderer || flashAge_ >= flashSeconds) {
    if (renderer) renderer->tint.a = 0;
    flashAge_ = -1;
    return;
  }
  // Bright at once, fading late, with a second blink at half time.
  const float t = flashAge_ / flashSeconds;
  const Color shade = Gains(GetComponent<CheckZone>()) ? kGainFlash : kLossFlash;
  // The first factor fades and the cosine blinks: alpha is 1 at t = 0, about 0.47 at 0.25, back up
  // to 0.75 at 0.5, and 0 at 1.
  renderer->tint = shade.withAlpha((1 - t * t) * (0.75f + 0.25f * math::Cos(kTwoPi * 2 * t)));
}

}  // namespace td
