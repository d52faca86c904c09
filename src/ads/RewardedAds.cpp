#include "ads/RewardedAds.h"

#include "ads/AdUnits.h"
#include "menu/MainMenu.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
enum RewardType { kNone = 0, kColourWheel = 1, kGift = 2, kSkipLevel = 3, kFinishBonus = 4 };
}  // namespace

void RewardedAds::Start() {
  if (GameObject* canvas = world().Find("/Canvas")) mainmenu = canvas->GetComponent<MainMenu>();
  rewardedAd_ID = ad_units::kRewarded;
  RequestRewardedVideo();
}

void RewardedAds::RequestRewardedVideo() {
  AdService* ads = world().Service<AdService>();
  if (!ads) return;
  rewardedAd = ads->CreateRewarded(rewardedAd_ID);
  rewardedAd->OnUserEarnedReward.Subscribe(*this, &RewardedAds::HandleUserEarnedReward);
  rewardedAd->OnAdClosed.Subscribe(*this, &RewardedAds::HandleRewardedAdClosed);
  rewardedAd->OnAdFailedToShow.Subscribe(*this, &RewardedAds::HandleRewardedAdFailedToShow);
  rewardedAd->LoadAd(AdRequest{});
}

void RewardedAds::ShowAd() {
  if (!rewardedAd || !rewardedAd->IsLoaded() || StoredSettings::ReadInt(keys::IsAdsOpened) != 1) return;
  rewardedAd->Show();
  if (mainmenu) mainmenu->isClicked = true;
}

void RewardedAds::HandleUserEarnedReward(const Reward&) {
  StoredSettings::WriteInt(keys::WatchedRewardedCount, StoredSettings::ReadInt(keys::WatchedRewardedCount) + 1);
  const int type = StoredSettings::ReadInt(keys::RewardType);
  if (mainmenu) {
    if (type == kSkipLevel) mainmenu->NextLevel();
    if (type == kFinishBonus) mainmenu->GetFinishBonus();
  }
  StoredSettings::WriteInt(keys::RewardType, kNone);
  RequestRewardedVideo();
}

void RewardedAds::HandleRewardedAdClosed() {
  RequestRewardedVideo();
  if (mainmenu) mainmenu->isClicked = false;
}

void RewardedAds::HandleRewardedAdFailedToShow(const AdError&) { RequestRewardedVideo(); }

}  // namespace td
