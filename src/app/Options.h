#pragma once
// Command-line options of troopdash. A bad option or value gives one line on stderr and exit
// code 2.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/LevelTable.h"

namespace td {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<long> frames;        // headless: run this many frames of 1/60 s, then exit
  std::string dataDir;               // empty: the user's data folder
  std::string scene;                 // a named content scene instead of the boot scene
  std::string remoteConfig;          // URL or file; empty: data/remote-config.json
  bool offline = false;              // the network counts as unreachable
  std::optional<uint64_t> seed;      // of the random source; empty: from the system
  std::string script;                // a scenario to run (headless)
  std::string screenshot;            // window mode: write this PNG ...
  std::optional<double> at;          // ... after this many seconds of game frames (default 2)
  std::string levels;                // the level table; empty: data/levels.json
  std::optional<int> level;          // play this level record (a LevelChecker in the level scene)
  bool autoplay = false;             // headless, with the bot playing
  bool noAdFill = false;             // the simulated ad network fills no request
  bool checkLevels = false;          // the bot plays every record of the table and reports each
  std::optional<int> troopLevel;     // --check-levels: every record at this troop level
  std::string chart;                 // --check-levels: an SVG chart of the outcomes
  bool careless = false;             // --check-levels: the bot neither steers nor buys upgrades
  std::vector<std::string> players;  // --check-levels: who plays, in turn (none: the expert)
  std::string record;                // write the session down as a replay file
  std::string replay;                // play a replay file back
  bool window = false;               // --replay or --autoplay in a window
  int width = 0, height = 0;         // --size: the window's size when it opens; 0: fitted
};

// Limits of what the options accept.
inline constexpr std::uintmax_t kMaxLevelsBytes = kMaxLevelTableBytes;  // a level table
inline constexpr std::uintmax_t kMaxScriptBytes = 4u << 20;             // a scenario script
inline constexpr double kMaxAtSeconds = 86400;                          // --at: a day of frames
inline constexpr int kMaxWindowSide = 16384;                            // --size: pixels a side

// The options themselves, their values and what --help says of them are rows of the verb table
// (Verbs.h), with the lines of scenario scripts and replay files.

// Parses argv. On a bad option, writes one line to `error` and returns nothing. Files that the
// options name are checked here, before anything reads them (CheckFileOption).
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// The check every file option makes before its file is read: "" when `path` is a readable,
// regular file of at most `maxBytes`, else the one line that says what it is instead
// ("troopdash: --levels '/dev/zero' is a device, not a file").
std::string CheckFileOption(const char* option, const std::string& path, std::uintmax_t maxBytes);

std::string HelpText();
// "troopdash 0.1.0" and a newline.
std::string VersionText();

}  // namespace td
