#include "ads/IntersitialAds.h"

#include "ads/AdUnits.h"
#include "state/StoredSettings.h"

namespace td {

void IntersitialAds::Awake() {
  // The only initialisation of the service: the banner and the rewarded videos rely on it.
  if (AdService* ads = world().Service<AdService>()) ads->Initialize([] {});
}

void IntersitialAds::Start() {
  interstitial_Ad_ID = ad_units::kInterstitial;
  // The first run of a launch has no interstitial at all.
  if (StoredSettings::ReadInt(keys::TotalPlayCount) > 0) RequestInterstitial();
}

void IntersitialAds::RequestInterstitial() {
  AdService* ads = world().Service<AdService>();
  if (!ads) return;
  interstitial_Ad = ads->CreateInterstitial(interstitial_Ad_ID);
  interstitial_Ad->OnAdLoaded.Subscribe(*this, &IntersitialAds::HandleOnAdLoaded);
  interstitial_Ad->LoadAd(AdRequest{});
}

void IntersitialAds::ShowAd() {
  // One still loading is skipped, not waited for: that session passes without an ad.
  if (!interstitial_Ad || !interstitial_Ad->IsLoaded() || StoredSettings::ReadInt(keys::IsAdsOpened) != 1) return;
  interstitial_Ad->Show();
  RequestInterstitial();
}

}  // namespace td
