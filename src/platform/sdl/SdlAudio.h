#pragma once
// SdlAudio: the Audio service over an SDL2 audio device (mono float at 44.1 kHz).
//
// Implements: opening the default device, synthesising the clips, mixing in SDL's audio thread
// with the device locked around every change from the main thread.
// Leaves out: device changes while running (a lost device stays silent), positional sound.
// Where no device can be opened (here SDL_Init succeeds and opening the device fails) Open
// answers nothing after one line on stderr, and the game plays silently.

#include <memory>

#include "engine/audio/Audio.h"

namespace td {

class Mixer;

class SdlAudio final : public Audio {
 public:
  enum class Clips { Now,
                     Later };
  // Clips::Later opens the device with no clips yet: voices wait silently until MakeClips (a
  // page shows its first frame before spending the time the synthesis takes).
  static std::unique_ptr<SdlAudio> Open(Clips clips = Clips::Now);
  // Synthesises the clips if Open left them for later.
  void MakeClips();
  ~SdlAudio() override;

  int Play(std::string_view clip, float volume, bool loop) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetVolume(int voice, float volume) override;

 private:
  SdlAudio(unsigned device, std::unique_ptr<Mixer> mixer);
  static void Callback(void* self, unsigned char* stream, int bytes);

  unsigned device_;
  std::unique_ptr<Mixer> mixer_;
};

}  // namespace td
