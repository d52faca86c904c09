#pragma once
// Engine: the one place where the world meets its services. main() and the tests build the
// game through it, so both run the same wiring.
//
// Owns the store (installed as StoredSettings), the world with the scene registry, and the
// services in the order the frame needs them: input (step 4), the simulated ad network and the
// remote configuration (their events arrive at step 4 too, on the main thread), physics
// (step 3), navigation (step 7), and in window mode the window, the renderer (step 9) and
// audio. Services are declared before the world, so the world's components are gone before
// the services they leave.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/SimulatedAdNetwork.h"
#include "engine/device/Device.h"
#include "engine/device/Random.h"
#include "engine/input/Input.h"
#include "engine/remote/RemoteConfig.h"
#include "engine/scene/GamePause.h"
#include "engine/scene/World.h"
#include "engine/store/SettingsStore.h"

namespace td {

class AdOverlay;
class Autoplay;
struct AutoplayStyle;
class Recorder;
struct ReplayHeader;
struct Data;
class Audio;
class BulletPhysics;
class DetourNavigation;
class Renderer;
class SdlAudio;
class SdlRumble;
class Window;

// The heap a game holds ready once its first frame is shown: a gate that adds 10 000 members
// takes some 20 MB on top of what the level holds, and a fresh process would fault on each of
// its pages within that one frame.
inline constexpr std::size_t kHeapHeldReady = std::size_t{48} << 20;

struct EngineSettings {
  bool window = false;        // false: headless (no window, no audio device)
  bool hiddenWindow = false;  // a window that is never shown (screenshots)
  int width = 0, height = 0;  // the window's size when it opens; 0: fitted to the display
  std::filesystem::path dataDir;
  std::unique_ptr<SettingsStore> store;  // used instead of dataDir/save.db when given
  std::string remoteConfig;              // URL or file; empty: the default file
  bool offline = false;
  uint64_t seed = 0;
  std::shared_ptr<const Data> levelTable;  // null: data/levels.json
  std::optional<int> level;                // a level record to open (designers)
  bool soundsAfterFirstFrame = false;      // window mode: synthesise the clips once a frame is up
  std::size_t heapHeldReady = 0;           // bytes of heap mapped once a frame is up (heap::HoldReady)
};

class Engine {
 public:
  // Nullptr with `error` set when the window or the renderer cannot be made.
  static std::unique_ptr<Engine> Create(EngineSettings settings, std::string& error);
  // Headless over a fresh in-memory store: for tests, benchmarks and tools.
  static std::unique_ptr<Engine> CreateInMemory(std::string& error);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& world() { return *world_; }
  SettingsStore& store() { return *store_; }
  Input& input() { return input_; }
  Device& device() { return device_; }
  SimulatedAdNetwork& ads() { return ads_; }
  RemoteConfig& remote() { return *remote_; }
  Random& random() { return random_; }
  Window* window() { return window_.get(); }
  GamePause& pause() { return pause_; }
  Renderer* renderer() { return renderer_.get(); }

  // The first scene of a launch, loaded at once.
  void Launch(int sceneIndex);
  bool launched() const { return launched_; }
  // A window on screen (not the hidden one of a screenshot).
  bool showsWindow() const { return showsWindow_; }
  // One frame of the world, then the store's commit: a crash loses at most this frame.
  // [Limit: seconds >= 0, capped at 1/3 s by the world]
  void Frame(float seconds);
  // Window mode: hands the window's events to the input. False once the window was closed or
  // the app asked to quit.
  bool PumpEvents();
  // Escape where nothing can be paused (the start screen) asks the app to quit, as closing the
  // window does.
  bool quitRequested() const { return quit_; }
  // The window's size: the real window's in window mode, the input's layout headless.
  // [Limit: 1 <= width, height <= 16384] pixels
  void SetWindowSize(int width, int height);
  // From now on the autoplay bot plays through the input before every frame; its progress lines
  // go to `progress`.
  void EnableAutoplay(std::FILE* progress);
  void EnableAutoplay(std::FILE* progress, const AutoplayStyle& style);
  const Autoplay* autoplay() const { return autoplay_.get(); }
  // From now on the session is written down by `recorder` (see Recorder.h); `header` says how
  // it was started.
  void Record(std::unique_ptr<Recorder> recorder, ReplayHeader header);
  Recorder* recorder() { return recorder_.get(); }
  // What a script does from outside the game, written down when recording.
  void WriteStore(const std::string& key, int32_t value);
  std::optional<AdKind> AnswerAd(AdAnswer answer);
  // Window mode: save a picture of the screen at the end of the frame that reaches `seconds`
  // of app frames (60 a second, held ones included); a script plays on meanwhile.
  void ScheduleScreenshot(std::string path, double seconds);
  // False when a scheduled screenshot could not be written.
  bool screenshotOk() const { return screenshotOk_; }

  static std::string DefaultRemoteConfig();

 private:
  Engine();

  void TakeScheduledScreenshot();
  // Escape, Start, the fullscreen key, focus and minimising, before the frame that follows them.
  void ActOnAppSignals();
  // What start-up left for once a frame is shown: the sounds, the heap held ready.
  void FinishStartUp();

  std::unique_ptr<Autoplay> autoplay_;
  std::unique_ptr<Recorder> recorder_;
  std::string screenshotPath_;
  uint64_t screenshotFrame_ = 0;
  bool screenshotOk_ = true;
  std::unique_ptr<SettingsStore> store_;
  uint64_t sceneLoadsSeen_ = 0;
  Device device_;
  Random random_{0};
  Input input_;
  SimulatedAdNetwork ads_;
  GamePause pause_;
  std::unique_ptr<RemoteConfig> remote_;
  std::unique_ptr<BulletPhysics> physics_;
  std::unique_ptr<DetourNavigation> navigation_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Audio> audio_;
  SdlAudio* clipsToMake_ = nullptr;  // audio_, while its clips wait for the first frame
  std::size_t heapToHold_ = 0;       // heap to map once the first frame is up
  std::unique_ptr<AdOverlay> overlay_;
  std::unique_ptr<SdlRumble> rumble_;
  std::unique_ptr<World> world_;
  bool launched_ = false;
  bool showsWindow_ = false;
  bool quit_ = false;
  std::optional<int64_t> finger_;  // the finger that is touch 0, while it is down
};

}  // namespace td
