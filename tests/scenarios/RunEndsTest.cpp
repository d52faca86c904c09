// Whole runs of the real binary on small level tables: falls carry the crowd across, ramps throw
// it over blades, whoever leaves the road is lost and counted, a leader at the road's edge still
// passes through its gate, and the count label never lags behind a purchase.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runend/GameOver.h"

namespace td {
namespace {

struct Played {
  std::vector<nlohmann::json> lines;
  const nlohmann::json& Last(const char* kind) const {
    static const nlohmann::json none;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (it->contains(kind)) return (*it)[kind];
    ADD_FAILURE() << "no " << kind << " line";
    return none;
  }
};

// Plays `script` after a launch with `troops` starting members on a table whose every record
// is `record` (the game needs at least 40).
Played Play(const std::string& record, int troops, const std::string& script) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("troopdash-ends-" + std::to_string(::getpid()) + "-" + test->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string table = "{\"levels\": [";
  for (int i = 0; i < 40; ++i) table += (i ? ", " : "") + record;
  std::ofstream(dir / "levels.json") << table << "]}";
  std::ofstream(dir / "script.txt") << "store set TroopLevel " << troops << "\nlaunch\n"
                                    << script << "\nquit\n";
  const std::string command = std::string(TROOPDASH_BINARY) + " --headless --seed 1 --data-dir " + (dir / "data").string() +
                              " --levels " + (dir / "levels.json").string() + " --script " + (dir / "script.txt").string() +
                              " 2>" + (dir / "stderr.txt").string();
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  std::array<char, 65536> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  std::stringstream err;
  err << std::ifstream(dir / "stderr.txt").rdbuf();
  EXPECT_EQ(status, 0) << err.str();
  Played run;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) run.lines.push_back(nlohmann::json::parse(line));
  std::filesystem::remove_all(dir);
  return run;
}

// The run has reached the results panel: counted once and paid.
void ExpectFinished(const nlohmann::json& dump) {
  EXPECT_EQ(dump["store"]["TotalPlayCount"], 1);
  EXPECT_GT(dump["store"].value("TotalCoins", 500), 500) << "the finish pays";
  EXPECT_EQ(dump["timeScale"], 1.0) << "not the failure";
}

constexpr const char* kStraight = "frames 3\ndrag 0 150 10\n";

TEST(RunEnds, AStraightCrowdJumpsEveryFallAndFinishes) {
  struct Case {
    const char* name;
    std::string record;
  };
  const Case cases[] = {
      {"one fall", R"({"yolSayisi": 8, "isFallPart": true, "fallpart": 4})"},
      {"two falls", R"({"yolSayisi": 12, "isFallPart": true, "fallpart": 4, "isFallPart2": true, "fallpart2": 8})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played run = Play(c.record, 15, std::string(kStraight) + "seconds 40\ndump");
    const auto& dump = run.Last("dump");
    ExpectFinished(dump);
    EXPECT_GE(dump["troops"].get<int>(), 13);
  }
}

// Gates a table may hold at the edges of the arithmetic: a division by more than the crowd
// keeps its four newest members, and a gate of 0 or less does nothing.
TEST(RunEnds, ADivisionPastTheCrowdAndAGateOfNothingPlayAsTheGateRulesSay) {
  struct Case {
    const char* operation;
    int operand, troops, expected;
  };
  const Case cases[] = {{"Bölme", 20, 10, 4}, {"Bölme", 20, 30, 2}, {"Toplama", 0, 10, 10}, {"Bölme", -3, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.operand) + " on " + std::to_string(c.troops));
    // Both gates of the pair alike, so the lane the crowd runs in does not matter.
    const std::string op = "[\"" + std::string(c.operation) + "\"]", v = "[" + std::to_string(c.operand) + "]";
    const std::string record = R"({"yolSayisi": 5, "EventNoL": )" + op + R"(, "ValueNoL": )" + v + R"(, "EventNoR": )" + op +
                               R"(, "ValueNoR": )" + v + "}";
    const Played run = Play(record, c.troops, std::string(kStraight) + "seconds 40\ndump");
    const auto& dump = run.Last("dump");
    ExpectFinished(dump);
    EXPECT_EQ(dump["troops"], c.expected);
  }
}

// Members thrown by the jump ramp as the crowd drops must cross with it or be lost in the gap:
// one left standing behind the gap would keep a crowd that a later fight empties from failing.
TEST(RunEnds, ACrowdThatJumpsAFallAndThenLosesAFightFails) {
  const Played run = Play(R"({"yolSayisi": 8, "isFallPart": true, "fallpart": 2, "EngelNo": ["Enemy"], "enemyamounts": [200]})", 90,
                          std::string(kStraight) + "seconds 40\ndump");
  const auto& dump = run.Last("dump");
  EXPECT_EQ(dump["troops"], 0);
  EXPECT_EQ(dump["timeScale"], 0.0) << "the failure panel stops the game";
  EXPECT_EQ(dump["store"]["TotalPlayCount"], 1);
}

TEST(RunEnds, MembersSteeredOffTheRoadMidJumpAreLostAndCountedAndTheRunStillFinishes) {
  const Played run = Play(R"({"yolSayisi": 8, "isFallPart": true, "fallpart": 4})", 15,
                          std::string(kStraight) + "seconds 14.4\ndrag 500 0 15\nseconds 25\ndump\ninspect /PlayerOrigin/count");
  const auto& dump = run.Last("dump");
  ExpectFinished(dump);
  const int troops = dump["troops"].get<int>();
  EXPECT_GT(troops, 0);
  EXPECT_LT(troops, 15) << "the members that flew off the road's side were lost";
  EXPECT_EQ(run.Last("inspect")["text"], std::to_string(troops));
  int losses = 0;
  for (int ms : dump["vibrations"]) losses += ms == 10;
  EXPECT_GE(losses, 15 - troops) << "every loss was felt";
}

TEST(RunEnds, ARampThrowsAStraightCrowdOverTheBlades) {
  for (const char* ramp : {"Ramp3blade", "Ramp3blade2"}) {
    SCOPED_TRACE(ramp);
    const Played run = Play(std::string(R"({"yolSayisi": 6, "EngelNo": [")") + ramp + "\"]}", 30,
                            std::string(kStraight) + "seconds 25\ndump");
    const auto& dump = run.Last("dump");
    ExpectFinished(dump);
    EXPECT_GE(dump["troops"].get<int>(), 21);
  }
}

TEST(RunEnds, ALeaderDraggedAgainstTheRoadEdgeStillPassesThroughTheGateOnItsSide) {
  for (int drag : {600, -600}) {
    SCOPED_TRACE(drag);
    const Played run = Play(R"({"yolSayisi": 8, "EventNoL": ["Çarpma"], "ValueNoL": [3], "EventNoR": ["Çarpma"], "ValueNoR": [3]})",
                            10, "tap /Canvas/Start/TapToGo\nframes 2\ndrag " + std::to_string(drag) + " 0 30\nseconds 5.5\ndump");
    EXPECT_EQ(run.Last("dump")["troops"], 30);
  }
}

TEST(RunEnds, TheCountLabelShowsATroopPurchaseInTheNextFrame) {
  const Played run = Play(R"({"yolSayisi": 6})", 3,
                          "frames 3\ntap /Canvas/Start/StartTroop\nframes 1\ninspect /PlayerOrigin/count\ndump");
  EXPECT_EQ(run.Last("dump")["troops"], 4);
  EXPECT_EQ(run.Last("inspect")["text"], "4");
}


// The bonus zones lie where the throws of the crowds a player reaches come down: every crowd
// lands in one, and a bigger crowd never in a lower one. What a finish pays tells the factor
// (the highest income level keeps the factors apart in the award from a few members on; one
// member earns the least award whatever the factor, so for it the finish itself tells).
TEST(RunEnds, EveryCrowdSizeLandsInABonusZoneAndABiggerCrowdNeverInALowerOne) {
  constexpr int kIncome = 15;
  int lastFactor = 1;
  for (int troops : {1, 20, 50, 100, 250, 500, 1000}) {
    SCOPED_TRACE(troops);
    const Played run = Play(R"({"yolSayisi": 3})", troops,
                            "store set IncomeLevel " + std::to_string(kIncome) + "\n" + kStraight + "seconds 70\ndump");
    const auto& dump = run.Last("dump");
    ExpectFinished(dump);
    ASSERT_EQ(dump["troops"], troops);
    const int earned = dump["store"]["TotalCoins"].get<int>() - 500;
    if (troops == 1) continue;
    int factor = 0;
    for (int bonus = 1; bonus <= 10 && !factor; ++bonus)
      if (GameOver::CoinAward(troops, kIncome, bonus) == earned) factor = bonus;
    EXPECT_GE(factor, lastFactor) << "earned " << earned;
    EXPECT_EQ(factor == 10, troops >= 250) << "x10 from 250 members on";
    lastFactor = factor;
  }
}

}  // namespace
}  // namespace td
