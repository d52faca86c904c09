#pragma once

// Every key the game keeps in StoredSettings, with the default it is always read with.
// A key is read with one default everywhere, so code reads through these constants
// rather than spelling the text and the number again.
//
// The store keeps any 32-bit value, but a few keys are read into the range the game can run
// (a save edited by hand or by a designer may hold anything): coins and levels are never
// negative, the income level stops at its cap and the troop level at the largest crowd the
// game is built for.

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace td {

struct StoredKey {
  std::string_view name;                                // case-sensitive
  int32_t fallback;                                     // answered while the key has never been written
  int32_t least = std::numeric_limits<int32_t>::min();  // reads are clamped to [least, most]
  int32_t most = std::numeric_limits<int32_t>::max();
  constexpr bool clamps() const {
    return least != std::numeric_limits<int32_t>::min() || most != std::numeric_limits<int32_t>::max();
  }
};

// The largest starting crowd: the crowd benchmarks run 5 000 members. The purchase cap is 15,
// but designers start big crowds by setting the key.
inline constexpr int32_t kMaxTroopLevel = 5000;
// The income upgrade's last level (bought up to 14, then one more).
inline constexpr int32_t kMaxIncomeLevel = 15;

// What "RewardType" holds: the menu and the gift store the offer, the rewarded video pays it.
namespace reward {
enum Kind : int { kNone = 0,
                  kColourWheel = 1,
                  kGift = 2,
                  kSkipLevel = 3,
                  kFinishBonus = 4 };
}  // namespace reward

namespace keys {

// Progress and economy.
inline constexpr StoredKey TotalCoins{"TotalCoins", 500, 0};
inline constexpr StoredKey TroopLevel{"TroopLevel", 1, 0, kMaxTroopLevel};  // bought up to 15
inline constexpr StoredKey TroopPrice{"TroopPrice", 100};
inline constexpr StoredKey IncomeLevel{"IncomeLevel", 1, 0, kMaxIncomeLevel};
inline constexpr StoredKey IncomePrice{"IncomePrice", 100};
inline constexpr StoredKey Level{"Level", 0, 0};              // index of the next level record
inline constexpr StoredKey LevelC{"LevelC", 0, 0};            // levels completed
inline constexpr StoredKey CurrentEarn{"CurrentEarn", 0, 0};  // coins the bonus would add
inline constexpr StoredKey PlayerColor{"PlayerColor", 0};     // [0, 7]
// The offer a rewarded video pays for, one of the kinds below (saves keep the number).
inline constexpr StoredKey RewardType{"RewardType", 0};

// Settings: 1 on, 0 off.
inline constexpr StoredKey isVibration{"isVibration", 1};
inline constexpr StoredKey isSound{"isSound", 1};
inline constexpr StoredKey isMusic{"isMusic", 1};

// Ad settings, copied from the remote configuration at every completed fetch.
inline constexpr StoredKey IsAdsOpened{"IsAdsOpened", 1};
inline constexpr StoredKey IsBannerOpened{"IsBannerOpened", 1};
inline constexpr StoredKey IsFailTriggerAds{"IsFailTriggerAds", 1};
inline constexpr StoredKey AdsFreq1{"AdsFreq1", 3};
inline constexpr StoredKey AdsFreq2{"AdsFreq2", 4};
inline constexpr StoredKey ReqSessToOnline{"ReqSessToOnline", 4};  // 0: never

// Counters of the current launch; the boot scene sets them to 0, not the store.
inline constexpr StoredKey PlayedSession{"PlayedSession", 0};
inline constexpr StoredKey TotalPlayCount{"TotalPlayCount", 0};
inline constexpr StoredKey WatchedRewardedCount{"WatchedRewardedCount", 0};
// Only ever set to 0 at launch and never read; 0 keeps the table uniform.
inline constexpr StoredKey PlayedNormalAds{"PlayedNormalAds", 0};

// Run flags passed between components during a run; never reset at launch.
inline constexpr StoredKey IsEnemyZone{"IsEnemyZone", 0};
inline constexpr StoredKey TowerPassed{"TowerPassed", 1};

inline constexpr std::array<StoredKey, 25> All{
    TotalCoins,
    TroopLevel,
    TroopPrice,
    IncomeLevel,
    IncomePrice,
    Level,
    LevelC,
    CurrentEarn,
    PlayerColor,
    RewardType,
    isVibration,
    isSound,
    isMusic,
    IsAdsOpened,
    IsBannerOpened,
    IsFailTriggerAds,
    AdsFreq1,
    AdsFreq2,
    ReqSessToOnline,
    PlayedSession,
    TotalPlayCount,
    WatchedRewardedCount,
    PlayedNormalAds,
    IsEnemyZone,
    TowerPassed,
};

// What the player earns: a finish's coins, a purchase, a reward, a level completed or skipped.
// The store has each change of these on the disk before the game goes on.
inline constexpr std::array<StoredKey, 9> Earned{
    TotalCoins,
    TroopLevel,
    TroopPrice,
    IncomeLevel,
    IncomePrice,
    Level,
    LevelC,
    CurrentEarn,
    PlayerColor,
};

}  // namespace keys
}  // namespace td
