// The ad components over the simulated network: interstitial pacing, rewarded videos and their
// rewards, the banner, the remote settings and the launch counters.

#include <gtest/gtest.h>

#include "ads/BannerAds.h"
#include "ads/IntersitialAds.h"
#include "ads/PlayedSession.h"
#include "ads/RemoteScript.h"
#include "ads/RewardedAds.h"
#include "menu/MainMenu.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "runend/GameOver.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

// Puts the three ad components and the menu into a small crowd level. Tests that depend on a
// setting at start store it before BuildWithAds, because the frames run there already let the
// components act on it.
class Ads : public ::testing::Test, public CrowdLevel {
 protected:
  void BuildWithAds() {
    // A short load time, so that the first requests are answered within the 30 frames at the end.
    network.SetLoadSeconds(0.1f);
    Build(3, [](World& w) {
      GameObject& holder = w.Create("Advertisment");
      holder.AddComponent<IntersitialAds>();
      holder.AddComponent<RewardedAds>();
      holder.AddComponent<BannerAds>();
      content::BuildCanvas(w).AddComponent<MainMenu>();
    });
    // Scene 1 is replaced by one holding a single named object, so a test can tell that the level
    // scene was loaded by finding "/NextScene".
    world.RegisterScene(1, "next", [](World& w) { w.Create("NextScene"); });
    Frames(30);
  }
  IntersitialAds& interstitial() { return *world.FindComponent<IntersitialAds>(); }
  RewardedAds& rewarded() { return *world.FindComponent<RewardedAds>(); }
  SimulatedAdNetwork& network = ads;
};

// TotalPlayCount is left at its default of 0, so nothing is requested while the level is built and
// ShowAd has no loaded ad to put up.
TEST_F(Ads, TheFirstRunOfALaunchHasNoInterstitial) {
  BuildWithAds();
  EXPECT_EQ(network.counters().requestedInterstitial, 0);
  interstitial().ShowAd();
  EXPECT_FALSE(network.onScreen());
}

TEST_F(Ads, ALoadedInterstitialIsShownAndReplacedAtOnce) {
  // A count of 1 stands for a launch that already had a run, which is what lets the first
  // interstitial be requested during the build.
  StoredSettings::WriteInt(keys::TotalPlayCount, 1);
  BuildWithAds();
  EXPECT_EQ(network.counters().requestedInterstitial, 1);
  interstitial().ShowAd();
  Frames(1);
  ASSERT_TRUE(network.onScreen());
  EXPECT_EQ(network.onScreen()->kind, AdKind::Interstitial);
  EXPECT_EQ(network.counters().requestedInterstitial, 2) << "the next one loads at once";
}

// One request is made during the build, as in the test above, so the count of 1 at the end means
// that ShowAd added none. The stored 3 is reward::kSkipLevel, and it must survive a SkipLevel that
// shows no video.
TEST_F(Ads, WithAdsOffNothingIsShownNorRequested) {
  StoredSettings::WriteInt(keys::TotalPlayCount, 1);
  StoredSettings::WriteInt(keys::IsAdsOpened, 0);
  BuildWithAds();
  interstitial().ShowAd();
  StoredSettings::WriteInt(keys::RewardType, 3);
  world.FindComponent<MainMenu>()->SkipLevel();
  Frames(2);
  EXPECT_FALSE(network.onScreen());
  EXPECT_EQ(network.counters().requestedInterstitial, 1);
  EXPECT_EQ(StoredSettings::ReadInt(keys::RewardType), 3) << "the offer's type stays stored";
}

TEST_F(Ads, TheDueSessionsFollowThePacingNumber) {
  StoredSettings::WriteInt(keys::TotalPlayCount, 1);
  BuildWithAds();
  GameOver& over = GameOver::Instance(world);
  std::vector<int> due;
  for (int session = 1; session <= 24; ++session) {
    StoredSettings::WriteInt(keys::PlayedSession, session);
    const int n = over.AdsPerPlay();
    // AdsPerPlay may answer 0 for no ads, so it is tested before it serves as a divisor.
    if (n != 0 && session % n == 0) due.push_back(session);
  }
  // With the default frequencies 3 and 4, multiples of 3 are due up to session 12 and multiples of
  // 4 from 16 on. Sessions 15 and 18 are absent because the second number applies by then.
  EXPECT_EQ(due, (std::vector<int>{3, 6, 9, 12, 16, 20, 24}));
}

TEST_F(Ads, AnEarnedSkipAdvancesTheLevelAndResetsTheRewardType) {
  StoredSettings::WriteInt(keys::Level, 4);
  BuildWithAds();
  MainMenu& menu = *world.FindComponent<MainMenu>();
  menu.SkipLevel();
  Frames(1);
  EXPECT_TRUE(menu.isClicked);
  // Answer returns the kind of ad it answered, so this also proves that SkipLevel had put a
  // rewarded video on screen.
  ASSERT_EQ(network.Answer(AdAnswer::Earn), AdKind::Rewarded);
  Frames(2);
  EXPECT_EQ(StoredSettings::ReadInt(keys::Level), 5);
  EXPECT_EQ(StoredSettings::ReadInt(keys::LevelC), 1);
  EXPECT_EQ(StoredSettings::ReadInt(keys::RewardType), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::WatchedRewardedCount), 1);
  EXPECT_TRUE(world.Find("/NextScene")) << "the level scene was loaded again";
}

// The first half calls the reward handler directly with RewardType still 0: the video is counted
// and the next one requested, though there is no offer to pay.
TEST_F(Ads, ARewardWithoutAnOfferStillCountsAndAnEarlyCloseGivesNothing) {
  BuildWithAds();
  const int requested = network.counters().requestedRewarded;
  rewarded().HandleUserEarnedReward(Reward{});
  EXPECT_EQ(StoredSettings::ReadInt(keys::WatchedRewardedCount), 1);
  EXPECT_EQ(network.counters().requestedRewarded, requested + 1);

  MainMenu& menu = *world.FindComponent<MainMenu>();
  // Time for the video requested by the handler to load, since ChangeColor needs one to show.
  Frames(30);
  menu.ChangeColor();
  Frames(1);
  EXPECT_TRUE(menu.isClicked);
  network.Answer(AdAnswer::Close);
  Frames(2);
  EXPECT_FALSE(menu.isClicked) << "the colour button works again";
  // The offer stays stored as 1, reward::kColourWheel, and the watched count is still the 1 from
  // the first half, so closing early paid nothing.
  EXPECT_EQ(StoredSettings::ReadInt(keys::RewardType), 1);
  EXPECT_EQ(StoredSettings::ReadInt(keys::WatchedRewardedCount), 1);
}

TEST_F(Ads, TheBannerComesTwoAndAHalfSecondsInWhileBannersAreOn) {
  BuildWithAds();
  EXPECT_EQ(network.counters().requestedBanner, 0);
  Seconds(2.5f);
  EXPECT_EQ(network.counters().requestedBanner, 1);
  // The further half second gives the requested banner time to load before it is expected on
  // screen.
  Seconds(0.5f);
  EXPECT_TRUE(network.bannerShown());
  world.FindComponent<BannerAds>()->DestroyBanner();
  EXPECT_FALSE(network.bannerShown());
}

TEST_F(Ads, NoBannerWhileBannersAreOff) {
  StoredSettings::WriteInt(keys::IsBannerOpened, 0);
  BuildWithAds();
  // Well past the 2.5 s after which the test above sees the request.
  Seconds(4);
  EXPECT_EQ(network.counters().requestedBanner, 0);
  world.FindComponent<MainMenu>()->Restart();
  Frames(1);
  EXPECT_TRUE(world.Find("/NextScene")) << "a scene load works without a banner";
}

TEST(RemoteSettings, ACompletedFetchCopiesEveryKeyAndAMissingOneSwitchesItsFeatureOff) {
  CrowdLevel f;
  // The answer names one key only. The others are then written as 0 instead of keeping their
  // defaults: AdsFreq2 drops from 4 to 0 and IsAdsOpened from 1 to 0.
  f.remote.SetScriptedAnswer(RemoteValues{{"AdsFrequancy1", 5.0}});
  f.Build(1, [](World& w) { w.Create("Remote").AddComponent<RemoteScript>(); });
  EXPECT_EQ(StoredSettings::ReadInt(keys::AdsFreq1), 3) << "before the fetch the readers' defaults hold";
  f.Frames(2);
  EXPECT_EQ(StoredSettings::ReadInt(keys::AdsFreq1), 5);
  EXPECT_EQ(StoredSettings::ReadInt(keys::AdsFreq2), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::IsAdsOpened), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::IsBannerOpened), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::IsFailTriggerAds), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::ReqSessToOnline), 0);
}

// The counters start at 9 because their default is also 0: a reset could not be told from a key
// never written. The coins are 1234, not the default 500, so a store wiped as a whole would show.
TEST(LaunchCounters, TheBootResetZeroesThemAndNothingElse) {
  CrowdLevel f;
  for (const StoredKey& k : {keys::PlayedSession, keys::TotalPlayCount, keys::WatchedRewardedCount, keys::PlayedNormalAds})
    StoredSettings::WriteInt(k, 9);
  StoredSettings::WriteInt(keys::TotalCoins, 1234);
  f.Build(1, [](World& w) { w.Create("Boot").AddComponent<PlayedSession>(); });
  for (const StoredKey& k : {keys::PlayedSession, keys::TotalPlayCount, keys::WatchedRewardedCount, keys::PlayedNormalAds})
    EXPECT_EQ(StoredSettings::ReadInt(k), 0) << k.name;
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 1234);
}

}  // namespace
}  // namespace td::test
