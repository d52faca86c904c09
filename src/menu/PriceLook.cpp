#include "menu/PriceLook.h"

#include "menu/Upgrade.h"
#include "state/StoredSettings.h"

namespace td {

bool PriceLook::affordable() const {
  if (!priceKey || !levelKey) return true;
  return StoredSettings::ReadInt(keys::TotalCoins) >= StoredSettings::ReadInt(*priceKey) &&
         StoredSettings::ReadInt(*levelKey) <= upgrade::kLastBuyableLevel;
}

void PriceLook::LateUpdate() {
  // A level past the last one shows no price at all: nothing to grey.
  const bool maxed = levelKey && StoredSettings::ReadInt(*levelKey) > upgrade::kLastBuyableLevel;
  const bool can = maxed || affordable();
  if (face) face->color = can ? faceColor : greyColor;
  if (price) price->color = can ? priceColor : shortColor;
}

}  // namespace td
