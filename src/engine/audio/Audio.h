#pragma once
// Audio: the mixer service that AudioSource components play their clips through. Main thread.

#include <string_view>

namespace td {

class Audio {
 public:
  virtual ~Audio() = default;
  // A voice id (> 0), or 0 when the clip is unknown.
  // [Limit: volume 0..1]
  virtual int Play(std::string_view clip, float volume, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  virtual void SetVolume(int voice, float volume) = 0;
};

}  // namespace td
