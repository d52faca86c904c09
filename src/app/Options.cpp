#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "app/ReplayFile.h"
#include "app/Verbs.h"
#include "engine/files/InputFile.h"
#include "platform/http/RemoteConfig.h"

namespace td {

const std::vector<OptionSpec>& OptionTable() {
  static const std::vector<OptionSpec> table = {
      {"--help", nullptr, "show this help and exit"},
      {"--headless", nullptr, "no window and no audio: exactly 60 frames per second of game time, as fast as possible"},
      {"--frames", "N", "run N frames, then exit (headless: default 60 without --script)"},
      {"--script", "FILE", "run a scenario script headless and print its reports as JSON lines (see below)"},
      {"--data-dir", "DIR", "folder of the save file (default: $XDG_DATA_HOME/troopdash or ~/.local/share/troopdash)"},
      {"--remote-config", "URL|FILE", "where the remote settings come from (default: data/remote-config.json)"},
      {"--offline", nullptr, "behave as if the device had no network"},
      {"--seed", "N", "seed of the random source, to repeat a run exactly"},
      {"--scene", "NAME", "start the named content scene (e.g. sandbox) instead of the boot scene"},
      {"--no-ad-fill", nullptr, "the simulated ad network fills no request (no ad is ever ready)"},
      {"--levels", "FILE", "the level table to play (default: data/levels.json)"},
      {"--level", "N", "open level record N, for designers (also forces the stored troop colour)"},
      {"--autoplay", nullptr, "a bot plays the whole loop (start, steer, finish or fail, next level), headless; with --frames N it stops after N frames, else after 3 runs; with --screenshot, in the picture"},
      {"--screenshot", "FILE.png", "window mode: save a picture of the screen and exit (without a display, renders offscreen); with --script, the picture is taken while the script plays"},
      {"--at", "SECONDS", "when to take the screenshot, in seconds of 60 frames each (default 2, at most 86400)"},
      {"--check-levels", nullptr, "the bot plays every record of the level table headless, as a new player (fresh save, coins spent on upgrades, three tries a record); one JSON line a record on stdout, progress on stderr; exit 0 when every record is won, 1 otherwise"},
      {"--troop-level", "K", "with --check-levels: every record once at troop level K, without upgrades"},
      {"--careless", nullptr, "with --check-levels: the bot neither steers nor buys upgrades"},
      {"--chart", "FILE.svg", "with --check-levels: also draw troops at the finish and run length per record"},
      {"--record", "FILE", "write the session down as a replay file (window sessions always go to last.replay in the data folder too)"},
      {"--replay", "FILE", "play a replay file back headless and print the final dump; exit 1 when it ends otherwise than recorded, 2 when another version of the game or another level table made it"},
      {"--window", nullptr, "with --replay or --autoplay: play in a window, on the clock"},
  };
  return table;
}

namespace {
// A crowd this large still runs, and no designer needs more to try a record.
constexpr long kMaxCheckTroopLevel = 1000;

const OptionSpec* Lookup(std::string_view name) {
  for (const OptionSpec& spec : OptionTable())
    if (name == spec.name) return &spec;
  return nullptr;
}

template <class T>
bool ParseWhole(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end;
}

bool ParseSeconds(std::string_view text, double& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out) && out >= 0;
}

// Every option that names a file the game reads, with the most that file may hold. A level
// table or a script is a few dozen kilobytes; remote settings are held to a fetch's own limit.
struct FileOption {
  const char* name;
  std::string Options::*path;
  std::uintmax_t maxBytes;
};
const FileOption kFileOptions[] = {
    {"--levels", &Options::levels, kMaxLevelsBytes},
    {"--script", &Options::script, kMaxScriptBytes},
    {"--remote-config", &Options::remoteConfig, RemoteLimits{}.maxBytes},
    {"--replay", &Options::replay, kMaxReplayBytes},
};
}  // namespace

std::string CheckFileOption(const char* option, const std::string& path, std::uintmax_t maxBytes) {
  const std::string fault = CheckInputFile(path, maxBytes);
  return fault.empty() ? "" : "troopdash: " + std::string(option) + " '" + path + "' " + fault;
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options options;
  auto bad = [&error](std::string line) {
    error = "troopdash: " + std::move(line);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view inlineValue;
    bool hasInline = false;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
    }
    const OptionSpec* spec = Lookup(arg);
    if (!spec) return bad("unknown option '" + std::string(argv[i]) + "' (see --help)");
    std::string_view value;
    if (spec->value) {
      if (hasInline) value = inlineValue;
      else if (i + 1 < argc) value = argv[++i];
      else return bad("option " + std::string(spec->name) + " needs a value " + spec->value);
    } else if (hasInline) {
      return bad("option " + std::string(spec->name) + " takes no value");
    }
    const std::string text(value);

    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--offline") {
      options.offline = true;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--no-ad-fill") {
      options.noAdFill = true;
    } else if (arg == "--check-levels") {
      options.checkLevels = true;
    } else if (arg == "--careless") {
      options.careless = true;
    } else if (arg == "--troop-level") {
      long level = 0;
      if (!ParseWhole(value, level) || level < 1 || level > kMaxCheckTroopLevel)
        return bad("--troop-level needs a troop level from 1 to " + std::to_string(kMaxCheckTroopLevel) + ", not '" + text + "'");
      options.troopLevel = static_cast<int>(level);
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--level") {
      long level = 0;
      if (!ParseWhole(value, level) || level < 0 || level > 1000000) return bad("--level needs a level index (0 or more), not '" + text + "'");
      options.level = static_cast<int>(level);
    } else if (arg == "--frames") {
      long frames = 0;
      if (!ParseWhole(value, frames) || frames < 0) return bad("--frames needs a whole number of frames, not '" + text + "'");
      options.frames = frames;
    } else if (arg == "--seed") {
      uint64_t seed = 0;
      if (!ParseWhole(value, seed)) return bad("--seed needs a whole number, not '" + text + "'");
      options.seed = seed;
    } else if (arg == "--at") {
      double at = 0;
      if (!ParseSeconds(value, at)) return bad("--at needs a number of seconds, not '" + text + "'");
      if (at > kMaxAtSeconds) return bad("--at " + text + " is past a day of frames (at most 86400 seconds)");
      options.at = at;
    } else if (text.empty()) {
      return bad("option " + std::string(spec->name) + " needs a value " + spec->value);
    } else if (arg == "--data-dir") {
      options.dataDir = text;
    } else if (arg == "--scene") {
      options.scene = text;
    } else if (arg == "--remote-config") {
      options.remoteConfig = text;
    } else if (arg == "--script") {
      options.script = text;
    } else if (arg == "--levels") {
      options.levels = text;
    } else if (arg == "--chart") {
      if (!text.ends_with(".svg")) return bad("--chart writes an SVG file: '" + text + "' does not end in .svg");
      options.chart = text;
    } else if (arg == "--record") {
      options.record = text;
    } else if (arg == "--replay") {
      options.replay = text;
    } else if (arg == "--screenshot") {
      if (!text.ends_with(".png")) return bad("--screenshot writes a PNG file: '" + text + "' does not end in .png");
      options.screenshot = text;
    }
  }
  // Before anything reads them: a FIFO or a device would hang the read, a huge file fill memory.
  for (const FileOption& file : kFileOptions) {
    const std::string& path = options.*file.path;
    if (path.empty() || (file.path == &Options::remoteConfig && RemoteConfig::IsUrl(path))) continue;
    if (std::string line = CheckFileOption(file.name, path, file.maxBytes); !line.empty()) {
      error = std::move(line);
      return std::nullopt;
    }
  }
  if (options.at && options.screenshot.empty()) return bad("--at goes with --screenshot");
  if (!options.checkLevels && (options.troopLevel || !options.chart.empty() || options.careless))
    return bad(std::string(options.troopLevel ? "--troop-level" : options.careless ? "--careless" : "--chart") +
               " goes with --check-levels");
  if (options.checkLevels && (!options.script.empty() || options.autoplay || !options.screenshot.empty() || options.level || !options.record.empty()))
    return bad("--check-levels plays the whole table by itself: leave out --script, --autoplay, --screenshot, --level and --record");
  if (!options.screenshot.empty() && options.headless) return bad("--screenshot needs window mode, not --headless");
  if (options.window && options.headless) return bad("--window and --headless exclude each other");
  if (options.window && ((options.replay.empty() && !options.autoplay) || !options.script.empty() || !options.screenshot.empty()))
    return bad("--window goes with --replay or --autoplay (a script or a screenshot decides its own window)");
  if (!options.replay.empty()) {
    // Everything else that shapes a run comes from the file.
    const bool shaped = !options.script.empty() || options.autoplay || !options.record.empty() || !options.screenshot.empty() ||
                        !options.scene.empty() || options.seed || options.level || options.frames || options.noAdFill || options.checkLevels ||
                        options.offline || !options.remoteConfig.empty() || !options.dataDir.empty();
    if (shaped) return bad("--replay takes only --window and --levels: the rest of the run comes from the replay file");
  }
  return options;
}

std::string HelpText() {
  std::string text =
      "Usage: troopdash [OPTIONS]\n\n"
      "Troop Dash: steer a running crowd through gates, hazards and fights.\n"
      "Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) it plays headless.\n\n"
      "Options:\n";
  for (const OptionSpec& spec : OptionTable()) {
    std::string left = std::string("  ") + spec.name + (spec.value ? std::string(" ") + spec.value : "");
    if (left.size() < 26) left.resize(26, ' ');
    else left += "  ";
    text += left + spec.help + "\n";
  }
  text +=
      "\nScenario scripts (--script): one command a line, '#' starts a comment. Commands that\n"
      "report print one JSON object a line on stdout; nothing else goes to stdout. A bad line\n"
      "stops the run with one line on stderr (file:line: fault) and exit code 2. A KEY with\n"
      "blanks in it is written in double quotes (\"a b\"), as replay files write it.\n";
  text += ScriptHelp();
  return text;
}

}  // namespace td
