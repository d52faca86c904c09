#pragma once
// The run's short cues (Clips.h), through the sound setting: each cue reads "isSound" as it
// plays, so the setting takes effect at once, as it does for the music. Also the buttons' click:
// the component is the world's ButtonListener while it lives.
//
// Without an audio service (headless, or no device) nothing plays and nothing else changes:
// cues are heard, never waited for.

#include <map>
#include <string>
#include <string_view>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"

namespace td {

class FeedbackSounds : public Behaviour<FeedbackSounds>, public ButtonListener {
 public:
  TD_COMPONENT(FeedbackSounds)

  // Plays `clip` once at `volume` unless sound is off, or the same clip started less than
  // `gapSeconds` ago (on the player's clock): a crowd wiped out at once patters instead of
  // roaring. True when it played. [Limit: volume 0..1, gapSeconds >= 0]
  bool Play(std::string_view clip, float volume, float gapSeconds = 0);

  void Awake() override;
  void OnDestroy() override;
  void ButtonPressed(Button& button) override;

 private:
  std::map<std::string, double, std::less<>> startedAt_;  // unscaled seconds
};

}  // namespace td
