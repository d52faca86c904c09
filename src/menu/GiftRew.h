#pragma once
// The coin gift of the start screen, paid for by a rewarded video: a panel shows between 420
// and 779 coins, added to the total at once.

#include "engine/scene/World.h"
#include "engine/ui/Text.h"

namespace td {

class GameStart;
class RewardedAds;

class GiftRew : public Behaviour<GiftRew> {
 public:
  TD_COMPONENT(GiftRew)

  Ref<RewardedAds> rewarded;
  Ref<Text> giftAmount;
  Ref<Text> totalCoin;
  Ref<GameObject> GiftPanel;
  Ref<GameObject> StartPanel;
  Ref<GameObject> StartThings;
  Ref<GameObject> GiftConnect;
  Ref<GameStart> gstart;
  Ref<GameObject> Giftprep;  // the offer panel, closed once its video or its reward shows

  void Start() override;
  void GiftBtn();
  void ShowGiftReward();
  void OkBtn();
  void GiftConM();

 private:
  void CloseOffer();
};

}  // namespace td
