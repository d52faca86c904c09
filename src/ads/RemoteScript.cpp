/*
 * Subscribes to the fetch result, starts the fetch and, on completion, copies six values through
 * its own fields into StoredSettings, booleans as 1 or 0.
 */
#include "ads/RemoteScript.h"

#include "state/StoredSettings.h"

namespace td {

void RemoteScript::Awake() {
  RemoteConfig* remote = world().Service<RemoteConfig>();
  if (!remote) return;
  // Subscribed before the fetch starts, so even a completion delivered during that call would
  // reach the handler.
  remote->FetchCompleted.Subscribe(*this, &RemoteScript::SetAdsState);
  remote->FetchAsync(RemoteUserAttributes{}, RemoteAppAttributes{});
}

void RemoteScript::SetAdsState(const RemoteFetchResponse&) {
  const RemoteConfig* remote = world().Service<RemoteConfig>();
  if (!remote) return;
  isAdsOn = remote->GetBool("isAdsOn", false);
  // Readers compare with exactly 1, so a stored 0 makes both ShowAd methods return without showing
  // anything.
  StoredSettings::WriteInt(keys::IsAdsOpened, isAdsOn ? 1 : 0);
  isBannerOn = remote->GetBool("isBannerOn", false);
  StoredSettings::WriteInt(keys::IsBannerOpened, isBannerOn ? 1 : 0);
  AdsFreq1 = remote->GetInt("AdsFrequancy1", 0);
  AdsFreq2 = remote->GetInt("AdsFrequancy2", 0);
  StoredSettings::WriteInt(keys::AdsFreq1, AdsFreq1);
  StoredSettings::WriteInt(keys::AdsFreq2, AdsFreq2);
  isFailsTriggerAds = remote->GetBool("isFailsTriggerAds", false);
  StoredSettings::WriteInt(keys::IsFailTriggerAds, isFailsTriggerAds ? 1 : 0);
  ReqSesstoGoOnline = remote->GetInt("ReqSesstoGoOnline", 0);
  StoredSettings::WriteInt(keys::ReqSessToOnline, ReqSesstoGoOnline);
}

}  // namespace td
