// Upgrades and level navigation.

#include <gtest/gtest.h>

#include <limits>

#include "menu/MainMenu.h"
#include "menu/Upgrade.h"
#include "engine/ui/Text.h"
#include "platform/sqlite/SqliteStore.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

TEST(Upgrades, PricesRiseBy150ThenBy500AndStopAtLevel15) {
  auto store = SqliteStore::InMemory();
  StoredSettings::Use(store.get());
  // The fourteen purchases cost 30800 in all, so coins never run out and only the level cap can
  // end the loop.
  StoredSettings::WriteInt(keys::TotalCoins, 1000000);
  std::vector<int> paid;
  for (int i = 0; i < 20; ++i) {
    const int before = StoredSettings::ReadInt(keys::TotalCoins);
    if (!upgrade::Buy(keys::TroopLevel, keys::TroopPrice)) break;
    paid.push_back(before - StoredSettings::ReadInt(keys::TotalCoins));
  }
  // The step changes after the fifth purchase: 550 + 150 = 700, then 700 + 500 = 1200. Fourteen
  // purchases lead from level 1 to 15, and the last still raises the price, from 5200 to 5700.
  const std::vector<int> expected = {100, 250, 400, 550, 700, 1200, 1700, 2200, 2700, 3200, 3700, 4200, 4700, 5200};
  EXPECT_EQ(paid, expected);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TroopLevel), 15);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TroopPrice), 5700);
  EXPECT_EQ(StoredSettings::ReadInt(keys::IncomeLevel), 1) << "the other upgrade is untouched";

  StoredSettings::WriteInt(keys::TotalCoins, 100);
  EXPECT_TRUE(upgrade::Buy(keys::IncomeLevel, keys::IncomePrice)) << "exactly enough coins";
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 0);
  EXPECT_FALSE(upgrade::Buy(keys::IncomeLevel, keys::IncomePrice));
  // The store is local to this test, so the settings are detached from it before it is destroyed.
  StoredSettings::Use(nullptr);
}

class Menu : public ::testing::Test, public CrowdLevel {
 protected:
  void BuildWithMenu() {
    Build(1, [](World& w) { content::BuildCanvas(w).AddComponent<MainMenu>(); });
    // Scene 1 is registered after Build with nothing but "Fresh" in it, so finding that object
    // proves the scene was loaded again.
    world.RegisterScene(1, "again", [](World& w) { w.Create("Fresh"); });
    menu = world.FindComponent<MainMenu>();
  }
  MainMenu* menu = nullptr;
};

TEST(LevelNavigation, NextLevelFollowsTheLastRecordWith12AndCountsOn) {
  struct Case {
    int level, next, records = 40;
  };
  constexpr int kMax = std::numeric_limits<int>::max();
  // A stored level past the table counts as where the cycle has got to.
  for (const Case c : {Case{0, 1}, Case{38, 39}, Case{39, 12}, Case{kMax, 16}, Case{39, 40, 100}, Case{99, 12, 100}}) {
    CrowdLevel f;
    const int completed = c.level == kMax ? kMax : 7;
    // Both values are written before Build, since the label is checked before any button is
    // pressed. It shows the completed count plus one, hence 7 gives "LEVEL 8".
    StoredSettings::WriteInt(keys::Level, c.level);
    StoredSettings::WriteInt(keys::LevelC, completed);
    f.Build(1, [records = c.records](World& w) {
      GameObject& label = w.Create("Label");
      label.AddComponent<Text>();
      MainMenu& menu = content::BuildCanvas(w).AddComponent<MainMenu>();
      menu.LevelCount = label.GetComponent<Text>();
      menu.recordCount = records;
    });
    EXPECT_EQ(f.world.Find("/Label")->GetComponent<Text>()->text, c.level == kMax ? "LEVEL 2147483647" : "LEVEL 8")
        << "the count saturates instead of wrapping";
    f.world.FindComponent<MainMenu>()->NextLevel();
    EXPECT_EQ(StoredSettings::ReadInt(keys::Level), c.next);
    EXPECT_EQ(StoredSettings::ReadInt(keys::LevelC), c.level == kMax ? kMax : 8);
    // NextLevel stores its values at once, but the scene load waits for the end of the frame.
    f.Frames(1);
    EXPECT_EQ(f.world.sceneIndex(), 1);
  }
}

TEST_F(Menu, RestartReloadsTheSameLevel) {
  StoredSettings::WriteInt(keys::Level, 5);
  StoredSettings::WriteInt(keys::LevelC, 5);
  BuildWithMenu();
  menu->Restart();
  Frames(1);
  EXPECT_TRUE(world.Find("/Fresh"));
  EXPECT_EQ(StoredSettings::ReadInt(keys::Level), 5);
  EXPECT_EQ(StoredSettings::ReadInt(keys::LevelC), 5);
}

TEST_F(Menu, OnceALoadIsPendingTheLevelButtonsDoNothing) {
  StoredSettings::WriteInt(keys::Level, 5);
  StoredSettings::WriteInt(keys::LevelC, 5);
  BuildWithMenu();
  menu->Restart();  // the load happens at the end of the frame
  // Without the pending check this call would move both stored values from 5 to 6, and SkipLevel
  // below would set a reward type or put up an ad.
  menu->NextLevel();
  menu->Restart();
  menu->SkipLevel();
  EXPECT_EQ(StoredSettings::ReadInt(keys::Level), 5);
  EXPECT_EQ(StoredSettings::ReadInt(keys::LevelC), 5);
  EXPECT_EQ(StoredSettings::ReadInt(keys::RewardType), 0) << "no skip was offered";
  EXPECT_FALSE(ads.onScreen());
}

TEST_F(Menu, ATroopUpgradeGrowsTheCrowdAtOnce) {
  BuildWithMenu();
  menu->UpgradeTroops();
  EXPECT_EQ(troops(), 2);
  // The first troop upgrade costs 100, taken from a starting balance of 500.
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 400);
  menu->UpgradeIncome();
  // The income upgrade spends coins too, but must not add a troop.
  EXPECT_EQ(troops(), 2);
  EXPECT_EQ(StoredSettings::ReadInt(keys::IncomeLevel), 2);
}

}  // namespace
}  // namespace td::test
