#pragma once
// Initialises the advertising service with every level scene and keeps one interstitial
// loading; the run end shows it when the pacing says one is due.

#include <memory>
#include <string>

#include "engine/ads/AdService.h"
#include "engine/scene/World.h"

namespace td {

class IntersitialAds : public Behaviour<IntersitialAds> {
 public:
  TD_COMPONENT(IntersitialAds)

  std::shared_ptr<InterstitialAd> interstitial_Ad;
  std::string interstitial_Ad_ID;

  void Awake() override;
  void Start() override;
  // Shows the loaded interstitial while ads are on, then loads the next one at once.
  void ShowAd();
  void HandleOnAdLoaded() {}

 private:
  void RequestInterstitial();
};

}  // namespace td
