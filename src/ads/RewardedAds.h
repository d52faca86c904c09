#pragma once
// Keeps one rewarded video loaded, shows it when an offer is taken and pays the reward the
// offer stored in "RewardType" when the service reports it earned.
// Reward types: 1 colour wheel, 2 gift, 3 skip the failed level, 4 the finish bonus.

#include <memory>
#include <string>

#include "engine/ads/AdService.h"
#include "engine/scene/World.h"

namespace td {

class GiftRew;
class MainMenu;

class RewardedAds : public Behaviour<RewardedAds> {
 public:
  TD_COMPONENT(RewardedAds)

  Ref<MainMenu> mainmenu;
  Ref<GiftRew> giftRew;
  std::shared_ptr<RewardedAd> rewardedAd;
  std::string rewardedAd_ID;

  void Start() override;
  // True when the video went on screen.
  bool ShowAd();

  void HandleUserEarnedReward(const Reward& reward);
  void HandleRewardedAdClosed();
  void HandleRewardedAdFailedToShow(const AdError& error);
  void HandleOnAdLoaded() {}

 private:
  void RequestRewardedVideo();
  void ReleaseColourButton();
};

}  // namespace td
