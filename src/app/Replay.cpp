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
#include "app/LevelTableFile.h"
#include "engine/files/InputFile.h"
#include "platform/json/JsonText.h"
#include "platform/sdl/Window.h"
#include "platform/sqlite/SqliteStore.h"

namespace td {

namespace {

// The longest value or name a difference line shows whole.
constexpr size_t kShownChars = 200;
// How long a window replay may be deaf to its window: a close or a signal ends it within this.
constexpr auto kPollEvery = std::chrono::milliseconds(20);

// Sixteen digits padded with zeros, plus the terminator, fill the 17 bytes: 255 gives
// 00000000000000ff.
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
    // The map points into `v`, not into the copy, so clearing `out.members` leaves the values it
    // points to alive.
    std::map<std::string, const JsonValue*> byName;
    for (const auto& [key, value] : v.members) byName[key] = &value;
    out.members.clear();
    for (const auto& [key, value] : byName) out.members.emplace_back(key, Sorted(*value));
  }
  return out;
}

// Both sides must have been through Sorted: members are paired by position, so the same names in
// another order would count as different.
bool Same(const JsonValue& a, const JsonValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case JsonValue::Kind::Null: return true;
    case JsonValue::Kind::Bool: return a.boolean == b.boolean;
    case JsonValue::Kind::Number:
      // Two integers are compared as integers, since large ones may share one floating-point
      // value; a mixed pair goes by `number`.
      return a.isInteger && b.isInteger ? a.integer == b.integer : a.number == b.number;
    case JsonValue::Kind::String: return a.string == b.string;
    case JsonValue::Kind::Array:
      // The four-iterator form also compares lengths, so [1] and [1,2] differ and neither range is
      // read past its end.
      return std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), Same);
    case JsonValue::Kind::Object:
      return std::equal(a.members.begin(), a.members.end(), b.members.begin(), b.members.end(),
                        [](const auto& x, const auto& y) { return x.first == y.first && Same(x.second, y.second); });
  }
  return false;
}

// A member of a sorted object (Sorted above) by name, in log time: a store of 100 000 keys is
// compared key by key.
const JsonValue* FindSorted(const JsonValue& object, const std::string& name) {
  const auto& m = object.members;
  const auto at = std::lower_bound(m.begin(), m.end(), name, [](const auto& member, const std::string& n) { return member.first < n; });
  return at != m.end() && at->first == name ? &at->second : nullptr;
}

// A value as the difference line shows it: whole when short, else its start.
std::string Shown(const JsonValue& value) {
  std::string text = WriteJson(value, JsonBadUtf8::Replace);
  if (text.size() > kShownChars) text = text.substr(0, kShownChars) + "... (" + std::to_string(text.size()) + " characters)";
  return text;
}

std::string Name(const std::string& name) {
  return name.size() > kShownChars ? name.substr(0, kShownChars) + "..." : name;
}

// The first place where two sorted dumps differ, for the one line that says so.
std::string FirstDifference(const JsonValue& recorded, const JsonValue& replayed) {
  const JsonValue* a = FindSorted(recorded, "dump");
  const JsonValue* b = FindSorted(replayed, "dump");
  if (!a || !b || a->kind != JsonValue::Kind::Object || b->kind != JsonValue::Kind::Object) return "the dumps differ";
  for (const auto& [field, value] : a->members) {
    const JsonValue* now = FindSorted(*b, field);
    if (now && Same(*now, value)) continue;
    if (field == "store" && value.kind == JsonValue::Kind::Object && now && now->kind == JsonValue::Kind::Object) {
      for (const auto& [key, stored] : value.members)
        if (const JsonValue* is = FindSorted(*now, key); !is || !Same(*is, stored))
          return "store " + Name(key) + " was " + Shown(stored) + ", is " + (is ? Shown(*is) : "absent");
      for (const auto& [key, stored] : now->members)
        if (!FindSorted(value, key)) return "store " + Name(key) + " was absent, is " + Shown(stored);
    }
    return Name(field) + " was " + Shown(value) + ", is " + (now ? Shown(*now) : "absent");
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
          // Outcomes go in before the frame that is to deliver them. The loop would hand them over
          // again on each pass, so fetches belong only on steps with a count of 1, which the
          // parser enforces.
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
    if (!Listen()) return false;
    engine_.window()->Present();
    recordedSeconds_ += dt;
    // A long recorded frame is waited out in short naps, each ending with a look at the window.
    const auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(recordedSeconds_));
    for (auto now = std::chrono::steady_clock::now(); now < due; now = std::chrono::steady_clock::now()) {
      std::this_thread::sleep_until(std::min(due, now + kPollEvery));
      if (!Listen()) return false;
    }
    return true;
  }

  // False once the window was closed, Escape pressed or the process told to stop (SDL turns
  // SIGINT and SIGTERM into a quit event).
  bool Listen() {
    for (const WindowEvent& ev : engine_.window()->PollEvents())
      if (ev.type == WindowEvent::Type::Quit || (ev.type == WindowEvent::Type::KeyDown && ev.key == Key::Escape)) return false;
    return true;
  }

  Engine& engine_;
  bool window_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double recordedSeconds_ = 0;
};

// The whole file is read and checked first (a bad line, or a session past a day, is refused
// before anything plays), and by this version of the game; false with one line on stderr.
bool CheckReplay(const char* path, const std::string& text, ReplayHeader& header, std::optional<std::string>& endDump) {
  int badLine = 0;
  std::string fault;
  const ReplayStepSink check = [](ReplayStep&, std::string&) { return true; };
  if (!ReadReplay(text, header, endDump, check, badLine, fault)) {
    std::fprintf(stderr, "troopdash: %s:%d: %s\n", path, badLine, fault.c_str());
    return false;
  }
  if (header.version != TROOPDASH_VERSION) {
    std::fprintf(stderr, "troopdash: %s: recorded by version %s of the game, this is %s: it cannot be replayed\n", path,
                 header.version.empty() ? "(none)" : header.version.c_str(), TROOPDASH_VERSION);
    return false;
  }
  return true;
}

// The table it was played on: named on the command line, else where it was read when
// recorded, else the one this game ships with. Null, with one line on stderr, when it cannot
// be loaded or is not the table of the recording.
std::shared_ptr<const Data> RecordedTable(const ReplayOptions& options, const ReplayHeader& header) {
  std::string levels = options.levels;
  if (levels.empty()) levels = std::filesystem::is_regular_file(header.levelsPath) ? header.levelsPath : DefaultLevelTablePath();
  // Loaded first: the loader refuses what is not a table of a sane size before it is hashed.
  LevelTableLoad table = LoadLevelTable(levels);
  if (!table) {
    std::fprintf(stderr, "%s\n", table.error.c_str());
    return nullptr;
  }
  const auto hash = HashFile(levels);
  if (!hash || *hash != header.levelsHash) {
    std::fprintf(stderr, "troopdash: %s: recorded with another level table (%s), not '%s' (%s): it cannot be replayed\n",
                 options.path.c_str(), Hex(header.levelsHash).c_str(), levels.c_str(), hash ? Hex(*hash).c_str() : "unreadable");
    return nullptr;
  }
  return table.table;
}

// The engine as the recording started: its seed, level, remote settings and saved values.
std::unique_ptr<Engine> RecordedEngine(const ReplayOptions& options, const ReplayHeader& header,
                                       std::shared_ptr<const Data> table) {
  EngineSettings settings;
  settings.window = options.window;
  settings.store = SqliteStore::InMemory();
  settings.remoteConfig = header.remoteSource;
  settings.seed = header.seed;
  settings.levelTable = std::move(table);
  settings.level = header.level;
  std::string error;
  auto engine = Engine::Create(std::move(settings), error);
  if (!engine) {
    std::fprintf(stderr, "troopdash: cannot open the window: %s\n", error.c_str());
    return nullptr;
  }
  engine->remote().SetReplaying(true);
  for (const auto& [key, value] : header.saved) engine->store().Write(key, value);
  engine->store().Commit();
  return engine;
}

// The file read again and played step by step, so nothing but the text itself is held. False,
// with one line on stderr, on a bad line; `closed` once the window was closed.
bool PlaySteps(const char* path, const std::string& text, Engine& engine, bool window, bool& closed) {
  StepPlayer player(engine, window);
  ReplayHeader again;
  std::optional<std::string> ignored;
  int badLine = 0;
  std::string fault;
  const ReplayStepSink play = [&player, &closed](ReplayStep& step, std::string&) { return !(closed = !player.Play(step)); };
  if (!ReadReplay(text, again, ignored, play, badLine, fault) && !closed) {
    std::fprintf(stderr, "troopdash: %s:%d: %s\n", path, badLine, fault.c_str());
    return false;
  }
  return true;
}

// False, with the first difference on stderr, when the replay ended otherwise than the recording.
bool EndedAsRecorded(const char* path, const std::string& endDump, const std::string& dump) {
  // Both parse: the file's was checked when it was read, and ours was just written.
  const JsonValue recorded = Sorted(*ParseJson(endDump).value);
  const JsonValue replayed = Sorted(*ParseJson(dump).value);
  if (Same(recorded, replayed)) return true;
  std::fprintf(stderr, "troopdash: %s: the replay ended otherwise than the recorded session: %s\n", path,
               FirstDifference(recorded, replayed).c_str());
  return false;
}

}  // namespace

int RunReplay(const ReplayOptions& options, std::ostream& out) {
  const char* path = options.path.c_str();
  std::string text, fault;
  if (!ReadInputFile(options.path, kMaxReplayBytes, text, fault)) {
    std::fprintf(stderr, "troopdash: --replay '%s' %s\n", path, fault.c_str());
    return 2;
  }
  ReplayHeader header;
  std::optional<std::string> endDump;
  if (!CheckReplay(path, text, header, endDump)) return 2;
  auto table = RecordedTable(options, header);
  if (!table) return 2;
  auto engine = RecordedEngine(options, header, std::move(table));
  if (!engine) return 1;
  bool closed = false;
  if (!PlaySteps(path, text, *engine, options.window, closed)) return 2;
  engine->store().Commit();
  const std::string dump = DumpReport(*engine);
  out << dump << '\n';
  out.flush();
  if (closed || !endDump) return 0;
  return EndedAsRecorded(path, *endDump, dump) ? 0 : 1;
}

}  // namespace td
