#pragma once
// The three ad unit identifiers are settings of the build (CMake: TROOPDASH_AD_UNIT_BANNER,
// TROOPDASH_AD_UNIT_INTERSTITIAL, TROOPDASH_AD_UNIT_REWARDED); the values below are the ones the
// simulated network answers to.

namespace td::ad_units {

#ifndef TROOPDASH_AD_UNIT_BANNER
#define TROOPDASH_AD_UNIT_BANNER "troopdash-banner"
#endif
#ifndef TROOPDASH_AD_UNIT_INTERSTITIAL
#define TROOPDASH_AD_UNIT_INTERSTITIAL "troopdash-interstitial"
#endif
#ifndef TROOPDASH_AD_UNIT_REWARDED
#define TROOPDASH_AD_UNIT_REWARDED "troopdash-rewarded"
#endif

inline constexpr const char* kBanner = TROOPDASH_AD_UNIT_BANNER;
inline constexpr const char* kInterstitial = TROOPDASH_AD_UNIT_INTERSTITIAL;
inline constexpr const char* kRewarded = TROOPDASH_AD_UNIT_REWARDED;

}  // namespace td::ad_units
