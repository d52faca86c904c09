/*
 * Keeps a list of voices and adds their samples into one buffer. Play gives the id that the other
 * calls take, and an id whose voice is gone does nothing. Mix alone moves the voices on, so a
 * voice's position advances only with the frames asked for.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>

namespace td {

int Mixer::Play(std::string_view clip, float volume, bool loop) {
  // The name can't be checked yet, so an unknown one gets an id here, not the 0 it gets below.
  if (!ready_) {
    const int id = nextId_++;
    voices_.push_back({id, nullptr, 0, std::clamp(volume, 0.0f, 1.0f), loop, std::string(clip)});
    return id;
  }
  auto it = clips_.find(clip);
  if (it == clips_.end() || it->second.samples.empty()) return 0;
  const int id = nextId_++;
  voices_.push_back({id, &it->second, 0, std::clamp(volume, 0.0f, 1.0f), loop, {}});
  return id;
}

void Mixer::SetClips(std::map<std::string, Clip, std::less<>> clips) {
  clips_ = std::move(clips);
  ready_ = true;
  std::erase_if(voices_, [this](Voice& v) {
    if (v.clip) return false;
    auto it = clips_.find(v.waitingFor);
    if (it == clips_.end() || it->second.samples.empty()) return true;
    v.clip = &it->second;
    v.waitingFor.clear();
    return false;
  });
}

Mixer::Voice* Mixer::Find(int voice) {
  for (Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

void Mixer::Stop(int voice) {
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool Mixer::IsPlaying(int voice) const {
  return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::SetVolume(int voice, float volume) {
  if (Voice* v = Find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  for (Voice& v : voices_) {
    if (!v.clip) continue;
    const std::vector<float>& samples = v.clip->samples;
    for (int i = 0; i < frames; ++i) {
      if (v.position >= samples.size()) {
        if (!v.loop) break;
        // Empty clips never reach a voice, so index 0 exists. A 3-sample loop mixed for 5 frames
        // reads 0, 1, 2, 0, 1.
        v.position = 0;
      }
      out[i] += samples[v.position++] * v.volume;
    }
  }
  // A one-shot goes in the same call that mixed its last sample; waiting voices stay.
  std::erase_if(voices_, [](const Voice& v) { return v.clip && !v.loop && v.position >= v.clip->samples.size(); });
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace td
