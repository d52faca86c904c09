#pragma once
// The banner at the bottom of the screen during a run, requested 2.5 s after the level starts
// while banners are on; the menu destroys it before every scene load.

#include <memory>

#include "engine/ads/AdService.h"
#include "engine/scene/World.h"

namespace td {

class BannerAds : public Behaviour<BannerAds> {
 public:
  TD_COMPONENT(BannerAds)

  std::shared_ptr<BannerView> bannerView;

  void Start() override;
  void DestroyBanner();
  Routine bannerwaiter(AdRequest request);

 private:
  void RequestBanner();
};

}  // namespace td
