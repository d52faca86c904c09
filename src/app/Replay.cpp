#include "app/Replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <ostream>
#include <thread>

#include "app/Engine.h"
#include "app/ReplayFile.h"
#include "app/ScenarioRunner.h"
#include "level/LevelTable.h"
#include "engine/files/InputFile.h"
#include "engine/json/JsonValue.h"
#include "platform/sdl/Window.h"
#include "platform/sqlite/SqliteStore.h"

namespace td {

namespace {

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Two dumps are compared as documents, not as text: members by name whatever their order (the
// last of a repeated name holds), numbers by value (1 and 1.0 are the same).
JsonValue Sorted(const JsonValue& v) {
  JsonValue out = v;
  if (v.kind == JsonValue::Kind::Array) {
    for (JsonValue& item : out.items) item = Sorted(item);
  } else if (v.kind == JsonValue::Kind::Object) {
    std::map<std::string, const JsonValue*> byName;
    for (const auto& [key, value] : v.members) byName[key] = &value;
    out.members.clear();
    for (const auto& [key, value] : byName) out.members.emplace_back(key, Sorted(*value));
  }
  return out;
}

bool Same(const JsonValue& a, const JsonValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case JsonValue::Kind::Null: return true;
    case JsonValue::Kind::Bool: return a.boolean == b.boolean;
    case JsonValue::Kind::Number:
      return a.isInteger && b.isInteger ? a.integer == b.integer : a.number == b.number;
    case JsonValue::Kind::String: return a.string == b.string;
    case JsonValue::Kind::Array:
      return std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), Same);
    case JsonValue::Kind::Object:
      return std::equal(a.members.begin(), a.members.end(), b.members.begin(), b.members.end(),
                        [](const auto& x, const auto& y) { return x.first == y.first && Same(x.second, y.second); });
  }
  return false;
}

// The first place where two sorted dumps differ, for the one line that says so.
std::string FirstDifference(const JsonValue& recorded, const JsonValue& replayed) {
  const JsonValue* a = recorded.Find("dump");
  const JsonValue* b = replayed.Find("dump");
  if (!a || !b || a->kind != JsonValue::Kind::Object || b->kind != JsonValue::Kind::Object) return "the dumps differ";
  for (const auto& [field, value] : a->members) {
    const JsonValue* now = b->Find(field);
    if (now && Same(*now, value)) continue;
    if (field == "store" && value.kind == JsonValue::Kind::Object && now && now->kind == JsonValue::Kind::Object) {
      for (const auto& [key, stored] : value.members)
        if (const JsonValue* is = now->Find(key); !is || !Same(*is, stored))
          return "store " + key + " was " + WriteJson(stored) + ", is " + (is ? WriteJson(*is) : "absent");
      for (const auto& [key, stored] : now->members)
        if (!value.Find(key)) return "store " + key + " was absent, is " + WriteJson(stored);
    }
    return field + " was " + WriteJson(value) + ", is " + (now ? WriteJson(*now) : "absent");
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

  // Both parse: the file's was checked when it was read, and ours was just written.
  const JsonValue recorded = Sorted(*ParseJson(*file.endDump).value);
  const JsonValue replayed = Sorted(*ParseJson(dump).value);
  if (!Same(recorded, replayed)) {
    std::fprintf(stderr, "troopdash: %s: the replay ended otherwise than the recorded session: %s\n", path,
                 FirstDifference(recorded, replayed).c_str());
    return 1;
  }
  return 0;
}

}  // namespace td
