/*
 * Drives at most one mixer voice per source, since Play stops the previous one first. playing_
 * says that Play was called without a Stop since, while voice_ is 0 when the mixer gave none.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/scene/World.h"

namespace td {

void AudioSource::Play() {
  Stop();
  Audio* audio = world().Service<Audio>();
  voice_ = audio ? audio->Play(clip, volume, loop) : 0;
  sentVolume_ = volume;
  playing_ = true;
}

void AudioSource::Stop() {
  if (!playing_) return;
  if (Audio* audio = world().Service<Audio>(); audio && voice_) audio->Stop(voice_);
  voice_ = 0;
  playing_ = false;
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  Audio* audio = world().Service<Audio>();
  if (audio && voice_) return audio->IsPlaying(voice_);
  // Also reached with a mixer present, when it returned 0 for an unknown clip.
  return loop;
}

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::LateUpdate() {
  if (!playing_ || volume == sentVolume_) return;
  sentVolume_ = volume;
  if (Audio* audio = world().Service<Audio>(); audio && voice_) audio->SetVolume(voice_, volume);
}

}  // namespace td
