#include "state/StoredSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/store/SqliteStore.h"

namespace td {
namespace {

class StoredSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = StoredSettings::Current();
    StoredSettings::Use(store_.get());
  }
  void TearDown() override { StoredSettings::Use(previous_); }

  std::unique_ptr<SqliteStore> store_ = SqliteStore::InMemory();
  SettingsStore* previous_ = nullptr;
};

TEST_F(StoredSettingsTest, AFreshInstallReadsTheStartingValuesOfEveryKey) {
  struct Case {
    std::string_view key;
    int32_t fresh;
  };
  const Case cases[] = {
      {"TotalCoins", 500},      {"TroopLevel", 1},         {"TroopPrice", 100},
      {"IncomeLevel", 1},       {"IncomePrice", 100},      {"Level", 0},
      {"LevelC", 0},            {"CurrentEarn", 0},        {"PlayerColor", 0},
      {"RewardType", 0},        {"isVibration", 1},        {"isSound", 1},
      {"isMusic", 1},           {"IsAdsOpened", 1},        {"IsBannerOpened", 1},
      {"IsFailTriggerAds", 1},  {"AdsFreq1", 3},           {"AdsFreq2", 4},
      {"ReqSessToOnline", 4},   {"PlayedSession", 0},      {"TotalPlayCount", 0},
      {"WatchedRewardedCount", 0}, {"PlayedNormalAds", 0}, {"IsEnemyZone", 0},
      {"TowerPassed", 1},
  };
  ASSERT_EQ(keys::All.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto key = std::find_if(keys::All.begin(), keys::All.end(),
                                  [&](const StoredKey& k) { return k.name == c.key; });
    ASSERT_NE(key, keys::All.end());
    EXPECT_EQ(StoredSettings::ReadInt(*key), c.fresh);
  }
  // The plain reads of the level keys answer 0 without a default of their own.
  EXPECT_EQ(StoredSettings::ReadInt("Level"), 0);
  EXPECT_EQ(StoredSettings::ReadInt("LevelC"), 0);
  // Reading a default does not store it.
  EXPECT_TRUE(store_->All().empty());
}

TEST_F(StoredSettingsTest, AWriteIsReadBackAtOnceExactlyAsWritten) {
  StoredSettings::WriteInt(keys::TotalCoins, -30);
  StoredSettings::WriteInt("isSound", 2);
  StoredSettings::WriteInt("PlayerColor", 12);

  // Values are not validated on the way in or out.
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), -30);
  EXPECT_EQ(StoredSettings::ReadInt(keys::isSound), 2);
  EXPECT_EQ(StoredSettings::ReadInt("PlayerColor", 0), 12);
  // Keys are case-sensitive.
  EXPECT_EQ(StoredSettings::ReadInt("totalcoins", 500), 500);
}

TEST_F(StoredSettingsTest, WithoutAStoreReadsAnswerTheDefaultAndWritesAreDropped) {
  StoredSettings::Use(nullptr);
  StoredSettings::WriteInt(keys::TotalCoins, 1);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 500);
  EXPECT_EQ(StoredSettings::ReadInt("Level"), 0);
  EXPECT_TRUE(store_->All().empty());
}

}  // namespace
}  // namespace td
