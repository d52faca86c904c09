#pragma once
// Mixer: sums the playing voices into a mono float buffer. Not thread-safe by itself: the SDL
// backend calls Mix from its audio thread with the device locked around every other call.
//
// The clips may come after the first voices (the page synthesises them once its first frame
// is up): a voice started before waits, silent at its start, and plays once SetClips brings
// its clip; a voice whose clip is not among them then ends.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Clips.h"

namespace td {

class Mixer {
 public:
  explicit Mixer(std::map<std::string, Clip, std::less<>> clips) : clips_(std::move(clips)), ready_(true) {}
  // No clips yet: SetClips brings them.
  Mixer() = default;
  void SetClips(std::map<std::string, Clip, std::less<>> clips);
  bool hasClips() const { return ready_; }

  int Play(std::string_view clip, float volume, bool loop);
  void Stop(int voice);
  bool IsPlaying(int voice) const;
  void SetVolume(int voice, float volume);
  // Adds nothing for silent voices; clamps the sum to -1..1.
  void Mix(float* out, int frames);

 private:
  struct Voice {
    int id;
    const Clip* clip;  // null while the clips are still to come
    size_t position = 0;
    float volume;
    bool loop;
    std::string waitingFor;  // the clip's name while `clip` is null
  };
  Voice* Find(int voice);

  std::map<std::string, Clip, std::less<>> clips_;
  bool ready_ = false;
  std::vector<Voice> voices_;
  int nextId_ = 1;
};

}  // namespace td
