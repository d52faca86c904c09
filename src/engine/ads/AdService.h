#pragma once
// The advertising service, shaped like a mobile ad SDK: initialise once, then make
// interstitial, rewarded and banner objects for ad units, load them with an (empty) request and
// show them. Every event is delivered on the main thread, between frames (at the input step).
//
// The ad objects are handles owned by the game's components. The service holds an ad only
// while it is on screen or has events waiting; an ad dropped while it loads never reports.

#include <functional>
#include <memory>
#include <string>

#include "engine/ads/Event.h"

namespace td {

enum class AdKind { Interstitial,
                    Rewarded,
                    Banner };
const char* AdKindName(AdKind kind);  // "interstitial", "rewarded", "banner"

// An ad request: the game sends no keywords and no targeting.
struct AdRequest {};

struct AdError {
  std::string message;
};

struct Reward {
  std::string type = "reward";
  double amount = 1;
};

enum class AdSize { Banner };  // the standard 320 x 50 banner
enum class AdPosition { Top,
                        Bottom };

class AdService;

class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  virtual ~AdObject() = default;
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  AdKind kind() const { return kind_; }
  const std::string& adUnitId() const { return adUnitId_; }
  // Interstitials and rewarded videos: loaded until shown. Banners: loaded once filled.
  bool IsLoaded() const { return loaded_; }
  void LoadAd(const AdRequest& request);
  void Destroy();
  bool destroyed() const { return destroyed_; }

  Event<> OnAdLoaded;
  Event<const AdError&> OnAdFailedToLoad;
  Event<> OnAdOpening;
  Event<> OnAdClosed;
  Event<const AdError&> OnAdFailedToShow;

 protected:
  AdObject(AdService& service, AdKind kind, std::string adUnitId)
      : service_(&service), kind_(kind), adUnitId_(std::move(adUnitId)) {}

  AdService* service_;

 private:
  friend class AdService;
  AdKind kind_;
  std::string adUnitId_;
  bool loaded_ = false;
  bool destroyed_ = false;
};

class InterstitialAd final : public AdObject {
 public:
  InterstitialAd(AdService& service, std::string adUnitId) : AdObject(service, AdKind::Interstitial, std::move(adUnitId)) {}
  void Show();
};

class RewardedAd final : public AdObject {
 public:
  RewardedAd(AdService& service, std::string adUnitId) : AdObject(service, AdKind::Rewarded, std::move(adUnitId)) {}
  void Show();
  // At most once per show, when the video was watched far enough.
  Event<const Reward&> OnUserEarnedReward;
};

class BannerView final : public AdObject {
 public:
  BannerView(AdService& service, std::string adUnitId, AdSize size, AdPosition position)
      : AdObject(service, AdKind::Banner, std::move(adUnitId)), size_(size), position_(position) {}
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  // A loaded banner shows itself; Hide and Show switch it off and on again.
  void Show();
  void Hide();
  bool hidden() const { return hidden_; }

 private:
  friend class AdService;
  AdSize size_;
  AdPosition position_;
  bool hidden_ = false;
};

class AdService {
 public:
  virtual ~AdService() = default;

  // The completion runs on the main thread once the service is ready.
  virtual void Initialize(std::function<void()> onInitialized) = 0;

  std::shared_ptr<InterstitialAd> CreateInterstitial(std::string adUnitId);
  std::shared_ptr<RewardedAd> CreateRewarded(std::string adUnitId);
  std::shared_ptr<BannerView> CreateBanner(std::string adUnitId, AdSize size, AdPosition position);

 protected:
  friend class AdObject;
  friend class InterstitialAd;
  friend class RewardedAd;
  friend class BannerView;

  virtual void Load(const std::shared_ptr<AdObject>& ad) = 0;
  virtual void Show(const std::shared_ptr<AdObject>& ad) = 0;
  virtual void Destroy(AdObject& ad) = 0;
  virtual void BannerVisibilityChanged(BannerView& /*banner*/) {}

  static void SetLoaded(AdObject& ad, bool loaded) { ad.loaded_ = loaded; }
};

}  // namespace td
