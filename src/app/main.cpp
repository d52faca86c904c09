// troopdash: the game. Window mode, headless mode, the scenario runner and the no-display
// fallback share one Engine (Engine.h), so they run the same world and services.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "app/Engine.h"
#include "app/LevelCheck.h"
#include "app/Options.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "app/ScenarioRunner.h"
#include "app/Verbs.h"
#include "content/Scenes.h"
#include "app/LevelTableFile.h"
#include "platform/sdl/Window.h"
#include "platform/sqlite/SqliteStore.h"
#include "engine/store/DataDir.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/MainLoop.h"
#include "engine/ui/Button.h"
#include "platform/web/Page.h"
#endif

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
// Autoplay without --frames: this many runs, and never longer than this.
constexpr int kAutoplayRuns = 3;
constexpr double kAutoplayCapSeconds = 900;

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
  // The page's canvas is the display; troopdash-node has none.
  return td::web::InBrowser();
#else
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
#endif
}

bool IsPage() {
#ifdef __EMSCRIPTEN__
  return td::web::InBrowser();
#else
  return false;
#endif
}

int RunFrames(td::Engine& engine, long frames) {
  for (long i = 0; i < frames; ++i) engine.Frame(kHeadlessFrame);
  return 0;
}

// The bot plays: N frames when asked, else until three runs have ended (or a long time has
// passed without one, which a bot that cannot win its level would otherwise never end).
int RunAutoplay(td::Engine& engine, std::optional<long> frames) {
  const long limit = frames ? *frames : std::lround(kAutoplayCapSeconds * 60);
  for (long i = 0; i < limit; ++i) {
    if (!frames && engine.autoplay()->runsEnded() >= kAutoplayRuns) break;
    engine.Frame(kHeadlessFrame);
  }
  return 0;
}

int RunScreenshot(td::Engine& engine, const std::string& path, double atSeconds) {
  // Game frames of exactly 1/60 s, so the picture shows the same moment however slowly the
  // software renderer draws.
  const long frames = std::max(1L, std::lround(atSeconds * 60));
  for (long i = 0; i < frames; ++i) {
    if (!engine.PumpEvents()) return 0;
    engine.Frame(kHeadlessFrame);
    if (i + 1 < frames) engine.window()->Present();
  }
  std::string error;
  if (!engine.window()->SaveScreenshot(path, error)) {
    std::fprintf(stderr, "troopdash: cannot write the screenshot '%s': %s\n", path.c_str(), error.c_str());
    return 1;
  }
  std::fprintf(stderr, "troopdash: wrote %s (%s video driver)\n", path.c_str(), engine.window()->videoDriver().c_str());
  return 0;
}

// A bar of what has been checked so far, then the record's outcome, on stderr.
void CheckProgress(const td::LevelCheckResult& r, int total) {
  constexpr int kBar = 20;
  const int done = r.level + 1;
  const int filled = total > 0 ? done * kBar / total : kBar;
  const std::string bar = std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBar - filled), '.');
  const char* outcome = r.outcome == td::LevelCheckResult::Outcome::Won      ? "won"
                        : r.outcome == td::LevelCheckResult::Outcome::Failed ? "failed"
                                                                             : "unfinished";
  std::fprintf(stderr, "troopdash: check-levels %s [%s] %d/%d: record %d %s in %.1f s with %d troops (troop level %d, %d tr%s)%s%s\n",
               r.player.c_str(), bar.c_str(), done, total, r.level, outcome, r.seconds, r.troops, r.troopLevel, r.tries,
               r.tries == 1 ? "y" : "ies", r.failedAt.empty() ? "" : ", lost at ", r.failedAt.c_str());
  std::fflush(stderr);
}

int RunLevelCheck(const td::Options& options, std::shared_ptr<const td::Data> table) {
  td::LevelCheckSettings settings;
  settings.table = std::move(table);
  settings.troopLevel = options.troopLevel;
  settings.seed = options.seed.value_or(1);
  settings.careless = options.careless;
  // A chart that cannot be written is known before the first record is played.
  std::FILE* file = nullptr;
  if (!options.chart.empty() && !(file = std::fopen(options.chart.c_str(), "w"))) {
    std::fprintf(stderr, "troopdash: --chart: cannot write '%s'\n", options.chart.c_str());
    return 2;
  }
  std::vector<td::LevelCheckRun> runs;
  bool allWon = true;
  for (const std::string& player : options.players.empty() ? std::vector<std::string>{"expert"} : options.players) {
    settings.player = player;
    auto results = td::CheckLevels(settings, [](const td::LevelCheckResult& r, int total) {
      std::printf("%s\n", td::ResultJson(r).c_str());
      std::fflush(stdout);
      CheckProgress(r, total);
    });
    std::printf("%s\n", td::SummaryJson(results).c_str());
    std::fflush(stdout);
    allWon = allWon && !results.empty() && std::all_of(results.begin(), results.end(), [](const td::LevelCheckResult& r) {
               return r.outcome == td::LevelCheckResult::Outcome::Won;
             });
    runs.push_back({player, std::move(results)});
  }
  if (file) {
    const std::string svg = td::LevelChartSvg(runs);
    if (std::fwrite(svg.data(), 1, svg.size(), file) != svg.size() || std::fclose(file) != 0) {
      std::fprintf(stderr, "troopdash: --chart: cannot write '%s'\n", options.chart.c_str());
      return 2;
    }
    std::fprintf(stderr, "troopdash: wrote %s\n", options.chart.c_str());
  }
  return allWon ? 0 : 1;
}

// Frames on the clock until the window is closed, or N frames; with the bot, until its runs
// have ended as headless.
int RunWindow(td::Engine& engine, std::optional<long> frames, bool bot) {
#ifdef __EMSCRIPTEN__
  // The page calls back once per animation frame; main() never returns, so the engine lives on.
  td::web::RunMainLoop([&engine, frames, bot, i = 0L](float dt) mutable {
    // A page cannot close itself: a request to quit (Escape on the start screen) is left to
    // the player's closing the tab.
    engine.PumpEvents();
    if ((frames && i++ >= *frames) || (bot && !frames && engine.autoplay()->runsEnded() >= kAutoplayRuns)) {
      engine.store().Commit();
      td::web::GameEnded();
      return false;
    }
    engine.Frame(dt);
    engine.window()->Present();
    return true;
  });
#endif
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (long i = 0; !frames || i < *frames; ++i) {
    if (bot && !frames && engine.autoplay()->runsEnded() >= kAutoplayRuns) break;
    if (!engine.PumpEvents()) break;
    const auto now = Clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();  // the world caps it at 1/3 s
    last = now;
    engine.Frame(dt);
    engine.window()->Present();
  }
  return 0;
}

// Each argument as a replay file writes a word: a path with a blank or a newline in it stays one.
std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + td::QuoteWord(argv[i]);
  return line;
}

int Run(td::Engine& engine, const td::Options& o, int first, bool unattended, bool headless);

}  // namespace

namespace {

// How this run meets the player: in a window or headless, played by someone or the bot, on
// a folder's save or one in memory.
struct Mode {
  bool screenshot = false;
  bool headless = false;
  bool unattended = false;
  bool memoryStore = false;
};

Mode ChooseMode(const td::Options& o) {
  Mode m;
  m.screenshot = !o.screenshot.empty();
  m.headless = o.headless || ((o.autoplay || !o.script.empty()) && !m.screenshot && !o.window);
  // A page plays everything on its canvas: a headless run there would hold the tab until it ended.
  if (IsPage()) m.headless = false;
  // Without a display nobody plays here: a bot, a script or a tool must not spend a player's
  // coins or move their level on, unless --data-dir names the save to use.
  m.memoryStore = !HasDisplay() && o.dataDir.empty();
  const char* inMemory = m.memoryStore ? " over a save in memory (--data-dir DIR plays on a folder's save)" : "";
  if (!m.headless && !m.screenshot && !HasDisplay()) {
    std::fprintf(stderr, "troopdash: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): playing headless with autoplay%s\n",
                 inMemory);
    m.headless = m.unattended = true;
  } else if (m.memoryStore) {
    std::fprintf(stderr, "troopdash: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): playing%s\n", inMemory);
  }
  // SDL would pick its offscreen driver by itself, but only after trying the others.
  if (m.screenshot && !HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  return m;
}

td::EngineSettings SettingsFor(const td::Options& o, const Mode& m, std::shared_ptr<const td::Data> table) {
  td::EngineSettings settings;
  settings.window = !m.headless;
  settings.hiddenWindow = m.screenshot;
  settings.width = o.width, settings.height = o.height;
  // A script's touches are in the pixels of a 720 x 1280 window: one on the screen opens at
  // that size, unless --size says otherwise, rather than fitted to the display.
  if (!m.headless && !m.screenshot && !o.script.empty() && settings.width == 0) settings.width = 720, settings.height = 1280;
  settings.dataDir = o.dataDir.empty() ? td::DefaultDataDir() : std::filesystem::path(o.dataDir);
  if (m.memoryStore) settings.store = td::SqliteStore::InMemory();
  settings.remoteConfig = o.remoteConfig;
  settings.offline = o.offline;
  settings.seed = o.seed ? *o.seed : td::Random::SystemSeed();
  settings.levelTable = table;
  settings.level = o.level;
  // A page must show its first frame fast; the sounds cannot play before a touch anyway.
  settings.soundsAfterFirstFrame = IsPage();
  settings.heapHeldReady = td::kHeapHeldReady;
  return settings;
}

#ifdef __EMSCRIPTEN__
// What the page's script may ask of the game: its dump and where a button is.
void ExposeToPage(td::Engine& engine) {
  engine.device().SetSystemReachability(td::web::IsOnline);
  if (HasDisplay()) {
    td::web::ExposeDump([e = &engine] { return td::DumpReport(*e); });
    td::web::ExposeRect([e = &engine](const std::string& path) -> std::string {
      td::GameObject* object = e->world().Find(path);
      if (!object || !object->activeInHierarchy()) return "";
      const td::ui::Rect r = td::ui::RectOf(e->world(), *object, e->input().windowSize());
      char text[96];
      std::snprintf(text, sizeof text, "[%g,%g,%g,%g]", r.min.x, r.min.y, r.max.x - r.min.x, r.max.y - r.min.y);
      return text;
    });
  }
}
#endif

// Where the session's file goes and what it says of the run.
struct RecordPlace {
  std::filesystem::path dataDir;
  std::string levelsPath;
  uint64_t seed = 0;
};

// Writes the session down when asked, and a window session always; false when the file cannot
// be written.
bool StartRecording(td::Engine& engine, const td::Options& o, const Mode& m, const RecordPlace& at, int argc, char** argv) {
  std::string error;
  // A window session is always written down, so that "send us your last run" is one file (a
  // script in a window is a test or a measurement, not a player's run). Not in a page: no player
  // can reach the file there, and it would grow in the saved folder.
  const bool session = !m.headless && !m.screenshot && o.script.empty() && !IsPage();
  if (!o.record.empty() || session) {
    std::vector<std::filesystem::path> files;
    if (!o.record.empty()) files.push_back(o.record);
    auto recorder = td::Recorder::Open(files, error);
    if (!recorder) {
      std::fprintf(stderr, "troopdash: --record: %s\n", error.c_str());
      return false;
    }
    std::error_code ec;
    const std::filesystem::path last = at.dataDir / "last.replay";
    if (session && !std::filesystem::equivalent(last, o.record, ec)) recorder->AlsoWrite(last);
    td::ReplayHeader header;
    header.args = CommandLine(argc, argv);
    header.levelsPath = std::filesystem::absolute(at.levelsPath).lexically_normal().string();
    header.levelsHash = td::HashFile(at.levelsPath).value_or(0);
    header.seed = at.seed;
    header.level = o.level;
    header.remoteSource = o.remoteConfig.empty() ? td::Engine::DefaultRemoteConfig() : o.remoteConfig;
    engine.Record(std::move(recorder), std::move(header));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = td::ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(td::HelpText().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(td::VersionText().c_str(), stdout);
    return 0;
  }
  if (!options->replay.empty()) {
    td::ReplayOptions replay{options->replay, options->window, options->levels};
    if (replay.window && !HasDisplay()) {
      std::fprintf(stderr, "troopdash: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): replaying headless\n");
      replay.window = false;
    }
    return td::RunReplay(replay, std::cout);
  }

  // The game never starts on a level table it could not read whole.
  const std::string levelsPath = options->levels.empty() ? td::DefaultLevelTablePath() : options->levels;
  td::LevelTableLoad levels = td::LoadLevelTable(levelsPath);
  if (!levels) {
    std::fprintf(stderr, "%s\n", levels.error.c_str());
    return 2;
  }
  if (const int records = static_cast<int>(levels.table->levels.size()); options->level && *options->level >= records) {
    std::fprintf(stderr, "troopdash: --level %d is past the last record of '%s' (it has %d, 0 to %d)\n",
                 *options->level, levelsPath.c_str(), records, records - 1);
    return 2;
  }

  if (options->checkLevels) return RunLevelCheck(*options, levels.table);

  const Mode mode = ChooseMode(*options);

  td::EngineSettings settings = SettingsFor(*options, mode, levels.table);
  const std::filesystem::path dataDir = settings.dataDir;
  const uint64_t seed = settings.seed;
  auto engine = td::Engine::Create(std::move(settings), error);
  if (!engine) {
    std::fprintf(stderr, "troopdash: cannot open the window: %s\n", error.c_str());
    return 1;
  }

#ifdef __EMSCRIPTEN__
  ExposeToPage(*engine);
#endif

  int first = td::kBootScene;
  if (!options->scene.empty()) {
    first = engine->world().SceneIndex(options->scene);
    if (first < 0) {
      std::fprintf(stderr, "troopdash: --scene: no content scene named '%s'\n", options->scene.c_str());
      return 2;
    }
  }

  if (!StartRecording(*engine, *options, mode, {dataDir, levelsPath, seed}, argc, argv)) return 2;
  const int rc = Run(*engine, *options, first, mode.unattended, mode.headless);
  if (td::Recorder* recorder = engine->recorder()) recorder->Finish(td::DumpReport(*engine));
  return rc;
}

namespace {

int Run(td::Engine& engine, const td::Options& o, int first, bool unattended, bool headless) {
  const bool screenshot = !o.screenshot.empty();
  if (o.noAdFill) engine.ads().SetFill(false);
  // The bot plays in every mode: headless, in a script, in a screenshot.
  if (o.autoplay || unattended) engine.EnableAutoplay(o.script.empty() ? stdout : stderr);

  if (!o.script.empty()) {
    if (screenshot) engine.ScheduleScreenshot(o.screenshot, o.at.value_or(2.0));
    const int rc = td::RunScenarioFile(engine, o.script, first, std::cout);
    return rc == 0 && !engine.screenshotOk() ? 1 : rc;
  }

  engine.Launch(first);
  if (unattended || (o.autoplay && headless)) {
    engine.ads().SetAutoClose(true);
    return RunAutoplay(engine, o.frames);
  }
  if (headless) {
    engine.ads().SetAutoClose(true);
    return RunFrames(engine, o.frames.value_or(60));
  }
  if (screenshot) return RunScreenshot(engine, o.screenshot, o.at.value_or(2.0));
  if (o.autoplay) engine.ads().SetAutoClose(true);
  return RunWindow(engine, o.frames, o.autoplay);
}

}  // namespace
