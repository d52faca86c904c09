/*
 * Carries a rewarded video from request to payout. Start looks up the menu and gift components and
 * requests the first video; ShowAd puts it on screen, and from there the service's events drive
 * the rest. An earned reward is dispatched on the stored RewardType, while a close or a failed
 * show frees the colour button; each of the three events also requests a fresh video.
 */
#include "ads/RewardedAds.h"

#include "ads/AdUnits.h"
#include "menu/GiftRew.h"
#include "menu/MainMenu.h"
#include "state/StoredSettings.h"

namespace td {

void RewardedAds::Start() {
  if (GameObject* canvas = world().Find("/Canvas")) {
    mainmenu = canvas->GetComponent<MainMenu>();
    giftRew = canvas->GetComponent<GiftRew>();
  }
  rewardedAd_ID = ad_units::kRewarded;
  RequestRewardedVideo();
}

void RewardedAds::RequestRewardedVideo() {
  AdService* ads = world().Service<AdService>();
  // With no ad service rewardedAd stays null from Start on, and ShowAd answers false.
  if (!ads) return;
  rewardedAd = ads->CreateRewarded(rewardedAd_ID);
  rewardedAd->OnUserEarnedReward.Subscribe(*this, &RewardedAds::HandleUserEarnedReward);
  rewardedAd->OnAdClosed.Subscribe(*this, &RewardedAds::HandleRewardedAdClosed);
  rewardedAd->OnAdFailedToShow.Subscribe(*this, &RewardedAds::HandleRewardedAdFailedToShow);
  rewardedAd->LoadAd(AdRequest{});
}

bool RewardedAds::ShowAd() {
  // Refusals return before isClicked is touched, so the menu's button stays as it was.
  if (!rewardedAd || !rewardedAd->IsLoaded() || StoredSettings::ReadInt(keys::IsAdsOpened) != 1) return false;
  rewardedAd->Show();
  if (mainmenu) mainmenu->isClicked = true;
  return true;
}

void RewardedAds::HandleUserEarnedReward(const Reward&) {
  // Counted before the type is looked at, so a video that matches no offer still counts.
  StoredSettings::Add(keys::WatchedRewardedCount, 1);
  const int type = StoredSettings::ReadInt(keys::RewardType);
  switch (type) {
    case reward::kColourWheel:
      if (mainmenu) mainmenu->StartRoutine(mainmenu->Spin());
      break;
    case reward::kGift:
      if (giftRew) giftRew->ShowGiftReward();
      break;
    case reward::kSkipLevel:
      if (mainmenu) mainmenu->NextLevel();
      break;
    case reward::kFinishBonus:
      if (mainmenu) mainmenu->GetFinishBonus();
      break;
    default:
      break;
  }
  // The offer is spent: another reward event before a new offer is stored pays nothing.
  StoredSettings::WriteInt(keys::RewardType, reward::kNone);
  RequestRewardedVideo();
}

void RewardedAds::HandleRewardedAdClosed() {
  RequestRewardedVideo();
  ReleaseColourButton();
}

// A video that never showed must not leave the colour button dead for the rest of the scene.
void RewardedAds::HandleRewardedAdFailedToShow(const AdError&) {
  RequestRewardedVideo();
  ReleaseColourButton();
}

// The wheel turn the video paid for holds the button itself until it ends.
void RewardedAds::ReleaseColourButton() {
  if (mainmenu && !mainmenu->spinning()) mainmenu->isClicked = false;
}

}  // namespace td
