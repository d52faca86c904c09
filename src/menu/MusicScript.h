#pragma once
// An audio source that plays only while the sound setting is off: the reverse of the music
// player.

#include "platform/audio/AudioSource.h"
#include "platform/scene/World.h"

namespace td {

class MusicScript : public Behaviour<MusicScript> {
 public:
  TD_COMPONENT(MusicScript)

  Ref<AudioSource> audio;

  void Start() override { audio = GetComponent<AudioSource>(); }
  void LateUpdate() override;
};

}  // namespace td
