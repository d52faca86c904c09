/*
 * Sets four stored counters to zero; IntersitialAds requests nothing at its Start while
 * TotalPlayCount is still 0.
 */
#include "ads/PlayedSession.h"

#include "state/StoredSettings.h"

namespace td {

void PlayedSession::Awake() {
  StoredSettings::WriteInt(keys::PlayedSession, 0);
  StoredSettings::WriteInt(keys::WatchedRewardedCount, 0);
  StoredSettings::WriteInt(keys::PlayedNormalAds, 0);
  StoredSettings::WriteInt(keys::TotalPlayCount, 0);
}

}  // namespace td
