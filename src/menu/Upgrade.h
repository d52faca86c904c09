#pragma once
// The rule both upgrades share, each over its own pair of keys: buying is allowed while the
// level is at most 14 and the coins cover the price; a purchase pays the price, raises the level
// by one and the price by 150 up to level 5, by 500 from level 6 on.

#include "state/StoredSettings.h"

namespace td::upgrade {

inline constexpr int kLastBuyableLevel = 14;

// True when the purchase happened.
inline bool Buy(const StoredKey& levelKey, const StoredKey& priceKey) {
  const int coins = StoredSettings::ReadInt(keys::TotalCoins);
  const int price = StoredSettings::ReadInt(priceKey);
  const int level = StoredSettings::ReadInt(levelKey);
  if (coins < price || level > kLastBuyableLevel) return false;
  StoredSettings::Add(keys::TotalCoins, -static_cast<int64_t>(price));
  StoredSettings::Add(levelKey, 1);
  const int newLevel = StoredSettings::ReadInt(levelKey);
  StoredSettings::Add(priceKey, newLevel > 5 ? 500 : 150);
  return true;
}

}  // namespace td::upgrade
