/*
 * Creates the banner view at once when the stored switch is 1, but loads an ad into it only after
 * a wait.
 */
#include "ads/BannerAds.h"

#include "ads/AdUnits.h"
#include "state/StoredSettings.h"

namespace td {

void BannerAds::Start() {
  if (StoredSettings::ReadInt(keys::IsBannerOpened) == 1) RequestBanner();
}

void BannerAds::RequestBanner() {
  AdService* ads = world().Service<AdService>();
  if (!ads) return;
  bannerView = ads->CreateBanner(ad_units::kBanner, AdSize::Banner, AdPosition::Bottom);
  StartRoutine(bannerwaiter(AdRequest{}));
}

Routine BannerAds::bannerwaiter(AdRequest request) {
  co_await WaitSeconds(2.5f);
  // DestroyBanner may have emptied the pointer during the wait.
  if (bannerView) bannerView->LoadAd(request);
}

void BannerAds::DestroyBanner() {
  if (!bannerView) return;
  bannerView->Destroy();
  bannerView.reset();
}

}  // namespace td
