// The run's two ends: the failure check's thresholds, the coin award in single precision, the
// bonus bands, the interstitial pacing and the bonus count-up.

#include <gtest/gtest.h>

#include <limits>

#include "platform/sqlite/SqliteStore.h"
#include "content/MenuContent.h"
#include "runend/GameOver.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

// Checks how a run ends and what it pays. The award and band tests call static functions with
// fixed numbers; the others go through a world's GameOver, which keeps its coins and counters in
// StoredSettings, so a store must be in use first. A loss comes in through OverIt or GameOvers, a
// win through Finished and then FinishBonus, which credits the extra that Finished left in
// CurrentEarn. Repeated calls must not count or pay again.
TEST(CoinAward, SinglePrecisionInTheStatedOrder) {
  struct Case {
    int troops, income, bonus, coins;
  };
  // No troops, a bonus of 0 and a lone member all land on the base of 15. The part above it is
  // truncated to int, so a float product a hair under a whole number costs a full coin.
  const Case cases[] = {
      {50, 1, 2, 18},
      {50, 8, 5, 33},  // the exact decimal product would give 34
      {0, 1, 5, 15},
      {100, 15, 0, 15},
      {1, 1, 1, 15},
      {200, 15, 10, 15 + static_cast<int>(152.0f * 1.525f)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameOver::CoinAward(c.troops, c.income, c.bonus), c.coins) << c.troops << " " << c.income << " " << c.bonus;
}

// Converting a float beyond the int range is undefined in C++, so the limit has to be applied
// before the cast.
TEST(CoinAward, AHugeCrowdSaturatesTheAward) {
  EXPECT_EQ(GameOver::CoinAward(2000000000, 15, 10), std::numeric_limits<int>::max());
}

TEST(CoinAward, BonusBandsAtTheirEdges) {
  struct Case {
    int award;
    const char* label;
    int extra;
  };
  // Extra is the award times the label's factor less one, since the award itself is already paid:
  // 41 at x4 gives 41 x 3 = 123. The factor steps down at 41, 80 and 200.
  const Case cases[] = {{15, "x5", 60}, {40, "x5", 160}, {41, "x4", 123}, {79, "x4", 237}, {80, "x3", 160}, {199, "x3", 398}, {200, "x2", 200}};
  for (const Case& c : cases) {
    const auto band = GameOver::BonusBand(c.award);
    EXPECT_STREQ(band.label, c.label) << c.award;
    EXPECT_EQ(band.extra, c.extra) << c.award;
  }
}

TEST(Pacing, ThePacingNumberFollowsRewardsAndSessions) {
  struct Case {
    int watched, sessions, expected;
  };
  auto store = SqliteStore::InMemory();
  StoredSettings::Use(store.get());
  StoredSettings::WriteInt(keys::AdsFreq1, 3);
  StoredSettings::WriteInt(keys::AdsFreq2, 7);
  World world;
  GameOver& over = GameOver::Instance(world);
  // Either count alone is enough for the second number: 3 rewards with 2 sessions, or 10 sessions
  // with 2 rewards. One short of both, at 2 and 9, stays on the first.
  for (const Case c : {Case{3, 2, 7}, Case{2, 9, 3}, Case{2, 10, 7}, Case{0, 0, 3}}) {
    StoredSettings::WriteInt(keys::WatchedRewardedCount, c.watched);
    StoredSettings::WriteInt(keys::PlayedSession, c.sessions);
    EXPECT_EQ(over.AdsPerPlay(), c.expected) << c.watched << " " << c.sessions;
  }
  // The settings were given a raw pointer, so it is taken back before the store dies with this
  // scope.
  StoredSettings::Use(nullptr);
}

class RunEnd : public ::testing::Test, public CrowdLevel {};

// OverIt already acts at one member because its callers run it right after Destroy, while the
// member being removed still counts. GameOvers has no such allowance and waits for zero.
TEST_F(RunEnd, OverItActsAtOneMemberAndGameOversOnlyAtNone) {
  Build(2);
  GameOver& over = GameOver::Instance(world);
  over.GameOvers();
  over.OverIt();
  EXPECT_FALSE(over.isOvered);
  world.Destroy(member(0));
  Frames(1);
  over.GameOvers();
  EXPECT_FALSE(over.isOvered) << "one member left";
  over.OverIt();
  EXPECT_TRUE(over.isOvered);
  EXPECT_EQ(world.time().timeScale(), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalPlayCount), 1);
  over.OverIt();
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalPlayCount), 1) << "once per scene";
}

// Removes the crowd's last two members within one frame, each followed by the failure check its
// remover makes, as two enemy trades in one physics step do.
struct DoubleLoss : Behaviour<DoubleLoss> {
  TD_COMPONENT(DoubleLoss)
  bool done = false;
  void Update() override {
    // After the first pass the members are gone, so child indices 2 and 3 must not be used again.
    if (done) return;
    done = true;
    Transform& origin = world().Find("/PlayerOrigin")->transform();
    // Removal waits for the end of the frame, so the indices do not shift between passes and both
    // checks see two members, one too many for OverIt.
    for (int p : {2, 3}) {
      world().Destroy(origin.GetChild(p).gameObject());
      GameOver::Instance(world()).OverIt();
    }
  }
};

TEST_F(RunEnd, TwoLastMembersLostInOneFrameStillEndTheRun) {
  Build(2);
  Frames(1);
  world.Create("loss").AddComponent<DoubleLoss>();
  Frames(1);
  GameOver& over = GameOver::Instance(world);
  EXPECT_FALSE(over.isOvered) << "each check still counted the other member";
  EXPECT_EQ(troops(), 0);
  Frames(1);
  EXPECT_TRUE(over.isOvered) << "the next frame finds the crowd empty";
  EXPECT_EQ(world.time().timeScale(), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalPlayCount), 1);
}

// PlayedSession feeds the ad pacing, so it stays at 0 here, while TotalPlayCount rises with the
// setting off as well.
TEST_F(RunEnd, AFailureCountsASessionOnlyWhileFailuresTriggerAds) {
  StoredSettings::WriteInt(keys::IsFailTriggerAds, 0);
  Build(1);
  world.Destroy(member(0));
  Frames(1);
  GameOver::Instance(world).GameOvers();
  EXPECT_EQ(StoredSettings::ReadInt(keys::PlayedSession), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalPlayCount), 1);
}

TEST_F(RunEnd, AFinishPaysOnceAndTheBonusCountsUpOneCoinAFrame) {
  Build(50);
  StoredSettings::WriteInt(keys::TotalCoins, 500);
  GameOver& over = GameOver::Instance(world);
  over.Finished(2);
  over.Finished(5);
  // 500 + 18 for 50 troops at x2. An award of 18 lies in the x5 band, so 18 x 4 = 72 is left as
  // the bonus.
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 518);
  EXPECT_EQ(StoredSettings::ReadInt(keys::CurrentEarn), 72);
  EXPECT_EQ(StoredSettings::ReadInt(keys::PlayedSession), 1) << "a second finish changes nothing";
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalPlayCount), 1);
  EXPECT_EQ(over.earnedMoneywithoutBonus, 18);

  over.FinishBonus();
  EXPECT_EQ(over.raiseAmount, 1);
  Frames(1);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 590) << "credited at the end of the first frame";
  // The count starts at 1 and gains one a frame, so 1 + 70 frames after the first bring it to
  // exactly 72. The coins were credited whole long before; the count-up pays nothing itself.
  Frames(70);
  EXPECT_EQ(over.raiseAmount, 72);
  Frames(10);
  EXPECT_EQ(over.raiseAmount, 72);
  over.FinishBonus();
  Frames(5);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 590) << "a second bonus credits nothing more";
}

// Both stored counters start at the int maximum, where adding even 1 would overflow, so each
// addition has to saturate. Eighty frames outlast the 71 of the count-up.
TEST_F(RunEnd, CoinsAtTheTopOfTheRangeStayThereThroughAFinishAndItsBonus) {
  constexpr int kMax = std::numeric_limits<int>::max();
  Build(50);
  StoredSettings::WriteInt(keys::TotalCoins, kMax);
  StoredSettings::WriteInt(keys::TotalPlayCount, kMax);
  GameOver& over = GameOver::Instance(world);
  over.Finished(2);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), kMax);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalPlayCount), kMax);
  over.FinishBonus();
  Frames(80);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), kMax);
}

}  // namespace
}  // namespace td::test

namespace td::test {
namespace {

struct ReminderLevel : CrowdLevel {
  // A finish at the given counted session, with or without network.
  void FinishAtSession(int session, bool online) {
    // Finished counts the session itself, so the store starts one below: 3 for a finish at session
    // 4.
    StoredSettings::WriteInt(keys::PlayedSession, session - 1);
    device.SetReachable(online);
    Build(10, [](World& w) {
      content::BuildAdvertising(w);
      content::BuildMenus(w, content::BuildCanvas(w));
    });
    Frames(1);
    GameOver::Instance(world).Finished(2);
    Frames(2);
  }
  bool connectionPanelUp() const { return world.Find("/Canvas/NoConnect")->activeSelf(); }
  bool resultsUp() const { return world.Find("/Canvas/Finished")->activeSelf(); }
};

// Sessions 4 and 8 ask while offline, their neighbours 3 and 5 do not, and 4 with network does
// not. The connection panel takes the place of the results, so exactly one of the two is up.
TEST(ConnectionReminder, EveryFourthCountedSessionWithoutNetwork) {
  struct Case {
    int session;
    bool online, asks;
  };
  for (const Case c : {Case{3, false, false}, Case{4, false, true}, Case{5, false, false}, Case{8, false, true},
                       Case{4, true, false}}) {
    SCOPED_TRACE(testing::Message() << "session " << c.session << (c.online ? " online" : " offline"));
    // Built anew for each case, because a GameOver accepts just one finish and the panels keep
    // their state.
    ReminderLevel f;
    f.FinishAtSession(c.session, c.online);
    EXPECT_EQ(f.connectionPanelUp(), c.asks);
    EXPECT_EQ(f.resultsUp(), !c.asks);
  }
}

}  // namespace
}  // namespace td::test
