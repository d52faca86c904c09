#include "content/ProgressBar.h"

#include <algorithm>
#include <string>

#include "content/Palette.h"
#include "crowd/GameStart.h"
#include "runend/finish.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
constexpr Color kNextDim{0.55f, 0.58f, 0.70f, 1};
}  // namespace

float ProgressBar::Fill(float startZ, float endZ, float z) {
  if (!(endZ > startZ)) return 0;
  return std::clamp((z - startZ) / (endZ - startZ), 0.0f, 1.0f);
}

void ProgressBar::Start() {
  const int level = StoredSettings::DisplayedLevel();
  if (levelNow) levelNow->text = std::to_string(level);
  if (levelNext) levelNext->text = std::to_string(StoredSettings::SaturatingAdd(level, 1));
}

void ProgressBar::LateUpdate() {
  // The track is laid when the generator first runs, before the first frame's after-all step:
  // the crowd stands on the start line then, and the finish line stands where it will stay.
  if (!searched_) {
    searched_ = true;
    if (origin) startZ_ = origin->position().z;
    if (finish* line = world().FindComponent<finish>(true)) finishLine_ = *line;
  }
  const bool runEnded = (resultsPanel && resultsPanel->enabled()) || (failurePanel && failurePanel->enabled());
  const bool shown = gameStart && gameStart->isStarted && !runEnded;
  if (bar && bar->activeSelf() != shown) bar->SetActive(shown);
  const finish* line = finishLine_.get();
  if (!shown || !origin || !line) return;
  const float f = line->isThrow ? 1 : Fill(startZ_, line->transform().position().z, origin->position().z);
  if (fill) fill->fillAmount = f;
  if (nextBadge) nextBadge->color = f >= 1 ? palette::kGold : kNextDim;
}

}  // namespace td
