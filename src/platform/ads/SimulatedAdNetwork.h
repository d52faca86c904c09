#pragma once
// SimulatedAdNetwork: the advertising service of desktop and headless runs.
//
// Implements:
//  - Initialize: ready at the next frame;
//  - loads that take loadSeconds of real (unscaled) frame time, then fill or fail by the fill
//    switch; banners show themselves once loaded;
//  - no network, no ads: a load asked for or completing while the device is unreachable fails
//    (its failed-to-load event), and loads work again once the network is back;
//  - a shown interstitial or rewarded video covers the screen with a countdown of
//    countdownSeconds and a close button (the ScreenCover the input gives every press to);
//    a rewarded video earns its reward when the countdown ends; closing it earlier earns none;
//  - while one is on screen it holds the game, as an ad does that takes a phone's screen from
//    the app: the countdown and the loads go on in held frames, but their events wait and reach
//    the game, in the order they happened, in the first frame it runs again;
//  - answers from a script (Answer: earn, close, fail), and an auto-close for unattended runs;
//  - counters since launch for the scenario runner's dump.
// Leaves out:
//  - real creatives, clicks through to a store page, frequency capping by the network.
// Events are queued and delivered at the input step of the next game frame (the main thread);
// ticking uses unscaled time, because an ad loads and plays while the game's time stands still.
// A queued show, reward or close event keeps its ad alive until delivered, as an SDK does: a
// reward handler that replaces the ad object with a fresh request still gets the close after.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace td {

struct AdCounters {
  int interstitialShown = 0;
  int rewardedShown = 0;
  int requestedInterstitial = 0;
  int requestedRewarded = 0;
  int requestedBanner = 0;
};

enum class AdAnswer { Earn,
                      Close,
                      Fail };

class SimulatedAdNetwork final : public AdService, public FrameSystem, public ScreenCover {
 public:
  struct OnScreen {
    AdKind kind;
    float secondsLeft;  // of the countdown; 0 once it has run out
    bool rewardEarned;
  };

  void Initialize(std::function<void()> onInitialized) override;

  // ---- switches ----
  void SetFill(bool fill) { fill_ = fill; }
  bool fill() const { return fill_; }
  // [Limit: >= 0] seconds
  void SetLoadSeconds(float seconds) { loadSeconds_ = seconds; }
  void SetCountdownSeconds(float seconds) { countdownSeconds_ = seconds; }
  // Unattended runs: an ad closes itself once its countdown has run out.
  void SetAutoClose(bool autoClose) { autoClose_ = autoClose; }
  // Whether the device reaches the internet; unset: always.
  void SetReachability(std::function<bool()> reachable) { reachable_ = std::move(reachable); }
  bool autoClose() const { return autoClose_; }

  // ---- what is on screen ----
  std::optional<OnScreen> onScreen() const;
  bool bannerShown() const;
  // The kind of the ad that was answered, or nothing when no ad was on screen.
  std::optional<AdKind> Answer(AdAnswer answer);
  const AdCounters& counters() const { return counters_; }

  // The close button, in canvas reference units: a square in the top-right corner, this far
  // from the right and the top edges.
  static constexpr float kCloseRight = 30, kCloseTop = 40, kCloseSize = 90;

  // ---- ScreenCover ----
  bool coversScreen() const override { return showing_ != nullptr; }
  void PointerReleased(Vector2 position, Vector2 windowSize) override;

  // ---- FrameSystem: delivers events and advances loads and countdowns (step 4) ----
  void InputSnapshot(World& world) override;
  bool HoldsGame() const override { return coversScreen(); }
  // Loads and the countdown go on; their events wait for the game.
  void HeldFrame(World& /*world*/, float unscaledDt) override { Advance(unscaledDt); }
  // For tests and tools without a world: Advance, then deliver what is queued.
  void Tick(float unscaledDt);

 protected:
  void Load(const std::shared_ptr<AdObject>& ad) override;
  void Show(const std::shared_ptr<AdObject>& ad) override;
  void Destroy(AdObject& ad) override;

 private:
  struct PendingLoad {
    std::weak_ptr<AdObject> ad;
    float secondsLeft;
    bool askedOffline;
  };

  void Queue(std::function<void()> event) { events_.push_back(std::move(event)); }
  void Close(bool earn);
  void EarnReward();
  void Advance(float unscaledDt);
  void Deliver();
  bool online() const { return !reachable_ || reachable_(); }

  bool fill_ = true;
  float loadSeconds_ = 0.5f;
  float countdownSeconds_ = 5.0f;
  bool autoClose_ = false;
  std::function<bool()> reachable_;
  std::vector<PendingLoad> loads_;
  std::vector<std::weak_ptr<BannerView>> banners_;
  std::shared_ptr<AdObject> showing_;  // held while on screen, as a real SDK holds its activity
  float showingSecondsLeft_ = 0;
  bool showingEarned_ = false;
  std::deque<std::function<void()>> events_;
  AdCounters counters_;
};

}  // namespace td
