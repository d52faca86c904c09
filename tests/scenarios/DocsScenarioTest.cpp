// The example scenarios in docs/scenarios, run against the real binary: what each one shows
// must stay true.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"

namespace td {
namespace {

// Plays scripted scenarios through the real binary and checks the JSON it prints. A run starts the
// game headless on an empty data folder, collects its standard output and keeps the lines that
// begin with a brace, in order. The helpers below then pick out the values of one kind, so an
// index into them means the nth such command of the script. A test therefore depends on the order
// of commands in its scenario file, and mostly checks how many values came before indexing them.
std::vector<nlohmann::json> RunScenario(const std::string& name, const std::string& extra) {
  // Process id and scenario name keep test processes running side by side out of each other's
  // saves.
  const auto dir = std::filesystem::temp_directory_path() / ("troopdash-docs-" + std::to_string(::getpid()) + "-" + name);
  // A folder left by an earlier process with the same id would hand this run an old save.
  std::filesystem::remove_all(dir);
  const std::string source = TROOPDASH_SOURCE_DIR;
  const std::string command = std::string(TROOPDASH_BINARY) + " --headless --data-dir " + dir.string() + " " + extra +
                              " --script " + source + "/docs/scenarios/" + name + ".txt 2>/dev/null";
  std::vector<nlohmann::json> lines;
  // The pipe is read to its end before pclose: a game with more output than the pipe holds would
  // otherwise block on writing while this side waits for it to exit.
  FILE* pipe = popen(command.c_str(), "r");
  std::array<char, 65536> buffer;
  std::string out;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  // A failed exit is recorded without stopping, so the lines printed until then are still parsed
  // and returned.
  EXPECT_EQ(pclose(pipe), 0) << name;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);)
    if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
  std::filesystem::remove_all(dir);
  return lines;
}

// Returns what stands under the key, not the whole line. No match gives an empty list, on which
// at(0) throws, while plain indexing needs a size check first.
std::vector<nlohmann::json> Of(const std::vector<nlohmann::json>& lines, const char* kind) {
  std::vector<nlohmann::json> found;
  for (const auto& l : lines)
    if (l.contains(kind)) found.push_back(l[kind]);
  return found;
}

// False also when the object has no component of that type, so a true result proves both that it
// is there and that it is on.
bool Enabled(const nlohmann::json& inspect, const std::string& type) {
  for (const auto& c : inspect["components"])
    if (c["type"] == type) return c["enabled"].get<bool>();
  return false;
}

TEST(DocsScenarios, ThirtyAgainstTwentyLeavesTen) {
  const auto lines = RunScenario("fight", "--levels " + std::string(TROOPDASH_SOURCE_DIR) + "/docs/scenarios/fight-levels.json");
  const auto dumps = Of(lines, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["troops"], 10);
}

TEST(DocsScenarios, ThreeThousandMembersFromTheStartAllStandOnTheRoadAndRun) {
  const auto lines = RunScenario("big-crowd", "--levels " + std::string(TROOPDASH_SOURCE_DIR) + "/docs/scenarios/long-bare-levels.json");
  const auto dumps = Of(lines, "dump");
  const auto stats = Of(lines, "stats");
  ASSERT_EQ(dumps.size(), 2u);
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(dumps[0]["troops"], 3000) << "none placed off the road and lost";
  EXPECT_EQ(dumps[1]["troops"], 3000);
  // Index 2 is z, the direction of the run.
  EXPECT_GT(dumps[1]["origin"][2].get<double>(), 10.0) << "the crowd runs";
  EXPECT_EQ(stats[0]["frames"], 3);
  EXPECT_EQ(stats[1]["frames"], 192);
}

TEST(DocsScenarios, ATowerOfFifteenSinksAfterEighteenMembers) {
  // A plain tower sinks 9.3 / 15 x 0.33 a member and is gone below -3.63: after 18 of them.
  const auto lines = RunScenario("tower", "--levels " + std::string(TROOPDASH_SOURCE_DIR) + "/docs/scenarios/tower-levels.json");
  // One member sinks it 0.62 x 0.33 = 0.2046. Seventeen reach 3.478, short of 3.63; the eighteenth
  // makes 3.683, so 12 of the 30 remain.
  EXPECT_EQ(Of(lines, "dump").at(0)["troops"], 30 - 18);
}

TEST(DocsScenarios, AFailureShowsItsPanelAndStopsTime) {
  const auto lines = RunScenario("failure", "");
  const auto dumps = Of(lines, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["troops"], 0);
  // A time scale of zero is how the stopped game shows in the dump.
  EXPECT_EQ(dumps[0]["timeScale"], 0.0);
  const auto inspects = Of(lines, "inspect");
  ASSERT_EQ(inspects.size(), 2u);
  EXPECT_TRUE(Enabled(inspects[0], "Text"));
  EXPECT_TRUE(Enabled(inspects[1], "Button"));
}

TEST(DocsScenarios, TheSoundButtonStoresOffAndShowsItsCross) {
  const auto lines = RunScenario("sound-toggle", "");
  EXPECT_EQ(Of(lines, "dump").at(0)["store"]["isSound"], 0);
  EXPECT_TRUE(Enabled(Of(lines, "inspect").at(0), "Image"));
}

TEST(DocsScenarios, WithoutNetworkTheGiftBlocksTheStartUntilARetryWithNetwork) {
  const auto lines = RunScenario("gift-offline", "");
  const auto dumps = Of(lines, "dump");
  ASSERT_EQ(dumps.size(), 2u);
  // Exactly zero, not merely small: the crowd must not have moved at all.
  EXPECT_EQ(dumps[0]["origin"][2], 0.0) << "the swipe did not start the run";
  EXPECT_GT(dumps[1]["origin"][2].get<double>(), 1.0) << "after the retry it did";
  const auto inspects = Of(lines, "inspect");
  EXPECT_TRUE(inspects.at(0)["active"].get<bool>());
  EXPECT_TRUE(inspects.at(1)["active"].get<bool>()) << "a retry without network changes nothing";
}

TEST(DocsScenarios, AFreshInstallPlaysLevelOneToItsResults) {
  // The fixed seed makes the automatic run repeatable, so its result can be checked.
  const auto lines = RunScenario("fresh-install-autoplay", "--autoplay --seed 2");
  const auto stores = Of(lines, "store");
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_GT(stores[0]["TotalCoins"].get<int>(), 500);
  EXPECT_EQ(stores[1]["LevelC"], 1);
  const auto inspects = Of(lines, "inspect");
  ASSERT_EQ(inspects.size(), 3u);
  EXPECT_EQ(inspects[0]["text"].get<std::string>().front(), '+');
  // The second text must match the stored total exactly, so the coin label may not lag behind what
  // was paid.
  EXPECT_EQ(inspects[1]["text"], std::to_string(stores[0]["TotalCoins"].get<int>()));
}

TEST(DocsScenarios, ThreeRunsWithFillShowAnInterstitialAtTheThirdSession) {
  const auto lines = RunScenario("three-runs-interstitial", "--autoplay --seed 2");
  const auto dumps = Of(lines, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["ads"]["interstitialShown"], 1);
  // The session count is checked together with the ad count, so an interstitial shown after some
  // other number of sessions fails here.
  EXPECT_EQ(dumps[0]["store"]["PlayedSession"], 3);
  EXPECT_EQ(Of(lines, "ad").at(0)["kind"], "interstitial");
}

TEST(DocsScenarios, TheFinishBonusWaitsForItsVideoThenPaysTheMultiplierAndMovesOnThreeSecondsLater) {
  const auto lines = RunScenario("finish-bonus", "--autoplay --seed 2");
  const auto stores = Of(lines, "store");
  ASSERT_EQ(stores.size(), 7u);
  // The seven store lines are moments in one run: coins before, the extra on offer, two while the
  // video is open, one after it pays, then one shortly before and one after the three-second wait.
  const int before = stores[0]["TotalCoins"].get<int>(), extra = stores[1]["CurrentEarn"].get<int>();
  EXPECT_EQ(stores[2]["TotalCoins"], before) << "nothing is credited while the video is open";
  // Null means that no level has been stored yet.
  EXPECT_TRUE(stores[3]["LevelC"].is_null()) << "nor is the next level loaded";
  EXPECT_EQ(stores[4]["TotalCoins"].get<int>(), before + extra);
  EXPECT_TRUE(stores[5]["LevelC"].is_null()) << "not yet at 2.9 s";
  EXPECT_EQ(stores[6]["LevelC"], 1);
}

TEST(DocsScenarios, SixCleanFinishesOnBareTracksShowTheInterstitialsOfSessionsThreeAndSix) {
  const auto lines = RunScenario("six-finishes-interstitials",
                                 "--autoplay --seed 2 --levels " + std::string(TROOPDASH_SOURCE_DIR) + "/docs/scenarios/bare-levels.json");
  const auto dumps = Of(lines, "dump");
  ASSERT_EQ(dumps.size(), 2u);
  // The first dump is due after three runs and the second after six, so k = 1 expects 6 sessions,
  // 6 plays and 2 interstitials.
  for (int k : {0, 1}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(dumps[k]["store"]["PlayedSession"], 3 * (k + 1));
    EXPECT_EQ(dumps[k]["store"]["TotalPlayCount"], 3 * (k + 1)) << "every run a finish";
    EXPECT_EQ(dumps[k]["ads"]["interstitialShown"], k + 1);
    // At 60 frames a second, time x 60 would equal the frame count had time never stopped. Frames
    // that pass under an ad add no time, so the product falls behind.
    EXPECT_LT(dumps[k]["time"].get<double>() * 60, dumps[k]["frame"].get<double>()) << "the ad held the game";
  }
  for (const auto& answer : Of(lines, "ad")) EXPECT_EQ(answer["kind"], "interstitial");
}

TEST(DocsScenarios, ARewardedVideoHoldsTheGameUntilItIsAnswered) {
  const auto lines = RunScenario("rewarded-video", "");
  const auto dumps = Of(lines, "dump");
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[1]["frame"].get<int>() - dumps[0]["frame"].get<int>(), 150);
  // 150 frames went by and the clock did not move, so the values can be compared exactly.
  EXPECT_EQ(dumps[1]["time"], dumps[0]["time"]);
  EXPECT_FALSE(dumps[1]["store"].contains("TotalCoins")) << "the gift waits for the answer";
  // A lower bound of 920: the starting 500 and at least 420 from the gift once the video is
  // answered.
  EXPECT_GE(Of(lines, "store").at(0)["TotalCoins"].get<int>(), 500 + 420);
}

TEST(DocsScenarios, RemoteSettingsFromALoopbackServerReachTheStore) {
  // Has to outlive the run, since the game fetches from it while playing. The served names differ
  // from the stored ones, and true and false arrive in the store as 1 and 0: isBannerOn false
  // becomes IsBannerOpened 0.
  test::LoopbackServer server(200, R"({"isAdsOn": true, "isBannerOn": false, "AdsFrequancy1": 2,
                                       "AdsFrequancy2": 5, "isFailsTriggerAds": false, "ReqSesstoGoOnline": 6})");
  const auto lines = RunScenario("remote-config", "--remote-config " + server.url());
  const auto dumps = Of(lines, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  const auto& store = dumps[0]["store"];
  EXPECT_EQ(store["IsAdsOpened"], 1);
  EXPECT_EQ(store["IsBannerOpened"], 0);
  EXPECT_EQ(store["AdsFreq1"], 2);
  EXPECT_EQ(store["AdsFreq2"], 5);
  EXPECT_EQ(store["IsFailTriggerAds"], 0);
  EXPECT_EQ(store["ReqSessToOnline"], 6);
}

}  // namespace
}  // namespace td
