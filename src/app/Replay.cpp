#include "app/Replay.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <ostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Engine.h"
#include "app/ReplayFile.h"
#include "app/ScenarioRunner.h"
#include "level/LevelTable.h"
#include "platform/files/InputFile.h"
#include "platform/render/Window.h"
#include "platform/store/SqliteStore.h"

namespace td {

namespace {

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The first place where two dumps differ, for the one line that says so.
std::string FirstDifference(const nlohmann::json& recorded, const nlohmann::json& replayed) {
  const nlohmann::json& a = recorded["dump"];
  const nlohmann::json& b = replayed["dump"];
  for (const auto& [field, value] : a.items()) {
    if (b.contains(field) && b[field] == value) continue;
    if (field == "store" && value.is_object() && b.contains(field)) {
      for (const auto& [key, stored] : value.items())
        if (!b[field].contains(key) || b[field][key] != stored)
          return "store " + key + " was " + stored.dump() + ", is " + (b[field].contains(key) ? b[field][key].dump() : "absent");
      for (const auto& [key, stored] : b[field].items())
        if (!value.contains(key)) return "store " + key + " was absent, is " + stored.dump();
    }
    return field + " was " + value.dump() + ", is " + (b.contains(field) ? b[field].dump() : "absent");
  }
  return "the dumps differ";
}

class StepPlayer {
 public:
  StepPlayer(Engine& engine, bool window) : engine_(engine), window_(window) {}

  // False once the window was closed.
  bool Play(const ReplayStep& step) {
    switch (step.type) {
      case ReplayStep::Type::Network: engine_.device().SetReachable(step.on); break;
      case ReplayStep::Type::AdFill: engine_.ads().SetFill(step.on); break;
      case ReplayStep::Type::AdAutoClose: engine_.ads().SetAutoClose(step.on); break;
      case ReplayStep::Type::Store: engine_.store().Write(step.key, step.value); break;
      case ReplayStep::Type::AdAnswer: engine_.ads().Answer(step.answer); break;
      case ReplayStep::Type::Launch: engine_.Launch(step.scene); break;
      case ReplayStep::Type::Input: engine_.input().Post(step.input); break;
      case ReplayStep::Type::Frames:
        for (long i = 0; i < step.count; ++i) {
          if (!step.fetches.empty()) engine_.remote().ReplayOutcomes(step.fetches);
          engine_.Frame(step.dt);
          if (window_ && !Show(step.dt)) return false;
        }
        break;
    }
    return true;
  }

 private:
  // The window shows each frame when the recorded clock says it was shown; its own input is
  // not the game's (the recorded input is), but closing it ends the replay.
  bool Show(float dt) {
    for (const WindowEvent& ev : engine_.window()->PollEvents())
      if (ev.type == WindowEvent::Type::Quit || (ev.type == WindowEvent::Type::KeyDown && ev.namedKey == NamedKey::Escape)) return false;
    engine_.window()->Present();
    recordedSeconds_ += dt;
    std::this_thread::sleep_until(start_ + std::chrono::duration<double>(recordedSeconds_));
    return true;
  }

  Engine& engine_;
  bool window_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double recordedSeconds_ = 0;
};

}  // namespace

int RunReplay(const ReplayOptions& options, std::ostream& out) {
  const char* path = options.path.c_str();
  std::string text, fault;
  if (!ReadInputFile(options.path, kMaxReplayBytes, text, fault)) {
    std::fprintf(stderr, "troopdash: --replay '%s' %s\n", path, fault.c_str());
    return 2;
  }
  std::istringstream in(text);
  ReplayFile file;
  int badLine = 0;
  if (!ParseReplayFile(in, file, badLine, fault)) {
    std::fprintf(stderr, "troopdash: %s:%d: %s\n", path, badLine, fault.c_str());
    return 2;
  }
  const ReplayHeader& header = file.header;
  if (header.version != TROOPDASH_VERSION) {
    std::fprintf(stderr, "troopdash: %s: recorded by version %s of the game, this is %s: it cannot be replayed\n", path,
                 header.version.empty() ? "(none)" : header.version.c_str(), TROOPDASH_VERSION);
    return 2;
  }

  // The table it was played on: named on the command line, else where it was read when
  // recorded, else the one this game ships with.
  std::string levels = options.levels;
  if (levels.empty()) levels = std::filesystem::is_regular_file(header.levelsPath) ? header.levelsPath : DefaultLevelTablePath();
  // Loaded first: the loader refuses what is not a table of a sane size before it is hashed.
  LevelTableLoad table = LoadLevelTable(levels);
  if (!table) {
    std::fprintf(stderr, "%s\n", table.error.c_str());
    return 2;
  }
  const auto hash = HashFile(levels);
  if (!hash || *hash != header.levelsHash) {
    std::fprintf(stderr, "troopdash: %s: recorded with another level table (%s), not '%s' (%s): it cannot be replayed\n", path,
                 Hex(header.levelsHash).c_str(), levels.c_str(), hash ? Hex(*hash).c_str() : "unreadable");
    return 2;
  }

  EngineSettings settings;
  settings.window = options.window;
  settings.store = SqliteStore::InMemory();
  settings.remoteConfig = header.remoteSource;
  settings.seed = header.seed;
  settings.levelTable = table.table;
  settings.level = header.level;
  std::string error;
  auto engine = Engine::Create(std::move(settings), error);
  if (!engine) {
    std::fprintf(stderr, "troopdash: cannot open the window: %s\n", error.c_str());
    return 1;
  }
  engine->remote().SetReplaying(true);
  for (const auto& [key, value] : header.saved) engine->store().Write(key, value);
  engine->store().Commit();

  StepPlayer player(*engine, options.window);
  bool closed = false;
  for (const ReplayStep& step : file.steps) {
    if (!player.Play(step)) {
      closed = true;
      break;
    }
  }
  engine->store().Commit();
  const std::string dump = DumpReport(*engine);
  out << dump << '\n';
  out.flush();
  if (closed || !file.endDump) return 0;

  const auto recorded = nlohmann::json::parse(*file.endDump);
  const auto replayed = nlohmann::json::parse(dump);
  if (recorded != replayed) {
    std::fprintf(stderr, "troopdash: %s: the replay ended otherwise than the recorded session: %s\n", path,
                 FirstDifference(recorded, replayed).c_str());
    return 1;
  }
  return 0;
}

}  // namespace td
