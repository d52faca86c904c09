// The level checker on small tables built in code: what it reports for won and lost records,
// how many tries a new player gets, and the chart.

#include "app/LevelCheck.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

#include "level/Data.h"
#include "app/LevelTableFile.h"

namespace td {
namespace {

Data::Levels Bare() {
  Data::Levels record;
  record.yolSayisi = 3;  // start piece, one plain piece, end piece
  return record;
}

// One enemy group on slot 3 that no crowd from the start screen can beat.
Data::Levels Unbeatable() {
  Data::Levels record;
  record.yolSayisi = 5;
  record.EngelNo = {Data::Enemy};
  record.enemyamounts = {300};
  return record;
}

std::vector<LevelCheckResult> Check(std::vector<Data::Levels> records, std::optional<int> troopLevel = {}) {
  auto table = std::make_shared<Data>();
  table->levels = std::move(records);
  LevelCheckSettings settings;
  settings.table = table;
  settings.troopLevel = troopLevel;
  settings.seed = 3;
  int told = 0;
  auto results = CheckLevels(settings, [&told](const LevelCheckResult& r, int total) {
    EXPECT_EQ(r.level, told++);
    EXPECT_EQ(total, 3);
  });
  EXPECT_EQ(told, static_cast<int>(results.size())) << "progress heard of every record";
  return results;
}

TEST(LevelCheck, ANewPlayerWinsBareRecordsAndIsStoppedByAnUnbeatableGroup) {
  const auto results = Check({Bare(), Unbeatable(), Bare()});
  ASSERT_EQ(results.size(), 3u);
  for (int i : {0, 2}) {
    SCOPED_TRACE(i);
    const LevelCheckResult& won = results[static_cast<size_t>(i)];
    EXPECT_EQ(won.outcome, LevelCheckResult::Outcome::Won);
    EXPECT_EQ(won.tries, 1);
    EXPECT_GT(won.troops, 0);
    EXPECT_GT(won.coins, 0) << "a finish pays";
    EXPECT_GT(won.seconds, 1);
    EXPECT_LT(won.seconds, 15);
    EXPECT_TRUE(won.failedAt.empty());
  }
  const LevelCheckResult& lost = results[1];
  EXPECT_EQ(lost.outcome, LevelCheckResult::Outcome::Failed);
  EXPECT_EQ(lost.failedAt, "Enemy");
  EXPECT_EQ(lost.tries, 3) << "a new player tries a record three times";
  EXPECT_EQ(lost.troops, 0);
  EXPECT_EQ(lost.coins, 0);
  EXPECT_EQ(results[2].level, 2) << "and then skips on to the next";

  EXPECT_EQ(nlohmann::json::parse(ResultJson(lost)),
            nlohmann::json::parse(R"({"player":"expert","level":1,"result":"failed","seconds":)" + nlohmann::json(std::round(lost.seconds * 10) / 10).dump() +
                                  R"(,"troops":0,"coins":0,"troopLevel":)" +
                                  std::to_string(lost.troopLevel) + R"(,"tries":3,"failedAt":"Enemy"})"));
  EXPECT_GT(lost.troopLevel, 1) << "the coins of record 0 went on troops";
  EXPECT_EQ(nlohmann::json::parse(ResultJson(results[0]))["failedAt"], nullptr);
  EXPECT_EQ(SummaryJson(results), R"({"summary":{"player":"expert","levels":3,"won":2,"failed":1,"unfinished":0}})");

  const std::string svg = LevelChartSvg({{"expert", results}});
  EXPECT_TRUE(svg.starts_with("<svg ")) << svg.substr(0, 80);
  EXPECT_NE(svg.find("expert, record 0: " + std::to_string(results[0].troops) + " troops"), std::string::npos);
  EXPECT_NE(svg.find("record 1: failed Enemy"), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(LevelCheck, AFixedTroopLevelPlaysEveryRecordOnceAtThatLevel) {
  const auto results = Check({Bare(), Unbeatable(), Bare()}, 4);
  ASSERT_EQ(results.size(), 3u);
  for (const LevelCheckResult& r : results) {
    SCOPED_TRACE(r.level);
    EXPECT_EQ(r.troopLevel, 4) << "no upgrades bought in between";
    EXPECT_EQ(r.tries, 1);
  }
  EXPECT_EQ(results[0].outcome, LevelCheckResult::Outcome::Won);
  EXPECT_EQ(results[1].outcome, LevelCheckResult::Outcome::Failed);
  EXPECT_EQ(results[2].outcome, LevelCheckResult::Outcome::Won);
  EXPECT_GT(results[0].troops, 1) << "troop level 4 starts with more than one member";
}

// The layout that once left members standing behind a fall gap: the careless bot's crowd
// jumps it and loses the fight after it, and the check says so instead of running out of time.
TEST(LevelCheck, ACarelessCrowdThatJumpsAFallAndLosesTheFightAfterItFails) {
  Data::Levels record;
  record.yolSayisi = 8;
  record.isFallPart = true;
  record.fallpart = 2;
  record.EngelNo = {Data::Enemy};
  record.enemyamounts = {200};
  auto table = std::make_shared<Data>();
  table->levels = {record};
  LevelCheckSettings settings;
  settings.table = table;
  settings.troopLevel = 90;
  settings.careless = true;
  settings.seed = 1;
  const auto results = CheckLevels(settings, nullptr);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, LevelCheckResult::Outcome::Failed) << ResultJson(results[0]);
  EXPECT_EQ(results[0].failedAt, "Enemy");
}

// The shipped table is played in full once, by the optimised build: the same runs under the
// sanitizers take ten times as long and cover nothing the small tables above do not.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::vector<LevelCheckResult> CheckShipped(bool careless) {
  const LevelTableLoad load = LoadLevelTable(DefaultLevelTablePath());
  EXPECT_TRUE(load) << load.error;
  if (!load) return {};
  LevelCheckSettings settings;
  settings.table = load.table;
  settings.seed = 1;
  settings.careless = careless;
  return CheckLevels(settings, nullptr);
}

// The shipped table as a new player meets it: every record won, the first ten quick, none long.
TEST(LevelCheck, ANewPlayerWinsEveryShippedRecordInTime) {
  if (kSanitized) GTEST_SKIP() << "played by the optimised build";
  const auto results = CheckShipped(false);
  ASSERT_GE(results.size(), 100u);
  for (const LevelCheckResult& r : results) {
    SCOPED_TRACE(ResultJson(r));
    EXPECT_EQ(r.outcome, LevelCheckResult::Outcome::Won);
    EXPECT_LE(r.seconds, r.level < 10 ? 45 : 75);
    EXPECT_GE(r.seconds, r.level < 10 ? 15 : 0);
  }
}

// A careless player, who neither steers nor buys upgrades, gets stuck early: past the first four
// records it wins hardly one in twenty, where the hazards happen to leave its lane alone.
TEST(LevelCheck, ACarelessPlayerLosesAlmostEveryShippedRecordFromTheFifthOn) {
  if (kSanitized) GTEST_SKIP() << "played by the optimised build";
  const auto results = CheckShipped(true);
  ASSERT_GE(results.size(), 100u);
  EXPECT_EQ(results[0].outcome, LevelCheckResult::Outcome::Won) << "the first record forgives anyone";
  std::vector<int> won;
  for (size_t i = 4; i < results.size(); ++i)
    if (results[i].outcome == LevelCheckResult::Outcome::Won) won.push_back(results[i].level);
  EXPECT_LE(won.size() * 20, results.size() - 4) << ::testing::PrintToString(won);
}

// A record plays the same whatever ran before it: nothing of the scenes before (the physics
// world, the frame the physics steps fall on, the bot's clock) reaches into its run. A
// shipped record with hazards and fights, played first and again after 33 other records.
TEST(LevelCheck, ARecordEndsAlikeAloneAndAfterALongHistory) {
  if (kSanitized) GTEST_SKIP() << "played by the optimised build";
  const LevelTableLoad load = LoadLevelTable(DefaultLevelTablePath());
  ASSERT_TRUE(load) << load.error;
  constexpr size_t kRecord = 34;
  ASSERT_GT(load.table->levels.size(), kRecord);
  auto table = std::make_shared<Data>();
  table->levels.assign(load.table->levels.begin(), load.table->levels.begin() + kRecord + 1);
  table->levels[0] = table->levels[kRecord];
  LevelCheckSettings settings;
  settings.table = table;
  settings.troopLevel = 15;
  settings.seed = 1;
  const auto results = CheckLevels(settings, nullptr);
  ASSERT_EQ(results.size(), kRecord + 1);
  LevelCheckResult alone = results.front(), after = results.back();
  alone.level = after.level;
  EXPECT_EQ(ResultJson(after), ResultJson(alone));
}


// The players: the expert weighs the pairs together, the greedy player takes what gives more
// now and walks into a division that a small crowd would not have felt; a person's reaction and
// aim come from the seed. Every line names its player.
TEST(LevelCheck, PlayersChooseAndDodgeAsTheirNamesSayAndPeoplePlayDifferentlyBySeed) {
  Data::Levels trap = Bare();
  trap.yolSayisi = 6;
  trap.EventNoL = {Data::Toplama, Data::Bölme};
  trap.ValueNoL = {30, 20};
  trap.EventNoR = {Data::Toplama, Data::Bölme};
  trap.ValueNoR = {1, 20};
  Data::Levels hazards = Bare();
  hazards.yolSayisi = 9;
  hazards.EngelNo = {Data::Hammer1, Data::RCogWheel, Data::LCogwheel, Data::DoubleCogWheel, Data::Hammer2, Data::cogWheel};
  auto table = std::make_shared<Data>();
  table->levels = {trap, hazards};
  auto play = [&table](const char* player, uint64_t seed) {
    LevelCheckSettings settings;
    settings.table = table;
    settings.troopLevel = 10;
    settings.seed = seed;
    settings.player = player;
    return CheckLevels(settings, nullptr);
  };
  const auto expert = play("expert", 1), greedy = play("greedy", 1);
  ASSERT_EQ(expert.size(), 2u);
  ASSERT_EQ(greedy.size(), 2u);
  // 10 + 1 = 11 is less than 20: the division keeps 4; 10 + 30 = 40, / 20 leaves 2.
  EXPECT_EQ(expert[0].troops, 4) << ResultJson(expert[0]);
  EXPECT_EQ(greedy[0].troops, 2) << ResultJson(greedy[0]);
  EXPECT_EQ(nlohmann::json::parse(ResultJson(greedy[1]))["player"], "greedy");
  const auto first = play("novice", 1), second = play("novice", 2);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NE(ResultJson(first[1]), ResultJson(second[1])) << "the seed draws another hand";
  EXPECT_EQ(ResultJson(play("novice", 1)[1]), ResultJson(first[1])) << "and the same seed the same";
}

}  // namespace
}  // namespace td
