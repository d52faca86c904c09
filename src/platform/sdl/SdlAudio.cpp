#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "engine/audio/Mixer.h"

namespace td {

namespace {
// ALSA's library prints its own complaints straight to stderr when the machine has no sound
// card; our one line says the same. Stderr is parked on /dev/null while SDL probes the device.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

struct DeviceLock {
  explicit DeviceLock(SDL_AudioDeviceID device) : id(device) { SDL_LockAudioDevice(id); }
  ~DeviceLock() { SDL_UnlockAudioDevice(id); }
  SDL_AudioDeviceID id;
};
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(Clips clips) {
  int initialised = 0;
  {
    QuietStderr quiet;
    initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
  }
  if (initialised != 0) {
    std::fprintf(stderr, "troopdash: no audio (%s); playing silently\n", SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = kClipSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  // The callback's user data must be the object, which needs the device id: open paused, then
  // point the callback at the object before unpausing. The clips are synthesised only once a
  // device is there to play them.
  auto holder = std::unique_ptr<SdlAudio>(new SdlAudio(0, nullptr));
  want.userdata = holder.get();
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = 0;
  {
    QuietStderr quiet;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device == 0) {
    std::fprintf(stderr, "troopdash: no audio device (%s); playing silently\n", SDL_GetError());
    // The subsystem stays up: shutting it down joins the ALSA back end's device watcher, which
    // sleeps 100 ms at a time, and that wait came before the window's first frame.
    holder.reset();
    return nullptr;
  }
  holder->mixer_ = clips == Clips::Now ? std::make_unique<Mixer>(SynthesiseClips(kClipSampleRate)) : std::make_unique<Mixer>();
  holder->device_ = device;
  SDL_PauseAudioDevice(device, 0);
  return holder;
}

SdlAudio::SdlAudio(unsigned device, std::unique_ptr<Mixer> mixer) : device_(device), mixer_(std::move(mixer)) {}

SdlAudio::~SdlAudio() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, unsigned char* stream, int bytes) {
  static_cast<SdlAudio*>(self)->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void SdlAudio::MakeClips() {
  if (mixer_->hasClips()) return;
  auto clips = SynthesiseClips(kClipSampleRate);  // outside the lock: the device plays on meanwhile
  DeviceLock lock(device_);
  mixer_->SetClips(std::move(clips));
}

int SdlAudio::Play(std::string_view clip, float volume, bool loop) {
  DeviceLock lock(device_);
  return mixer_->Play(clip, volume, loop);
}

void SdlAudio::Stop(int voice) {
  DeviceLock lock(device_);
  mixer_->Stop(voice);
}

bool SdlAudio::IsPlaying(int voice) const {
  DeviceLock lock(device_);
  return mixer_->IsPlaying(voice);
}

void SdlAudio::SetVolume(int voice, float volume) {
  DeviceLock lock(device_);
  mixer_->SetVolume(voice, volume);
}

}  // namespace td
