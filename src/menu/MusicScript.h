#pragma once
// An audio source that plays only while the sound setting is off: the reverse of the music
// player.

#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"

namespace td {

class MusicScript : public Behaviour<MusicScript> {
 public:
  TD_COMPONENT(MusicScript)

  Ref<AudioSource> audio;

  void Start() override { audio = GetComponent<AudioSource>(); }
  void LateUpdate() override;
};

}  // namespace td
