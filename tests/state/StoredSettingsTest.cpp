/*
 * Checks how named settings are read from and written to whichever store is current.
 * StoredSettings holds one process-wide pointer to a store it doesn't own, and the fixture points
 * it at a fresh in-memory store for each test and puts the earlier one back afterwards. Tests
 * write either through StoredSettings or straight into the store, and comparing the two shows
 * where defaults, clamping and caching take place: on reading, with the stored value left alone. A
 * store made inside a test must be swapped out before it is destroyed.
 */
#include "state/StoredSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "platform/sqlite/SqliteStore.h"

namespace td {
namespace {

class StoredSettingsTest : public testing::Test {
 protected:
  // The earlier store has to be noted before Use replaces it, or TearDown would have nothing to
  // restore.
  void SetUp() override {
    previous_ = StoredSettings::Current();
    StoredSettings::Use(store_.get());
  }
  // Runs before the fixture's members are destroyed, so the shared pointer has left store_ by the
  // time it is freed.
  void TearDown() override { StoredSettings::Use(previous_); }

  std::unique_ptr<SqliteStore> store_ = SqliteStore::InMemory();
  SettingsStore* previous_ = nullptr;
};

TEST_F(StoredSettingsTest, AFreshInstallReadsTheStartingValuesOfEveryKey) {
  struct Case {
    std::string_view key;
    int32_t fresh;
  };
  // The defaults are spelled out here and not taken from keys::All, so a changed default fails the
  // test.
  const Case cases[] = {
      {"TotalCoins", 500},
      {"TroopLevel", 1},
      {"TroopPrice", 100},
      {"IncomeLevel", 1},
      {"IncomePrice", 100},
      {"Level", 0},
      {"LevelC", 0},
      {"CurrentEarn", 0},
      {"PlayerColor", 0},
      {"RewardType", 0},
      {"isVibration", 1},
      {"isSound", 1},
      {"isMusic", 1},
      {"IsAdsOpened", 1},
      {"IsBannerOpened", 1},
      {"IsFailTriggerAds", 1},
      {"AdsFreq1", 3},
      {"AdsFreq2", 4},
      {"ReqSessToOnline", 4},
      {"PlayedSession", 0},
      {"TotalPlayCount", 0},
      {"WatchedRewardedCount", 0},
      {"PlayedNormalAds", 0},
      {"IsEnemyZone", 0},
      {"TowerPassed", 1},
  };
  // Together with the lookup of each name below, the equal sizes mean that a new key can't be
  // added without a case here.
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
  StoredSettings::WriteInt(keys::TotalCoins, 30);
  // Written by name here and read through the key object below: both forms reach the same entry.
  StoredSettings::WriteInt("isSound", 2);
  StoredSettings::WriteInt("PlayerColor", 12);

  // Keys without a range are not validated on the way in or out.
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 30);
  EXPECT_EQ(StoredSettings::ReadInt(keys::isSound), 2);
  // The default passed in counts only when the key is absent, so the stored 12 wins.
  EXPECT_EQ(StoredSettings::ReadInt("PlayerColor", 0), 12);
  // Keys are case-sensitive.
  EXPECT_EQ(StoredSettings::ReadInt("totalcoins", 500), 500);
}

// The store keeps what it was given; the game reads coins, levels and upgrade levels into the
// ranges it can run, and says once at start which keys were out of range.
TEST_F(StoredSettingsTest, OutOfRangeValuesAreReadClampedAndNamedOnceAtStart) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    StoredKey key;
    int32_t stored, read;
  };
  // The limits themselves are legal: TroopLevel 5000 stays 5000, while IncomeLevel 16 comes back
  // as 15 and negatives as 0. TotalCoins has no upper limit below the largest int32_t.
  const Case cases[] = {
      {keys::TroopLevel, kMax, kMaxTroopLevel},
      {keys::TroopLevel, 5000, 5000},
      {keys::TroopLevel, -1, 0},
      {keys::IncomeLevel, 16, 15},
      {keys::IncomeLevel, kMin, 0},
      {keys::TotalCoins, -5, 0},
      {keys::TotalCoins, kMax, kMax},
      {keys::Level, kMin, 0},
      {keys::LevelC, -1, 0},
      {keys::CurrentEarn, -9, 0},
      // Keys whose odd values the game handles itself stay as they are.
      {keys::isSound, 7, 7},
      {keys::PlayerColor, 9, 9},
      {keys::TroopPrice, -100, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key.name) + " " + std::to_string(c.stored));
    // Goes straight to the store, so the raw value is in place and only the read can change it.
    store_->Write(c.key.name, c.stored);
    EXPECT_EQ(StoredSettings::ReadInt(c.key), c.read);
    EXPECT_EQ(store_->Read(c.key.name), c.stored) << "the store itself is not changed";
  }

  // A separate store keeps the leftovers of the loop above out of the message. isSound 7 is there
  // to show that a key without a range isn't named.
  auto save = SqliteStore::InMemory();
  save->Write("TroopLevel", kMax);
  save->Write("TotalCoins", -5);
  save->Write("isSound", 7);
  testing::internal::CaptureStderr();
  StoredSettings::Use(save.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "troopdash: stored values outside the game's ranges: TotalCoins -5 read as 0, "
            "TroopLevel 2147483647 read as 5000\n");
  testing::internal::CaptureStderr();
  // The store still holds bad values from the loop, so this switch may print a message of its own.
  // It also takes the shared pointer off `save`, which dies at the end of this test.
  StoredSettings::Use(store_.get());
  store_->Write("TroopLevel", 3);
  store_->Write("IncomeLevel", 3);
  store_->Write("Level", 3);
  store_->Write("LevelC", 3);
  store_->Write("CurrentEarn", 3);
  store_->Write("TotalCoins", 3);
  StoredSettings::Use(store_.get());
  // A message from the second Use would follow the newline that ends the first one, so finding no
  // "\ntroopdash" means the second was silent.
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("\ntroopdash"), std::string::npos) << "a sound save says nothing";
}

TEST_F(StoredSettingsTest, AdditionSaturatesAtThe32BitEnds) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  StoredSettings::WriteInt(keys::TotalCoins, kMax - 10);
  // The sum would be 490 past the largest int32_t, so it stops there instead of wrapping to a
  // negative total.
  StoredSettings::Add(keys::TotalCoins, 500);
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), kMax);
  StoredSettings::Add(keys::TotalCoins, -int64_t{kMax});
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 0);
  // Called directly because a read of TotalCoins turns negatives into 0 and would hide the lower
  // end.
  EXPECT_EQ(StoredSettings::SaturatingAdd(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
}

TEST_F(StoredSettingsTest, WithoutAStoreReadsAnswerTheDefaultAndWritesAreDropped) {
  StoredSettings::Use(nullptr);
  StoredSettings::WriteInt(keys::TotalCoins, 1);
  // Had the write been kept anywhere, this would read 1.
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 500);
  EXPECT_EQ(StoredSettings::ReadInt("Level"), 0);
  EXPECT_TRUE(store_->All().empty());
}

// Each Read fills the cache, so the next one shows whether the change in between was noticed. That
// has to hold for writes that bypass StoredSettings and for a change of store.
TEST_F(StoredSettingsTest, ACachedKeyFollowsEveryWriteTheStoreTakesAndAnotherStore) {
  CachedStoredInt zone(keys::IsEnemyZone);
  EXPECT_EQ(zone.Read(), 0);
  StoredSettings::WriteInt(keys::IsEnemyZone, 1);
  EXPECT_EQ(zone.Read(), 1);
  store_->Write("IsEnemyZone", 0);  // straight into the store, as a script's store line does
  EXPECT_EQ(zone.Read(), 0);
  store_->Write("TotalCoins", 7);  // another key changes nothing
  EXPECT_EQ(zone.Read(), 0);
  store_->Write("IsEnemyZone", 5);
  EXPECT_EQ(zone.Read(), 5);

  auto other = SqliteStore::InMemory();
  StoredSettings::Use(other.get());
  // The new store has no such key, so the default 0 must replace the cached 5.
  EXPECT_EQ(zone.Read(), 0);
  StoredSettings::Use(nullptr);
  EXPECT_EQ(zone.Read(), 0);
  // Brings back the 5 still held there, and takes the shared pointer off `other` before it is
  // destroyed.
  StoredSettings::Use(store_.get());
  EXPECT_EQ(zone.Read(), 5);
}

}  // namespace
}  // namespace td
