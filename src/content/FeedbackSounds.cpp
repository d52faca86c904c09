/*
 * Plays short named clips through the world's audio service, subject to the sound setting and a
 * minimum gap per clip, and answers button presses with a click.
 */
#include "content/FeedbackSounds.h"

#include "engine/audio/Audio.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
constexpr float kClickVolume = 0.45f;
}  // namespace

void FeedbackSounds::Awake() { world().Provide<ButtonListener>(this); }

void FeedbackSounds::OnDestroy() {
  // Withdraws only itself: a listener provided later stays in place.
  if (world().Service<ButtonListener>() == this) world().Provide<ButtonListener>(nullptr);
}

bool FeedbackSounds::Play(std::string_view clip, float volume, float gapSeconds) {
  Audio* audio = world().Service<Audio>();
  if (!audio || StoredSettings::ReadInt(keys::isSound) != 1) return false;
  const double now = world().time().unscaledTime();
  auto last = startedAt_.find(clip);
  if (last != startedAt_.end() && now - last->second < gapSeconds) return false;
  // A start that fails returns before the time is stored, so it does not hold back the next try.
  if (audio->Play(clip, volume, false) == 0) return false;
  if (last != startedAt_.end())
    last->second = now;
  else
    startedAt_.emplace(std::string(clip), now);
  return true;
}

void FeedbackSounds::ButtonPressed(Button& /*button*/) { Play("click", kClickVolume); }

}  // namespace td
