#pragma once
// An upgrade button that tells whether the coins cover its price: while they do not, its face
// is greyed and the price turns red, so a tap that cannot buy is expected, not a surprise.
// Reads the store every frame (two integers), so it follows a purchase, a gift or a reward at
// once without anyone telling it.

#include "engine/render/Color.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "state/StoredKeys.h"

namespace td {

class PriceLook : public Behaviour<PriceLook> {
 public:
  TD_COMPONENT(PriceLook)

  // Set in the scene.
  const StoredKey* priceKey = nullptr;
  const StoredKey* levelKey = nullptr;
  Ref<Image> face;
  Ref<Text> price;
  Color faceColor, greyColor, priceColor, shortColor;

  void LateUpdate() override;
  // Whether the coins cover the price of a level that can still be bought.
  bool affordable() const;
};

}  // namespace td
