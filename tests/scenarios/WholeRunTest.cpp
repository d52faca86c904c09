// Whole runs of the real binary: options, headless frames and scenario scripts.

#include "support/WholeRun.h"

#include <algorithm>

namespace td {
namespace {

using test::RunResult;
using test::WholeRun;

// Counts newlines, so a last line without one isn't counted and empty text gives 0.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Exit code 2 with a single line on stderr and nothing on stdout is how the binary refuses bad
// input; the tests of bad scripts, tables and levels below expect the same.
TEST_F(WholeRun, AnUnknownOptionExitsWithTwoAndOneLine) {
  const RunResult r = Run("--bogus");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("--bogus"), std::string::npos);
  EXPECT_TRUE(r.out.empty());
}

TEST_F(WholeRun, HeadlessFramesRunAndExitCleanly) {
  const RunResult r = Run("--headless --frames 60 " + DataDir());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  // DataDir() points the game at this folder, and a headless run opens its store there too.
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "save.db"));
}

// Both runs share one data folder, so the second can only know the 120 coins from the save the
// first one left behind.
TEST_F(WholeRun, AScenarioPrintsOneJsonObjectALineAndTheStoreOutlivesTheRun) {
  const std::string first = Write("first.txt",
                                  "# first launch\n"
                                  "store set TotalCoins 120\n"
                                  "launch\n"
                                  "seconds 1\n"
                                  "dump\n"
                                  "inspect /MainCamera\n"
                                  "quit\n");
  const RunResult r = Run("--headless --script " + first + " " + DataDir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> reports;
  // Each line is parsed by itself; an object spread over two lines would throw here and fail the
  // test.
  for (std::string line; std::getline(lines, line);) reports.push_back(nlohmann::json::parse(line));
  // Only dump and inspect report; the other lines of the script print nothing.
  ASSERT_EQ(reports.size(), 2u) << r.out;
  EXPECT_EQ(reports[0]["dump"]["scene"], 1) << "the boot scene loaded the level scene";
  // One second is 60 frames, and launch adds none of its own.
  EXPECT_EQ(reports[0]["dump"]["frame"], 60);
  EXPECT_EQ(reports[0]["dump"]["store"]["TotalCoins"], 120);
  EXPECT_EQ(reports[1]["inspect"]["found"], true);

  const std::string second = Write("second.txt", "store get TotalCoins\nlaunch\nquit\n");
  const RunResult again = Run("--headless --script " + second + " " + DataDir());
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // The whole output is compared, so launch and quit must stay silent here as well.
  EXPECT_EQ(again.out, "{\"store\":{\"TotalCoins\":120}}\n");
}

// The bad line is the third, after a launch and two frames, and the message must give the script's
// path, that line counted from 1, and the rejected word in quotes.
TEST_F(WholeRun, ABadScenarioLineStopsTheRunNamingFileAndLine) {
  const std::string script = Write("bad.txt", "launch\nframes 2\nstore set Coins many\ndump\n");
  const RunResult r = Run("--headless --script " + script + " " + DataDir());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.out.empty()) << "nothing ran";
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(script + ":3:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'many'"), std::string::npos) << r.err;
}

TEST_F(WholeRun, TheStoredLevelPicksTheTrackThatIsBuilt) {
  // The inspect is the script's only report, so the whole output parses as one object. The data
  // folder is shared between calls, which is harmless because each script sets Level before it
  // launches.
  auto roadChildren = [this](int level) {
    const std::string script = Write("level.txt", "store set Level " + std::to_string(level) +
                                                      "\nlaunch\nframes 3\ninspect /RoadOrigi\nquit\n");
    const RunResult r = Run("--script " + script + " " + DataDir());
    // A fatal ASSERT can't be used in a lambda that returns a value; after a failed run with no
    // output the parse below throws instead.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out)["inspect"]["children"].get<int>();
  };
  const int first = roadChildren(0);
  const int fifth = roadChildren(5);
  EXPECT_GT(first, 4);
  EXPECT_GT(fifth, first) << "level 5 is longer than the first level";
}

// The table has to be read before the store is opened: a refused table leaves no save.db, which a
// normal run creates in this same folder.
TEST_F(WholeRun, ABrokenLevelTableStopsTheGameWithOneLine) {
  const std::string table = Write("broken.json", R"({"levels": [{"yolSayisi": 12, "EventNoL": ["Toplamaa"]}]})");
  const RunResult r = Run("--headless --frames 10 --levels " + table + " " + DataDir());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("broken.json"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "save.db")) << "nothing started";
}

// Records count from 0, so with 100 of them 100 is the first number refused and 99 the last one
// that plays. Both sides of the edge are tried.
TEST_F(WholeRun, ALevelPastTheTableIsRefusedLikeABadOption) {
  const RunResult past = Run("--headless --frames 10 --level 100 " + DataDir());
  EXPECT_EQ(past.exitCode, 2);
  EXPECT_EQ(Lines(past.err), 1) << past.err;
  EXPECT_NE(past.err.find("--level 100 is past the last record"), std::string::npos) << past.err;
  EXPECT_NE(past.err.find("(it has 100, 0 to 99)"), std::string::npos) << past.err;
  EXPECT_EQ(Run("--headless --frames 10 --level 99 " + DataDir()).exitCode, 0);
}

// No frame count is given: autoplay has to end the process by itself. The second run reads the
// same data folder and asks only for at least one level, since the bot may get further.
TEST_F(WholeRun, AutoplayPlaysRunsToTheirEndAndOnToTheNextLevel) {
  const RunResult r = Run("--autoplay --seed 4 " + DataDir());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("level 1 started"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("level 2 started"), std::string::npos) << r.out;
  const std::string dump = Write("dump.txt", "launch\nstore get LevelC\nquit\n");
  const RunResult after = Run("--script " + dump + " " + DataDir());
  EXPECT_GE(nlohmann::json::parse(after.out)["store"]["LevelC"].get<int>(), 1) << "the progress was saved";
}

TEST_F(WholeRun, TheSeedMakesTheGiftRepeatable) {
  const std::string script = Write("gift.txt",
                                   "launch\nseconds 1\ntap /Canvas/Start/GiftOffer\ntap /Canvas/GiftPrep/card/watch\n"
                                   "frames 2\nad earn\nframes 2\nstore get TotalCoins\nquit\n");
  // Each run gets a data folder of its own. In a shared one the second gift would be added to the
  // first run's total, and the two could not be compared.
  auto coinsAfterGift = [&](int run) {
    const RunResult r = Run("--seed 7 --script " + script + " --data-dir " + (dir / ("run" + std::to_string(run))).string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    // Stays -1 when no store report is printed, which then fails the range check below.
    int coins = -1;
    for (std::string line; std::getline(lines, line);) {
      const auto json = nlohmann::json::parse(line);
      // The taps and the ad line may report too, so only the store object is read.
      if (json.contains("store")) coins = json["store"]["TotalCoins"].get<int>();
    }
    return coins;
  };
  const int first = coinsAfterGift(1);
  EXPECT_GE(first, 500 + 420);
  EXPECT_LE(first, 500 + 779);
  EXPECT_EQ(coinsAfterGift(2), first);
}

// A table of 40 bare records (start, one plain piece, end), with `lost` records replaced by one
// whose enemy group no crowd from the start screen can beat.
std::string CheckTable(std::initializer_list<int> lost) {
  std::string text = "{\"levels\": [\n";
  for (int i = 0; i < 40; ++i) {
    const bool unbeatable = std::find(lost.begin(), lost.end(), i) != lost.end();
    text += unbeatable ? R"({"yolSayisi": 5, "EngelNo": ["Enemy"], "enemyamounts": [300]})" : R"({"yolSayisi": 3})";
    // JSON allows no comma after the last element, so record 39 ends without one.
    text += i < 39 ? ",\n" : "\n";
  }
  return text + "]}\n";
}

TEST_F(WholeRun, CheckLevelsReportsEveryRecordAndExitsByWhetherAllWereWon) {
  const RunResult won = Run("--check-levels --troop-level 2 --levels " + Write("bare.json", CheckTable({})) + " --chart " + (dir / "c.svg").string());
  EXPECT_EQ(won.exitCode, 0) << won.err;
  const auto lines = test::Reports(won.out);
  // One line for each of the 40 records, in table order, and the summary as the 41st.
  ASSERT_EQ(lines.size(), 41u) << won.out;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(lines[static_cast<size_t>(i)]["level"], i);
    EXPECT_EQ(lines[static_cast<size_t>(i)]["result"], "won");
    EXPECT_EQ(lines[static_cast<size_t>(i)]["troopLevel"], 2);
  }
  // Compared as parsed JSON, so key order and spacing don't matter, but an extra or missing member
  // fails.
  EXPECT_EQ(lines[40], nlohmann::json::parse(R"({"summary":{"player":"expert","levels":40,"won":40,"failed":0,"unfinished":0}})"));
  EXPECT_NE(won.err.find("40/40"), std::string::npos) << "progress goes to stderr: " << won.err;
  std::ifstream chart(dir / "c.svg");
  std::stringstream svg;
  svg << chart.rdbuf();
  EXPECT_TRUE(svg.str().starts_with("<svg ")) << "the chart was written";

  // Record 7 alone can't be won. That turns the exit code to 1, which tells a lost level apart
  // from the 2 of refused input, while all 41 lines are still printed.
  const RunResult lost = Run("--check-levels --troop-level 1 --levels " + Write("lost.json", CheckTable({7})));
  EXPECT_EQ(lost.exitCode, 1) << lost.err;
  const auto lostLines = test::Reports(lost.out);
  ASSERT_EQ(lostLines.size(), 41u) << lost.out;
  EXPECT_EQ(lostLines[7]["result"], "failed");
  EXPECT_EQ(lostLines[7]["failedAt"], "Enemy");
  EXPECT_EQ(lostLines[8]["result"], "won") << "the check goes on past a lost record";
  EXPECT_EQ(lostLines[40]["summary"]["failed"], 1);
}

// Both refusals come before any record is played, so stdout stays empty. A table of one record is
// too short for the check.
TEST_F(WholeRun, CheckLevelsRefusesABadTableOrChartWithTwo) {
  const RunResult shortTable = Run("--check-levels --levels " + Write("short.json", R"({"levels": [{"yolSayisi": 3}]})"));
  EXPECT_EQ(shortTable.exitCode, 2);
  EXPECT_TRUE(shortTable.out.empty());
  EXPECT_EQ(Lines(shortTable.err), 1) << shortTable.err;
  // The folders no/such are never created, so the chart can't be opened for writing. The path has
  // to be tried first, or a long check would end without its chart.
  const RunResult chart = Run("--check-levels --chart " + (dir / "no" / "such" / "c.svg").string());
  EXPECT_EQ(chart.exitCode, 2);
  EXPECT_TRUE(chart.out.empty()) << "nothing was played";
  EXPECT_EQ(Lines(chart.err), 1) << chart.err;
}

}  // namespace
}  // namespace td
