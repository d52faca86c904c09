/*
 * Passes the ad objects' calls on to the service that created them. Load and Show hand over shared
 * ownership of the ad, so it must live in a shared_ptr, as the Create functions arrange.
 */
#include "engine/ads/AdService.h"

namespace td {

const char* AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    case AdKind::Banner: return "banner";
  }
  return "?";
}

void AdObject::LoadAd(const AdRequest&) {
  if (!destroyed_) service_->Load(shared_from_this());
}

void AdObject::Destroy() {
  if (destroyed_) return;
  // Set before the service is told, so a Destroy that comes back from it returns at once.
  destroyed_ = true;
  loaded_ = false;
  service_->Destroy(*this);
}

void InterstitialAd::Show() {
  if (!destroyed()) service_->Show(shared_from_this());
}

void RewardedAd::Show() {
  if (!destroyed()) service_->Show(shared_from_this());
}

void BannerView::Show() {
  // The service hears only of real changes: a new banner is not hidden, so Show does nothing until
  // Hide has run.
  if (destroyed() || !hidden_) return;
  hidden_ = false;
  service_->BannerVisibilityChanged(*this);
}

void BannerView::Hide() {
  if (destroyed() || hidden_) return;
  hidden_ = true;
  service_->BannerVisibilityChanged(*this);
}

std::shared_ptr<InterstitialAd> AdService::CreateInterstitial(std::string adUnitId) {
  return std::make_shared<InterstitialAd>(*this, std::move(adUnitId));
}

std::shared_ptr<RewardedAd> AdService::CreateRewarded(std::string adUnitId) {
  return std::make_shared<RewardedAd>(*this, std::move(adUnitId));
}

std::shared_ptr<BannerView> AdService::CreateBanner(std::string adUnitId, AdSize size, AdPosition position) {
  return std::make_shared<BannerView>(*this, std::move(adUnitId), size, position);
}

}  // namespace td
