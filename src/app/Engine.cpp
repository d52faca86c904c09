/*
 * Builds the game's services, joins them to a world, and then drives that world one frame at a
 * time. Create makes the services first, hands the world pointers to them, and registers the
 * scenes last, once a level table is there. After that, Launch loads the opening scene, and a loop
 * calls PumpEvents and Frame: PumpEvents turns window events into input, and Frame acts on the
 * resulting signals, lets the bot play, runs the world and commits the store. A recorder, once
 * installed, is told of launches, frames, store writes and ad answers as they pass through here.
 */
#include "app/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/AdOverlay.h"
#include "app/Autoplay.h"
#include "app/Recorder.h"
#include "content/Scenes.h"
#include "app/LevelTableFile.h"
#include "engine/audio/Audio.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlRumble.h"
#include "platform/detour/DetourNavigation.h"
#include "platform/heap/Heap.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/http/RemoteDocument.h"
#include "engine/render/ParticlePool.h"
#include "engine/render/Renderer.h"
#include "platform/sdl/Window.h"
#include "engine/store/DataDir.h"
#include "platform/sqlite/SqliteStore.h"
#include "state/StoredSettings.h"

namespace td {

// Defined here rather than in the header, because the unique_ptr members need their types complete
// to delete them, and the header only declares several of those types.
Engine::Engine() = default;

Engine::~Engine() {
  // The world goes first: its components still reach the services while they leave.
  world_.reset();
  overlay_.reset();
  // This comes after the world is gone, so that whatever its components write while leaving is
  // committed too.
  if (store_) store_->Commit();
  // The installed store is withdrawn only if it is still this engine's own; another engine created
  // since may have put its store there, and that one must stay.
  if (StoredSettings::Current() == store_.get()) StoredSettings::Use(nullptr);
}

std::string Engine::DefaultRemoteConfig() { return (ShippedDataDir() / "remote-config.json").string(); }

// On failure it returns nullptr, and the half-built engine goes through the normal destructor,
// which copes with a world that was not made yet and withdraws the store installed below.
std::unique_ptr<Engine> Engine::Create(EngineSettings settings, std::string& error) {
  std::unique_ptr<Engine> engine(new Engine());
  Engine& e = *engine;
  // A store handed in wins, and dataDir is then not opened at all.
  e.store_ = settings.store ? std::move(settings.store) : SqliteStore::Open(settings.dataDir);
  StoredSettings::Use(e.store_.get());
  std::vector<std::string_view> earned;
  for (const StoredKey& key : keys::Earned) earned.push_back(key.name);
  e.store_->SyncAtOnceOn(earned);
  e.random_ = Random(settings.seed);
  if (settings.offline) e.device_.SetReachable(false);
  // The lambda keeps a plain pointer to the device. That holds because the engine lives on the
  // heap and cannot be copied, and because device_ is declared before ads_ and so outlives it.
  e.ads_.SetReachability([device = &e.device_] { return device->isReachable(); });
  e.remote_ = std::make_unique<RemoteConfig>(
      settings.remoteConfig.empty() ? DefaultRemoteConfig() : settings.remoteConfig, &e.device_,
      MakeRemoteFetcher());
  e.physics_ = std::make_unique<BulletPhysics>();
  e.navigation_ = std::make_unique<DetourNavigation>();
  e.heapToHold_ = settings.heapHeldReady;

  if (settings.window) {
    WindowOptions options;
    options.hidden = settings.hiddenWindow;
    options.width = settings.width, options.height = settings.height;
    e.window_ = Window::Open(options, error);
    if (!e.window_) return nullptr;
    e.showsWindow_ = !settings.hiddenWindow;
    e.renderer_ = Renderer::Create(*e.window_, error);
    if (!e.renderer_) return nullptr;
    auto audio = SdlAudio::Open(settings.soundsAfterFirstFrame ? SdlAudio::Clips::Later : SdlAudio::Clips::Now);
    // The plain pointer is taken before the move, as audio_ only knows the general Audio type. If
    // no audio could be opened it stays null, and there are no clips to make later.
    if (settings.soundsAfterFirstFrame) e.clipsToMake_ = audio.get();
    e.audio_ = std::move(audio);  // nullptr: silent
    e.rumble_ = std::make_unique<SdlRumble>();
    e.device_.SetRumble([rumble = e.rumble_.get()](int ms) { rumble->Rumble(ms); });
    e.device_.SetCanVibrate([window = e.window_.get()] { return window->canRumble(); });
    e.input_.SetWindowSize(e.window_->sizePixels());
  } else {
    // Headless runs repeat exactly: a fetch completes at the next frame, whatever its thread did.
    e.remote_->SetDeterministic(true);
  }

  e.world_ = std::make_unique<World>();
  World& world = *e.world_;
  world.Provide<Input>(&e.input_);
  world.Provide<Device>(&e.device_);
  world.Provide<Random>(&e.random_);
  world.Provide<AdService>(&e.ads_);
  // The same object is provided under two types: the general ad service and the simulated network
  // itself.
  world.Provide<SimulatedAdNetwork>(&e.ads_);
  world.Provide<GamePause>(&e.pause_);
  world.Provide<RemoteConfig>(e.remote_.get());
  world.Provide<Physics>(e.physics_.get());
  world.Provide<Navigation>(e.navigation_.get());
  if (e.audio_) world.Provide<Audio>(e.audio_.get());
  // Bursts are drawn, so only a window has them: headless scenes see no pool and show nothing.
  if (e.renderer_) world.Provide<ParticlePool>(&e.renderer_->particles());
  world.AddSystem(*e.physics_);
  world.AddSystem(e.input_);
  world.AddSystem(e.ads_);
  world.AddSystem(*e.remote_);
  world.AddSystem(*e.navigation_);
  world.AddSystem(e.pause_);
  if (e.window_) {
    e.overlay_ = std::make_unique<AdOverlay>(e.ads_);
    world.AddSystem(*e.overlay_);
    world.AddSystem(*e.renderer_);
  }
  e.input_.SetScreenCover(&e.ads_);
  if (!settings.levelTable) {
    LevelTableLoad load = LoadLevelTable(DefaultLevelTablePath());
    if (!load) {
      error = load.error;
      return nullptr;
    }
    settings.levelTable = load.table;
  }
  RegisterScenes(world, LevelSetup{settings.levelTable, settings.level});
  return engine;
}

std::unique_ptr<Engine> Engine::CreateInMemory(std::string& error) {
  EngineSettings settings;
  settings.store = SqliteStore::InMemory();
  return Create(std::move(settings), error);
}

void Engine::Launch(int sceneIndex) {
  device_.PinReachability();
  // The recorder hears of the launch before the scene loads, so Record has to be called before
  // Launch for the launch to be written down.
  if (recorder_) recorder_->Launch(sceneIndex);
  launched_ = true;
  world_->LoadSceneNow(sceneIndex);
}

void Engine::EnableAutoplay(std::FILE* progress) { EnableAutoplay(progress, AutoplayStyle{}); }

void Engine::EnableAutoplay(std::FILE* progress, const AutoplayStyle& style) {
  autoplay_ = std::make_unique<Autoplay>(progress, style);
}

void Engine::Record(std::unique_ptr<Recorder> recorder, ReplayHeader header) {
  recorder_ = std::move(recorder);
  recorder_->Start(*this, std::move(header));
}

void Engine::WriteStore(const std::string& key, int32_t value) {
  if (recorder_) recorder_->StoreWritten(key, value);
  store_->Write(key, value);
}

std::optional<AdKind> Engine::AnswerAd(AdAnswer answer) {
  if (recorder_) recorder_->AdAnswered(answer);
  return ads_.Answer(answer);
}

void Engine::FinishStartUp() {
  // The first frame is on screen: now the sounds and the heap may take their time.
  if (clipsToMake_) clipsToMake_->MakeClips();
  // Clearing both fields makes the test in Frame fail from now on, so this work is done once.
  clipsToMake_ = nullptr;
  if (heapToHold_) heap::HoldReady(heapToHold_);
  heapToHold_ = 0;
}

void Engine::Frame(float seconds) {
  if ((clipsToMake_ || heapToHold_) && world_->appFrameCount() > 0) FinishStartUp();
  // Signals come before the bot's step, so a pause made by them already holds the bot in this same
  // frame.
  ActOnAppSignals();
  // The bot is a player: it waits while an ad or the pause holds the game.
  if (autoplay_ && !world_->gameHeld()) autoplay_->Step(*world_, input_);
  // One reachability answer for the whole frame, the one a recording writes down.
  device_.PinReachability();
  if (recorder_) recorder_->FrameBegins(seconds);
  world_->Frame(seconds);
  if (recorder_) recorder_->FrameEnded();
  store_->Commit();
  // A level load is a quiet moment: the save's journal is folded into it, the replay synced.
  if (world_->sceneLoadCount() != sceneLoadsSeen_) {
    sceneLoadsSeen_ = world_->sceneLoadCount();
    store_->Checkpoint();
    if (recorder_) recorder_->Sync();
  }
  TakeScheduledScreenshot();
}

void Engine::ScheduleScreenshot(std::string path, double seconds) {
  screenshotPath_ = std::move(path);
  // Seconds become a frame number at 60 a second: 2.5 gives 150. Zero or less gives 1, so the cast
  // to unsigned never sees a negative number.
  screenshotFrame_ = static_cast<uint64_t>(std::max(1L, std::lround(seconds * 60)));
}

void Engine::TakeScheduledScreenshot() {
  // The test is "not yet reached" rather than "equal", so a time already past is served at the end
  // of the next frame.
  if (screenshotPath_.empty() || !window_ || world_->appFrameCount() < screenshotFrame_) return;
  std::string error;
  screenshotOk_ = window_->SaveScreenshot(screenshotPath_, error);
  if (screenshotOk_) {
    std::fprintf(stderr, "troopdash: wrote %s (%s video driver)\n", screenshotPath_.c_str(), window_->videoDriver().c_str());
  } else {
    std::fprintf(stderr, "troopdash: cannot write the screenshot '%s': %s\n", screenshotPath_.c_str(), error.c_str());
  }
  // Cleared after a failure as well: each request gets one attempt.
  screenshotPath_.clear();
}

void Engine::ActOnAppSignals() {
  for (const AppSignal& signal : input_.TakeAppSignals()) {
    switch (signal.type) {
      case AppSignal::Type::Key:
        if (signal.key == Key::F11) {
          if (window_) window_->ToggleFullscreen();
        } else if (pause_.paused()) {
          pause_.Resume();
        } else if (!pause_.Pause() && signal.key == Key::Escape) {
          quit_ = true;  // nothing to pause: the start screen, as closing the window
        }
        break;
      // The run waits on the pause panel until the player comes back and resumes it.
      case AppSignal::Type::Focus:
        if (!signal.on) pause_.Pause();
        break;
      case AppSignal::Type::Minimize:
        if (signal.on) pause_.Pause();
        break;
    }
  }
}

void Engine::SetWindowSize(int width, int height) {
  if (!window_) {
    input_.SetWindowSize({static_cast<float>(width), static_cast<float>(height)});
    return;
  }
  window_->SetSize(width, height);
  // The size is read back in pixels, since the window may not end up with exactly the size asked
  // for.
  input_.SetWindowSize(window_->sizePixels());
}

// A quit event does not end the loop: the events left in the batch still reach the input, and
// false is returned after them.
bool Engine::PumpEvents() {
  if (!window_) return !quit_;
  bool open = !quit_;
  for (const WindowEvent& ev : window_->PollEvents()) {
    switch (ev.type) {
      case WindowEvent::Type::Quit: open = false; break;
      case WindowEvent::Type::Resized: input_.SetWindowSize(window_->sizePixels()); break;
      case WindowEvent::Type::MouseDown:
        // While a finger is down the mouse is ignored, so that one pointer at a time drives the
        // input.
        if (ev.button == 1 && !finger_) input_.PointerDown(ev.position);
        break;
      case WindowEvent::Type::MouseMove:
        if (!finger_) input_.PointerMove(ev.position);
        break;
      case WindowEvent::Type::MouseUp:
        if (ev.button == 1 && !finger_) input_.PointerUp(ev.position);
        break;
      // Touch 0 is the first finger down; others are ignored until it lifts.
      case WindowEvent::Type::FingerDown:
        if (!finger_) {
          finger_ = ev.fingerId;
          input_.PointerDown(ev.position);
        }
        break;
      case WindowEvent::Type::FingerMove:
        if (finger_ && ev.fingerId == *finger_) input_.PointerMove(ev.position);
        break;
      case WindowEvent::Type::FingerUp:
        if (finger_ && ev.fingerId == *finger_) {
          input_.PointerUp(ev.position);
          finger_.reset();
        }
        break;
      case WindowEvent::Type::KeyDown:
        // Repeats are dropped, or a held Escape would pause and resume over and over.
        if (!ev.repeat) input_.KeyDown(ev.key);
        break;
      case WindowEvent::Type::KeyUp: input_.KeyUp(ev.key); break;
      case WindowEvent::Type::PadAxis: input_.SetPadAxis(ev.axis); break;
      case WindowEvent::Type::FocusGained: input_.SetFocus(true); break;
      case WindowEvent::Type::FocusLost: input_.SetFocus(false); break;
      case WindowEvent::Type::Minimized: input_.SetMinimized(true); break;
      case WindowEvent::Type::Restored: input_.SetMinimized(false); break;
    }
  }
  return open;
}

}  // namespace td
