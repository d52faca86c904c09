/*
 * Turns the command line into an Options value, or into one error line, and builds the version and
 * help texts. ParseOptions looks each argument up in the verb table shared with the scripts, has
 * its value read by ReadVerbArg and stores it through Apply. Once all arguments are in, it checks
 * the named files and then which options may go together, so the order of options on the command
 * line does not matter to those rules. The help lists its options from the same table.
 */
#include "app/Options.h"

#include <cstdio>

#include "app/Autoplay.h"
#include "app/ReplayFile.h"
#include "app/Verbs.h"
#include "engine/files/InputFile.h"
#include "engine/remote/RemoteConfig.h"

namespace td {

namespace {
// Every option that names a file the game reads, with the most that file may hold. A level
// table or a script is a few dozen kilobytes; remote settings are held to a fetch's own limit.
struct FileOption {
  const char* name;
  std::string Options::*path;
  std::uintmax_t maxBytes;
};
// Pointers to members let one loop in ParseOptions check each path against its own limit.
const FileOption kFileOptions[] = {
    {"--levels", &Options::levels, kMaxLevelsBytes},
    {"--script", &Options::script, kMaxScriptBytes},
    {"--remote-config", &Options::remoteConfig, RemoteLimits{}.maxBytes},
    {"--replay", &Options::replay, kMaxReplayBytes},
};
}  // namespace

// Empty when the file can be used. Otherwise the line already carries the program's name, so
// ParseOptions stores it as it is; passing it through `bad` would put the name there twice.
std::string CheckFileOption(const char* option, const std::string& path, std::uintmax_t maxBytes) {
  const std::string fault = CheckInputFile(path, maxBytes);
  return fault.empty() ? "" : "troopdash: " + std::string(option) + " '" + path + "' " + fault;
}

namespace {

// The word an option's usage names its value by ("N" in "--frames N").
std::string ValueName(const VerbSpec& spec) {
  // Takes what follows the first blank. Without a blank, npos + 1 wraps to 0 and the whole usage
  // comes back.
  const std::string_view usage = spec.usage;
  return std::string(usage.substr(usage.find(' ') + 1));
}

// Sets what one option says; a fault for a value the option cannot take.
std::string Apply(const VerbSpec& spec, const VerbValue& v, Options& options) {
  const std::string& text = v.text;
  // The flags ignore the value. Network and AdFill switch something off, so they set the negative
  // fields offline and noAdFill.
  switch (spec.verb) {
    case Verb::Help: options.help = true; break;
    case Verb::ShowVersion: options.version = true; break;
    case Verb::Headless: options.headless = true; break;
    case Verb::Network: options.offline = true; break;
    case Verb::Autoplay: options.autoplay = true; break;
    case Verb::AdFill: options.noAdFill = true; break;
    case Verb::CheckLevels: options.checkLevels = true; break;
    case Verb::Careless: options.careless = true; break;
    case Verb::InWindow: options.window = true; break;
    case Verb::TroopLevel: options.troopLevel = static_cast<int>(v.integer); break;
    case Verb::Level: options.level = static_cast<int>(v.integer); break;
    case Verb::RunFrames: options.frames = static_cast<long>(v.integer); break;
    case Verb::Seed: options.seed = v.bits; break;
    case Verb::At:
      // The limit itself is still accepted.
      if (v.number > kMaxAtSeconds) return "--at " + text + " is past a day of frames (at most 86400 seconds)";
      options.at = v.number;
      break;
    case Verb::DataDir: options.dataDir = text; break;
    case Verb::Scene: options.scene = text; break;
    case Verb::RemoteSource: options.remoteConfig = text; break;
    case Verb::Script: options.script = text; break;
    case Verb::Levels: options.levels = text; break;
    case Verb::Player:
      // A later --player replaces an earlier one instead of adding to it.
      options.players.clear();
      // For "expert,novice" the first comma is at 6, so "expert" is taken and `from` becomes 7; no
      // further comma is found, so the name runs to the end at 13, and `from` at 14 ends the loop.
      // The `<=` lets a trailing comma yield an empty name, which is looked up like any other.
      for (size_t from = 0; from <= text.size();) {
        const size_t comma = std::min(text.find(',', from), text.size());
        const std::string name = text.substr(from, comma - from);
        // Only asks whether the name is known; the style is thrown away, so the seed of 0 has no
        // effect.
        if (!PlayerStyle(name, 0)) return "--player '" + name + "' is none of expert, average, novice, greedy";
        options.players.push_back(name);
        from = comma + 1;
      }
      break;
    case Verb::Chart:
      // The ending is compared with its case, so ".SVG" is refused.
      if (!text.ends_with(".svg")) return "--chart writes an SVG file: '" + text + "' does not end in .svg";
      options.chart = text;
      break;
    case Verb::Record: options.record = text; break;
    case Verb::Replay: options.replay = text; break;
    case Verb::Screenshot:
      if (!text.ends_with(".png")) return "--screenshot writes a PNG file: '" + text + "' does not end in .png";
      options.screenshot = text;
      break;
    case Verb::OpenSize: {
      int width = 0, height = 0;
      char x = 0, rest = 0;
      // Exactly three conversions must succeed. The fourth catches anything left over: "1280x720"
      // gives 3, "1280x720p" gives 4 and "1280" gives 1, so the last two are refused.
      if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' || width < 1 || height < 1 ||
          width > kMaxWindowSide || height > kMaxWindowSide)
        return "--size needs WIDTHxHEIGHT in pixels, 1 to 16384 each (e.g. 1280x720), not '" + text + "'";
      options.width = width, options.height = height;
      break;
    }
    // Reached by a verb the table offers as an option but that has no case above.
    default: return "option " + std::string(spec.words) + " is not one this game takes";
  }
  return "";
}

}  // namespace

// On a fault returns nothing and puts one line in `error`; the first fault found is the one
// reported.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options options;
  auto bad = [&error](std::string line) {
    error = "troopdash: " + std::move(line);
    return std::nullopt;
  };
  VerbValue value;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view inlineValue;
    bool hasInline = false;
    // Splits at the first '=' only, so "--levels=a=b" gives the value "a=b". Arguments without the
    // two dashes are left whole.
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
    }
    if (arg == "-h") arg = "--help";
    const VerbSpec* spec = FindVerb(Dialect::Option, arg);
    if (!spec) return bad("unknown option '" + std::string(argv[i]) + "' (see --help)");
    // Reset for each option, so no field from the option before reaches Apply.
    value = VerbValue{};
    if (!spec->args.empty()) {
      std::string_view word;
      if (hasInline)
        word = inlineValue;
      else if (i + 1 < argc)
        word = argv[++i];
      else
        return bad("option " + std::string(spec->words) + " needs a value " + ValueName(*spec));
      const VerbArg& kind = spec->args.front();
      if (!ReadVerbArg(kind, word, value)) {
        if (kind.kind == ArgKind::Path) return bad("option " + std::string(spec->words) + " needs a value " + ValueName(*spec));
        return bad(std::string(spec->words) + " needs " + kind.what + ", not '" + std::string(word) + "'");
      }
      // Set after the typed reading, because Apply takes paths, names and sizes from the text as
      // it was given.
      value.text.assign(word);
    } else if (hasInline) {
      return bad("option " + std::string(spec->words) + " takes no value");
    }
    if (std::string fault = Apply(*spec, value, options); !fault.empty()) return bad(std::move(fault));
  }
  // Before anything reads them: a FIFO or a device would hang the read, a huge file fill memory.
  for (const FileOption& file : kFileOptions) {
    const std::string& path = options.*file.path;
    // Remote settings may come from a URL, which is no file to check here.
    if (path.empty() || (file.path == &Options::remoteConfig && RemoteConfig::IsUrl(path))) continue;
    if (std::string line = CheckFileOption(file.name, path, file.maxBytes); !line.empty()) {
      error = std::move(line);
      return std::nullopt;
    }
  }
  if (options.at && options.screenshot.empty()) return bad("--at goes with --screenshot");
  // Names just one offending option when several were given, in the order --troop-level,
  // --careless, --player, --chart.
  if (!options.checkLevels && (options.troopLevel || !options.chart.empty() || options.careless || !options.players.empty()))
    return bad(std::string(options.troopLevel ? "--troop-level" : options.careless       ? "--careless"
                                                              : !options.players.empty() ? "--player"
                                                                                         : "--chart") +
               " goes with --check-levels");
  if (options.checkLevels && (!options.script.empty() || options.autoplay || !options.screenshot.empty() || options.level || !options.record.empty()))
    return bad("--check-levels plays the whole table by itself: leave out --script, --autoplay, --screenshot, --level and --record");
  if (!options.screenshot.empty() && options.headless) return bad("--screenshot needs window mode, not --headless");
  if (options.window && options.headless) return bad("--window and --headless exclude each other");
  // A window needs something that drives the run: a replay, the bot or a script.
  if (options.window && ((options.replay.empty() && !options.autoplay && options.script.empty()) || !options.screenshot.empty()))
    return bad("--window goes with --replay, --autoplay or --script (a screenshot decides its own window)");
  if (!options.replay.empty()) {
    // Everything else that shapes a run comes from the file.
    const bool shaped = !options.script.empty() || options.autoplay || !options.record.empty() || !options.screenshot.empty() ||
                        !options.scene.empty() || options.seed || options.level || options.frames || options.noAdFill || options.checkLevels ||
                        options.offline || !options.remoteConfig.empty() || !options.dataDir.empty();
    if (shaped) return bad("--replay takes only --window and --levels: the rest of the run comes from the replay file");
  }
  return options;
}

namespace {

constexpr size_t kHelpColumns = 100;
constexpr size_t kHelpIndent = 26;

// `words` after `left` (padded to the help's second column), wrapped at the help's width with
// the following lines under the second column.
std::string Wrapped(std::string left, std::string_view words) {
  // Text of 26 characters or more gets a line of its own, so at least one blank always parts it
  // from the help beside it.
  if (left.size() < kHelpIndent)
    left.resize(kHelpIndent, ' ');
  else
    left += "\n" + std::string(kHelpIndent, ' ');
  std::string text;
  std::string line = left;
  size_t lineStart = line.size();
  while (!words.empty()) {
    const size_t space = words.find(' ');
    const std::string_view word = words.substr(0, space);
    words = space == std::string_view::npos ? std::string_view{} : words.substr(space + 1);
    // The 1 stands for the blank before the word: a line of 95 characters still takes a word of
    // four letters, making 100, while one of five goes to the next line. The first word of a line
    // is placed whatever its length, so a very long word cannot keep the loop from moving on.
    if (line.size() > lineStart && line.size() + 1 + word.size() > kHelpColumns) {
      text += line + "\n";
      line = std::string(kHelpIndent, ' ');
      lineStart = line.size();
    }
    if (line.size() > lineStart) line += ' ';
    line += word;
  }
  return text + line + "\n";
}

}  // namespace

std::string VersionText() { return std::string("troopdash ") + TROOPDASH_VERSION + "\n"; }

std::string HelpText() {
  std::string text =
      "Usage: troopdash [OPTIONS]\n\n"
      "Troop Dash: steer a running crowd through gates, hazards and fights.\n"
      "Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) it plays headless.\n\n"
      "Options:\n";
  for (const VerbSpec& spec : VerbTable()) {
    // `dialects` is a set of bits, so a verb may belong to several dialects; those without the
    // option bit are left out here.
    if (!(spec.dialects & static_cast<uint8_t>(Dialect::Option))) continue;
    text += Wrapped(std::string("  ") + spec.usage, spec.help);
  }
  text +=
      "\nControls:\n"
      "  drag, Left/Right, A/D      steer the crowd (a controller's left stick or d-pad too)\n"
      "  Space, Enter               press PLAY, NEXT or the panel's main button (a controller's A)\n"
      "  Esc                        in a run: pause, and again to resume; on the start screen: quit\n"
      "                             (a controller's Start pauses and resumes)\n"
      "  F11, Alt+Enter             fullscreen on or off\n"
      "A run also pauses when the window loses the focus or is minimised. Progress is saved after\n"
      "every frame.\n";
  text +=
      "\nScenario scripts (--script): one command a line, '#' starts a comment. Commands that\n"
      "report print one JSON object a line on stdout; nothing else goes to stdout. A bad line\n"
      "stops the run with one line on stderr (file:line: fault) and exit code 2. A KEY with\n"
      "blanks in it is written in double quotes (\"a b\"), as replay files write it.\n";
  // The script commands describe themselves, so only the introduction above is written by hand.
  text += ScriptHelp();
  return text;
}

}  // namespace td
