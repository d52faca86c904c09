/*
 * Drives a simulated ad network by hand and checks which events reach the game, and when. The
 * fixture owns one network and one log; handlers append strings such as "r:closed", so a test
 * compares order as well as content. Loads and countdowns advance with each tick, and the results
 * of a load, a show or an answer are logged during a later tick, not inside the call that caused
 * them. Tests therefore ask, tick, and only then read the log.
 */
#include "platform/ads/SimulatedAdNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Recorder.h"

namespace td {
namespace {

constexpr float kTick = 0.1f;

struct AdFixture : ::testing::Test {
  SimulatedAdNetwork network;
  std::vector<std::string> log;
  AdFixture() {
    network.SetLoadSeconds(0.3f);
    network.SetCountdownSeconds(1.0f);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) network.Tick(kTick);
  }
  // The handlers copy the name because they run long after this call has returned.
  void Record(AdObject& ad, const std::string& name) {
    ad.OnAdLoaded.Subscribe([this, name] { log.push_back(name + ":loaded"); });
    ad.OnAdFailedToLoad.Subscribe([this, name](const AdError&) { log.push_back(name + ":failedToLoad"); });
    ad.OnAdClosed.Subscribe([this, name] { log.push_back(name + ":closed"); });
    ad.OnAdFailedToShow.Subscribe([this, name](const AdError&) { log.push_back(name + ":failedToShow"); });
  }
  // The handlers go on before the load starts, and four ticks carry it past 0.3 s. "r:loaded" is
  // then already in the log, so a test that compares the log clears it first.
  std::shared_ptr<RewardedAd> LoadedRewarded() {
    auto ad = network.CreateRewarded("rewarded-unit");
    Record(*ad, "r");
    ad->OnUserEarnedReward.Subscribe([this](const Reward&) { log.push_back("r:earned"); });
    ad->LoadAd(AdRequest{});
    Ticks(4);
    return ad;
  }
};

TEST_F(AdFixture, ALoadTakesAShortTimeAndReportsOnTheNextTick) {
  auto ad = network.CreateInterstitial("interstitial-unit");
  Record(*ad, "i");
  ad->LoadAd(AdRequest{});
  // 0.2 s of the 0.3 s have passed here; the next two ticks bring it to 0.4 s.
  Ticks(2);
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_TRUE(log.empty());
  Ticks(2);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(log, (std::vector<std::string>{"i:loaded"}));
  EXPECT_EQ(network.counters().requestedInterstitial, 1);
}

TEST_F(AdFixture, WithoutFillALoadFailsAndNothingCanBeShown) {
  network.SetFill(false);
  auto ad = network.CreateInterstitial("interstitial-unit");
  Record(*ad, "i");
  ad->LoadAd(AdRequest{});
  Ticks(4);
  EXPECT_FALSE(ad->IsLoaded());
  // Showing an ad that never loaded is answered with an event on the next tick; nothing goes on
  // screen and the shown counter stays at 0.
  ad->Show();
  Ticks(1);
  EXPECT_FALSE(network.onScreen());
  EXPECT_EQ(log, (std::vector<std::string>{"i:failedToLoad", "i:failedToShow"}));
  EXPECT_EQ(network.counters().interstitialShown, 0);
}

TEST_F(AdFixture, ARewardedVideoEarnsItsRewardWhenTheCountdownEnds) {
  auto ad = LoadedRewarded();
  log.clear();
  ad->Show();
  EXPECT_FALSE(ad->IsLoaded()) << "a shown ad is used up";
  ASSERT_TRUE(network.onScreen());
  EXPECT_TRUE(network.coversScreen());
  Ticks(5);
  EXPECT_TRUE(log.empty()) << "no reward before the countdown ends";
  // The countdown passes 1 s here, at 1.1 s in all. The reward arrives, but the ad stays up until
  // it is answered.
  Ticks(6);
  EXPECT_EQ(log, (std::vector<std::string>{"r:earned"}));
  EXPECT_EQ(network.Answer(AdAnswer::Close), AdKind::Rewarded);
  Ticks(1);
  EXPECT_EQ(log, (std::vector<std::string>{"r:earned", "r:closed"})) << "the reward comes only once";
  EXPECT_EQ(network.counters().rewardedShown, 1);
}

// Each answer comes after a single tick, 0.1 s into the 1 s countdown. Earn therefore grants the
// reward early, Close ends the ad without one, and Fail does not count as a showing.
TEST_F(AdFixture, ScriptedAnswers) {
  struct Case {
    AdAnswer answer;
    std::vector<std::string> events;
    int shown;
  };
  const Case cases[] = {
      {AdAnswer::Earn, {"r:earned", "r:closed"}, 1},
      {AdAnswer::Close, {"r:closed"}, 1},
      {AdAnswer::Fail, {"r:failedToShow"}, 0},
  };
  for (const Case& c : cases) {
    auto ad = LoadedRewarded();
    log.clear();
    // The network and its counters live through all three cases, so only the difference counts:
    // the second case goes from 1 to 2, the third stays at 2.
    const int shownBefore = network.counters().rewardedShown;
    ad->Show();
    Ticks(1);
    EXPECT_EQ(network.Answer(c.answer), AdKind::Rewarded);
    Ticks(1);
    EXPECT_EQ(log, c.events);
    EXPECT_FALSE(network.onScreen());
    EXPECT_EQ(network.counters().rewardedShown - shownBefore, c.shown);
    EXPECT_EQ(network.Answer(c.answer), std::nullopt) << "nothing left to answer";
  }
}

// The test's pointer is overwritten while the ad's own events are being delivered. The close can
// only arrive if the ad's handlers outlast that, and the replacement has no logging handlers that
// could write it instead.
TEST_F(AdFixture, TheCloseStillArrivesWhenTheRewardHandlerReplacedTheAd) {
  auto ad = LoadedRewarded();
  // The game makes a fresh request from its reward handler, dropping its hold on this ad.
  ad->OnUserEarnedReward.Subscribe([&ad, this](const Reward&) { ad = network.CreateRewarded("rewarded-unit"); });
  ad->Show();
  log.clear();
  network.Answer(AdAnswer::Earn);
  Ticks(1);
  EXPECT_EQ(log, (std::vector<std::string>{"r:earned", "r:closed"}));
}

TEST_F(AdFixture, WhileOnScreenItHoldsTheGameAndItsEventsWaitForItInTheirOrder) {
  World world;
  auto video = LoadedRewarded();
  auto next = network.CreateInterstitial("interstitial-unit");
  Record(*next, "i");
  log.clear();
  video->Show();
  EXPECT_TRUE(network.HoldsGame());
  next->LoadAd(AdRequest{});
  // Held frames add up to 1.1 s, enough for both the 0.3 s load and the 1 s countdown. Their
  // events queue in the order they fell due, so the load comes before the reward, and the close
  // follows the answer.
  for (int i = 0; i < 11; ++i) network.HeldFrame(world, kTick);
  EXPECT_EQ(network.onScreen()->secondsLeft, 0) << "the countdown ran in held frames";
  EXPECT_TRUE(next->IsLoaded()) << "and so did the load";
  EXPECT_TRUE(log.empty()) << "but no event reached the game";
  network.Answer(AdAnswer::Close);
  EXPECT_FALSE(network.HoldsGame());
  Ticks(1);
  EXPECT_EQ(log, (std::vector<std::string>{"i:loaded", "r:earned", "r:closed"}));
}

// A load needs the connection both when it is requested and when it finishes. The case false, true
// shows that a connection which returns in the meantime does not rescue the request.
TEST_F(AdFixture, NothingLoadsWithoutANetwork) {
  struct Case {
    bool onlineWhenAsked, onlineWhenDone;
    const char* event;
  };
  bool online = true;
  network.SetReachability([&online] { return online; });
  for (const Case c : {Case{false, false, "r:failedToLoad"}, Case{false, true, "r:failedToLoad"},
                       Case{true, false, "r:failedToLoad"}, Case{true, true, "r:loaded"}}) {
    SCOPED_TRACE(testing::Message() << c.onlineWhenAsked << c.onlineWhenDone);
    online = c.onlineWhenAsked;
    auto ad = network.CreateRewarded("rewarded-unit");
    Record(*ad, "r");
    log.clear();
    ad->LoadAd(AdRequest{});
    online = c.onlineWhenDone;
    Ticks(4);
    EXPECT_EQ(log, (std::vector<std::string>{c.event}));
    EXPECT_EQ(ad->IsLoaded(), c.event == std::string("r:loaded"));
  }
}

TEST_F(AdFixture, TheCloseCrossInTheTopRightCornerClosesTheAd) {
  auto ad = LoadedRewarded();
  ad->Show();
  network.PointerReleased({360, 640}, {720, 1280});
  EXPECT_TRUE(network.onScreen()) << "a press beside the cross does nothing";
  // This is the point (645, 85). The ad is gone at the release itself, without a tick, and
  // although its countdown has not run.
  network.PointerReleased({720 - 30 - 45, 40 + 45}, {720, 1280});
  EXPECT_FALSE(network.onScreen());
}

// The banner appears by itself when its load ends, without a call to Show. Hide and Show then
// switch it without a new request, so the counter stays at 1.
TEST_F(AdFixture, ABannerShowsOnceLoadedUntilDestroyed) {
  auto banner = network.CreateBanner("banner-unit", AdSize::Banner, AdPosition::Bottom);
  banner->LoadAd(AdRequest{});
  EXPECT_FALSE(network.bannerShown());
  Ticks(4);
  EXPECT_TRUE(network.bannerShown());
  banner->Hide();
  EXPECT_FALSE(network.bannerShown());
  banner->Show();
  EXPECT_TRUE(network.bannerShown());
  banner->Destroy();
  EXPECT_FALSE(network.bannerShown());
  EXPECT_EQ(network.counters().requestedBanner, 1);
}

class Listener : public Behaviour<Listener> {
 public:
  TD_COMPONENT(Listener)
  int loaded = 0;
  void OnLoaded() { ++loaded; }
};

TEST_F(AdFixture, AHandlerOfADestroyedComponentIsSkipped) {
  World world;
  GameObject& object = world.Create("Ads");
  Listener& listener = object.AddComponent<Listener>();
  auto ad = network.CreateInterstitial("interstitial-unit");
  ad->OnAdLoaded.Subscribe(listener, &Listener::OnLoaded);
  ad->LoadAd(AdRequest{});
  world.Destroy(object);
  // The frame completes the destruction. The network is not one of this world's systems, so the
  // load cannot finish before the ticks below.
  test::RunFrames(world, 1);
  EXPECT_EQ(ad->OnAdLoaded.size(), 0u) << "a dead component's handler does not count";
  Ticks(4);  // would crash under the sanitizers if the handler reached the dead component
  EXPECT_TRUE(ad->IsLoaded());
}

}  // namespace
}  // namespace td
