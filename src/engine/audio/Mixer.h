#pragma once
// Mixer: sums the playing voices into a mono float buffer. Not thread-safe by itself: the SDL
// backend calls Mix from its audio thread with the device locked around every other call.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Clips.h"

namespace td {

class Mixer {
 public:
  explicit Mixer(std::map<std::string, Clip, std::less<>> clips) : clips_(std::move(clips)) {}

  int Play(std::string_view clip, float volume, bool loop);
  void Stop(int voice);
  bool IsPlaying(int voice) const;
  void SetVolume(int voice, float volume);
  // Adds nothing for silent voices; clamps the sum to -1..1.
  void Mix(float* out, int frames);

 private:
  struct Voice {
    int id;
    const Clip* clip;
    size_t position = 0;
    float volume;
    bool loop;
  };
  Voice* Find(int voice);

  std::map<std::string, Clip, std::less<>> clips_;
  std::vector<Voice> voices_;
  int nextId_ = 1;
};

}  // namespace td
