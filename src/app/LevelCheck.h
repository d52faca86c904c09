#pragma once
// The level checker for designers: the bot plays every record of a level table headless
// through the same engine as the game, and each record's outcome is reported as a JSON line.
//
// As a new player (no fixed troop level): the records in order from a fresh store, coins
// carried over and spent by the bot, a failed record tried up to three times and then
// skipped. With a fixed troop level: every record once, from the start screen, at that troop
// level and without upgrades.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace td {

struct Data;

struct LevelCheckSettings {
  std::shared_ptr<const Data> table;
  std::optional<int> troopLevel;
  uint64_t seed = 0;
  bool careless = false;          // the bot neither steers nor buys upgrades
  std::string player = "expert";  // one of the bot's players (PlayerStyle)
};

struct LevelCheckResult {
  enum class Outcome { Won,
                       Failed,
                       Unfinished };
  int level = 0;
  Outcome outcome = Outcome::Unfinished;
  double seconds = 0;    // from the start of the run to the finish line or the last member lost
  int troops = 0;        // at the finish line
  int coins = 0;         // earned by the run
  int troopLevel = 1;    // at the run's start
  std::string failedAt;  // obstacle kind, "Enemy", "Tower", ... or "Fall"; empty when won
  int tries = 0;
  std::string player;
};

// One player's results over the table.
struct LevelCheckRun {
  std::string player;
  std::vector<LevelCheckResult> results;
};

// `progress` is told about every record once its outcome is final.
std::vector<LevelCheckResult> CheckLevels(const LevelCheckSettings& settings,
                                          const std::function<void(const LevelCheckResult&, int total)>& progress);

std::string ResultJson(const LevelCheckResult& result);
std::string SummaryJson(const std::vector<LevelCheckResult>& results);
// A picture for designers: per record, troops at the finish (or where the crowd was lost) and
// the run's length, for each player side by side.
std::string LevelChartSvg(const std::vector<LevelCheckRun>& runs);

}  // namespace td
