#pragma once
// Fetches the six remote ad settings and copies them into the store, where the ad components
// and the results screen read them. The game never waits for the fetch; a completion replaces
// the stored copies, which persist across launches.

#include "engine/remote/RemoteConfig.h"
#include "engine/scene/World.h"

namespace td {

class RemoteScript : public Behaviour<RemoteScript> {
 public:
  TD_COMPONENT(RemoteScript)

  struct userAttributes {};
  struct appAttributes {};

  bool isAdsOn = true;
  bool isBannerOn = true;
  bool isFailsTriggerAds = true;
  int AdsFreq1 = 3;
  int AdsFreq2 = 4;
  int ReqSesstoGoOnline = 4;

  void Awake() override;
  // Every completion is copied, whatever its origin: a missing key stores false or 0.
  void SetAdsState(const RemoteFetchResponse& response);
};

}  // namespace td
