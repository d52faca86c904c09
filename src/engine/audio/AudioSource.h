#pragma once
// AudioSource: plays a named clip (Clips.h) through the world's Audio.
// Enabling the component with playOnEnable plays the clip; disabling or destroying it stops it.
// Without an Audio service (headless, no device) it plays silently: isPlaying() stays true for
// a looping clip until Stop, and a one-shot clip is over at once.

#include <string>

#include "engine/scene/Component.h"

namespace td {

class AudioSource : public Behaviour<AudioSource> {
 public:
  TD_COMPONENT(AudioSource)

  std::string clip;
  float volume = 1;  // [Limit: 0..1] read every frame, so fades take effect while playing
  bool loop = false;
  bool playOnEnable = true;

  AudioSource() = default;
  // A clone starts silent: it shares the settings, not the voice.
  AudioSource(const AudioSource& other)
      : Behaviour(other), clip(other.clip), volume(other.volume), loop(other.loop), playOnEnable(other.playOnEnable) {}

  void Play();
  void Stop();
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  int voice_ = 0;
  bool playing_ = false;
  float sentVolume_ = 0;
};

}  // namespace td
