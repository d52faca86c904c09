#pragma once
// Command-line options of troopdash. A bad option or value gives one line on stderr and exit
// code 2.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace td {

struct Options {
  bool help = false;
  bool headless = false;
  std::optional<long> frames;   // headless: run this many frames of 1/60 s, then exit
  std::string dataDir;          // empty: the user's data folder
  std::string scene;            // a named content scene instead of the boot scene
  std::string remoteConfig;     // URL or file; empty: data/remote-config.json
  bool offline = false;         // the network counts as unreachable
  std::optional<uint64_t> seed; // of the random source; empty: from the system
  std::string script;           // a scenario to run (headless)
  std::string screenshot;       // window mode: write this PNG ...
  std::optional<double> at;     // ... after this many seconds of game frames (default 2)
  std::string levels;           // the level table; empty: data/levels.json
  std::optional<int> level;     // play this level record (a LevelChecker in the level scene)
  bool autoplay = false;        // headless, with the bot playing
  bool noAdFill = false;        // the simulated ad network fills no request
  bool checkLevels = false;     // the bot plays every record of the table and reports each
  std::optional<int> troopLevel;  // --check-levels: every record at this troop level
  std::string chart;            // --check-levels: an SVG chart of the outcomes
  bool careless = false;        // --check-levels: the bot neither steers nor buys upgrades
};

struct OptionSpec {
  const char* name;
  const char* value;  // nullptr: a flag
  const char* help;
};

// Every option troopdash understands, in the order --help lists them.
const std::vector<OptionSpec>& OptionTable();

// Parses argv. On a bad option, writes one line to `error` and returns nothing.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

std::string HelpText();

}  // namespace td
