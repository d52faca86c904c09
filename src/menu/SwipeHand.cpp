#include "menu/SwipeHand.h"

#include "engine/input/Input.h"
#include "engine/scene/Math.h"
#include "engine/scene/Trig.h"
#include "state/StoredSettings.h"

namespace td {

void SwipeHand::Start() {
  if (auto* rect = GetComponent<RectTransform>()) restX_ = rect->offset.x;
  // A player who has won a level, or ended a run in this session, has swiped before.
  if (StoredSettings::ReadInt(keys::Level) > 0 || StoredSettings::ReadInt(keys::TotalPlayCount) > 0) gameObject().SetActive(false);
}

void SwipeHand::LateUpdate() {
  const Input& input = Input::Of(world());
  if (input.touchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Moved) {
    gameObject().SetActive(false);
    return;
  }
  auto* rect = GetComponent<RectTransform>();
  if (!rect) return;
  const float phase = static_cast<float>(world().time().unscaledTime()) * (360.0f * math::kDegToRad / period);
  rect->offset.x = restX_ + reach * math::Sin(phase);
}

}  // namespace td
