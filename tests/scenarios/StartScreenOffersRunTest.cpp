// Whole runs of the start screen's offers and the level buttons: the gift and the colour wheel
// behind their videos, no run under a panel, the game held still under a video, a double press
// on NEXT, and the offers without a network.

#include "support/WholeRun.h"

namespace td {
namespace {

using nlohmann::json;
using test::Of;
using test::Reports;
using test::RunResult;
using test::WholeRun;

// Each test plays one script against the real binary. The fixed seed keeps random results the same
// from run to run, and the reports come back in script order, so a test picks them out by kind and
// index.
struct Offers : WholeRun {
  std::vector<json> Play(const std::string& script, const std::string& options = "") {
    const RunResult r = Run("--seed 3 " + options + " --script " + Write("script.txt", script) + " " + DataDir());
    // This doesn't stop the test: the reports printed before a bad exit are still returned, and
    // the caller's own size checks catch the gap.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Reports(r.out);
  }
};

TEST_F(Offers, TheGiftOfferClosesWithItsVideoAndNoRunStartsUnderAPanelOrAVideo) {
  const auto reports = Play(
      "launch\nseconds 1\n"
      "tap /Canvas/Start/GiftOffer\n"
      "drag 0 200 10\ntap /Canvas/Start/TapToGo\ndump\n"                   // 0: under the offer panel
      "tap /Canvas/GiftPrep/card/watch\ninspect /Canvas/GiftPrep\ndump\n"  // 1: the video is up
      "drag 0 200 10\nseconds 10\ndump\n"                                  // 2: ten seconds under it
      "ad earn\nframes 2\ninspect /Canvas/GiftPanel\n"
      "drag 0 200 10\ndump\n"  // 3: under the gift panel
      "tap /Canvas/GiftPanel/card/ok\n"
      "inspect /Canvas/GiftPrep\ninspect /Canvas/GiftPanel\ninspect /Canvas/Start/Coins/Amount\n"
      "store get TotalCoins\n"
      "drag 0 200 10\nframes 30\ndump\nquit\n");
  const auto dumps = Of(reports, "dump"), inspects = Of(reports, "inspect"), taps = Of(reports, "tap");
  ASSERT_EQ(dumps.size(), 5u);
  // In script order these are GiftPrep under the video, GiftPanel after the reward, then GiftPrep,
  // GiftPanel and the coin label once OK was pressed.
  ASSERT_EQ(inspects.size(), 5u);
  EXPECT_FALSE(taps.at(1)["pressed"].get<bool>()) << "PLAY is hidden under the offer panel";
  // A swipe comes before dumps 0, 2 and 3, so a z still at exactly 0 means that each of those
  // swipes was swallowed.
  for (int k : {0, 1, 2, 3}) EXPECT_EQ(dumps[k]["origin"][2], 0.0) << "no run started by dump " << k;
  EXPECT_FALSE(inspects[0]["active"].get<bool>()) << "the offer panel closed when its video started";

  EXPECT_EQ(dumps[1]["ads"]["rewardedShown"], 1);
  // Ten seconds at 60 frames are 600, and the ten-step drag before them takes the other 12.
  EXPECT_EQ(dumps[2]["frame"].get<int>() - dumps[1]["frame"].get<int>(), 612) << "the script's frames go on";
  EXPECT_EQ(dumps[2]["time"], dumps[1]["time"]) << "the game's time stood still";
  // The starting 500 is only a default and isn't stored, so the key stays absent until something
  // pays coins.
  EXPECT_FALSE(dumps[2]["store"].contains("TotalCoins")) << "no reward before the video ends";

  EXPECT_TRUE(inspects[1]["active"].get<bool>()) << "the gift panel shows the reward";
  const int total = Of(reports, "store").at(0)["TotalCoins"].get<int>();
  // The first payment is added to the default 500, so a gift of 420 to 779 leaves 920 to 1279.
  EXPECT_GE(total, 500 + 420);
  EXPECT_LE(total, 500 + 779);
  EXPECT_FALSE(inspects[2]["active"].get<bool>());
  EXPECT_FALSE(inspects[3]["active"].get<bool>()) << "OK closes the gift panel";
  EXPECT_EQ(inspects[4]["text"], std::to_string(total)) << "the start screen shows the stored total";
  EXPECT_GT(dumps[4]["origin"][2].get<double>(), 1.0) << "with the panels gone a swipe starts the run";
}

// The four ad lines double as probes: each reports whether a video was there to answer, which
// shows whether the tap before it opened one.
TEST_F(Offers, TheColourButtonRestsWhileItsVideoOrTurnIsUnderWayAndWorksAgainAfterAFailedShow) {
  const auto reports = Play(
      "launch\nseconds 1\n"
      "tap /Canvas/Start/ColorChange\nseconds 8\ninspect /Canvas/Start/ColorChange/MyColorWheel\n"
      "ad earn\nframes 30\n"
      "tap /Canvas/Start/ColorChange\nad close\n"  // during the turn: no second video
      "seconds 7\ndump\n"
      "tap /Canvas/Start/ColorChange\nad fail\nseconds 1\n"
      "tap /Canvas/Start/ColorChange\nad close\nquit\n");
  // The wheel is inspected after eight seconds under the video, time enough for a wrongly started
  // turn to show in its angle.
  EXPECT_NEAR(Of(reports, "inspect").at(0)["euler"][2].get<double>(), 23, 0.01) << "no turn under the video";
  const auto answers = Of(reports, "ad");
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_TRUE(answers[0]["answered"].get<bool>());
  EXPECT_FALSE(answers[1]["answered"].get<bool>()) << "the button did nothing while the wheel turned";
  EXPECT_TRUE(answers[2]["answered"].get<bool>()) << "after the turn it offers a video again";
  EXPECT_TRUE(answers[3]["answered"].get<bool>()) << "and again after a show that failed";
  // The dump is taken before the failed and the closed show, so its count covers the earned video
  // alone.
  const auto dump = Of(reports, "dump").at(0);
  EXPECT_EQ(dump["store"]["WatchedRewardedCount"], 1);
  EXPECT_TRUE(dump["store"].contains("PlayerColor")) << "the one turn stored its colour";
}

// No frame passes between the two presses, so both reach the game in the same one. Level and
// LevelC start at different values to show that each moves by one; a press counted twice would
// give 6 and 11.
TEST_F(Offers, TwoPressesOnNextInOneFrameAdvanceOneLevel) {
  const auto reports = Play(
      "store set Level 4\nstore set LevelC 9\nlaunch\nframes 3\ndrag 0 150 10\nseconds 20\n"
      "inspect /Canvas/Finished/Nextlvl\n"
      "touch down 360 1000\ntouch up\ntouch down 360 1000\ntouch up\nframes 2\n"
      "store get Level\nstore get LevelC\nquit\n",
      "--levels " + std::string(TROOPDASH_SOURCE_DIR) + "/docs/scenarios/bare-levels.json");
  const auto next = Of(reports, "inspect").at(0);
  // The touches go to a fixed screen point, so without this check a button that isn't up yet would
  // look like a press that did nothing.
  ASSERT_TRUE(next["components"][2]["enabled"].get<bool>()) << "NEXT is up: " << next;
  const auto stores = Of(reports, "store");
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0]["Level"], 5);
  EXPECT_EQ(stores[1]["LevelC"], 10);
}

TEST_F(Offers, OfflineTheColourButtonShowsNoVideoAndPaysNothing) {
  const auto reports = Play(
      "launch\nseconds 1\ntap /Canvas/Start/ColorChange\nad earn\nframes 2\n"
      "inspect /Canvas/GiftConnect\ndump\nquit\n",
      "--offline");
  EXPECT_FALSE(Of(reports, "ad").at(0)["answered"].get<bool>()) << "no video was on screen";
  EXPECT_TRUE(Of(reports, "inspect").at(0)["active"].get<bool>()) << "the connection panel asks for a network";
  const auto dump = Of(reports, "dump").at(0);
  EXPECT_EQ(dump["ads"]["rewardedShown"], 0);
  // The tap did ask for a video, so the refusal comes after the request and not from a dead
  // button.
  EXPECT_EQ(dump["ads"]["requested"]["rewarded"], 1);
  EXPECT_EQ(dump["store"]["WatchedRewardedCount"], 0);
  // The key is tested with contains because operator[] on a const json object must not be given a
  // missing key.
  EXPECT_FALSE(dump["store"].contains("PlayerColor"));
}

}  // namespace
}  // namespace td
