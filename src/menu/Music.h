#pragma once
// The music player of the boot scene: it survives every scene load, loads the level scene when
// it first runs, and plays while the sound setting is on.

#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"

namespace td {

class Music : public Behaviour<Music> {
 public:
  TD_COMPONENT(Music)

  Ref<AudioSource> audio;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
};

}  // namespace td
