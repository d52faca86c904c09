/*
 * Plays the part of an ad network with timers and a queue of callbacks. Load adds a timed entry
 * and Show puts one ad in the single on-screen slot; Advance runs both clocks, and Deliver hands
 * the queued events to the game. Load, Show and Answer never invoke a handler themselves, so
 * callers get every outcome, failures included, at a later delivery.
 */
#include "platform/ads/SimulatedAdNetwork.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace td {

void SimulatedAdNetwork::Initialize(std::function<void()> onInitialized) {
  if (onInitialized) Queue(std::move(onInitialized));
}

std::optional<SimulatedAdNetwork::OnScreen> SimulatedAdNetwork::onScreen() const {
  if (!showing_) return std::nullopt;
  return OnScreen{showing_->kind(), showingSecondsLeft_, showingEarned_};
}

bool SimulatedAdNetwork::bannerShown() const {
  for (const auto& weak : banners_)
    if (auto banner = weak.lock(); banner && banner->IsLoaded() && !banner->hidden() && !banner->destroyed()) return true;
  return false;
}

void SimulatedAdNetwork::Load(const std::shared_ptr<AdObject>& ad) {
  switch (ad->kind()) {
    case AdKind::Interstitial: ++counters_.requestedInterstitial; break;
    case AdKind::Rewarded: ++counters_.requestedRewarded; break;
    case AdKind::Banner:
      ++counters_.requestedBanner;
      // A banner that is loaded again is already listed, so bannerShown meets it once.
      if (std::none_of(banners_.begin(), banners_.end(), [&](const auto& w) { return w.lock() == ad; }))
        banners_.push_back(std::static_pointer_cast<BannerView>(ad));
      break;
  }
  loads_.push_back({ad, loadSeconds_, !online()});
}

void SimulatedAdNetwork::Show(const std::shared_ptr<AdObject>& ad) {
  auto fail = [this, ad](const char* why) {
    Queue([ad, why] { ad->OnAdFailedToShow.Invoke(AdError{why}); });
  };
  if (!ad->IsLoaded()) return fail("the ad is not loaded");
  if (showing_) return fail("another ad is on screen");
  SetLoaded(*ad, false);  // a shown ad is used up
  showing_ = ad;
  showingSecondsLeft_ = countdownSeconds_;
  showingEarned_ = false;
  if (ad->kind() == AdKind::Interstitial)
    ++counters_.interstitialShown;
  else
    ++counters_.rewardedShown;
  Queue([ad] { ad->OnAdOpening.Invoke(); });
}

void SimulatedAdNetwork::Destroy(AdObject& ad) {
  // Frees the screen slot without queuing a close event; an ad that is still loading is dropped
  // later by the destroyed check in Advance.
  if (showing_.get() == &ad) showing_.reset();
}

std::optional<AdKind> SimulatedAdNetwork::Answer(AdAnswer answer) {
  if (!showing_) return std::nullopt;
  const AdKind kind = showing_->kind();
  if (answer == AdAnswer::Fail) {
    // It never made it onto the screen: it is not counted as shown.
    if (kind == AdKind::Interstitial)
      --counters_.interstitialShown;
    else
      --counters_.rewardedShown;
    // The event copies the pointer before the slot is cleared, so the ad outlives the reset.
    Queue([ad = showing_] { ad->OnAdFailedToShow.Invoke(AdError{"the ad failed to show"}); });
    showing_.reset();
  } else {
    Close(answer == AdAnswer::Earn);
  }
  return kind;
}

void SimulatedAdNetwork::EarnReward() {
  // With auto-close off, Advance calls this on every step after the countdown reaches 0; the flag
  // keeps the reward to one per showing.
  if (showingEarned_ || !showing_ || showing_->kind() != AdKind::Rewarded) return;
  showingEarned_ = true;
  Queue([ad = showing_] { static_cast<RewardedAd&>(*ad).OnUserEarnedReward.Invoke(Reward{}); });
}

void SimulatedAdNetwork::Close(bool earn) {
  if (!showing_) return;
  // The reward is queued ahead of the close, so handlers hear of it first.
  if (earn) EarnReward();
  Queue([ad = showing_] { ad->OnAdClosed.Invoke(); });
  showing_.reset();
}

void SimulatedAdNetwork::PointerReleased(Vector2 position, Vector2 windowSize) {
  // The overlay is laid out like the canvas, in its column.
  const ui::CanvasScale canvas = ui::ScaleFor(windowSize);
  const Vector2 at = canvas.ToReference(position);
  const float x = at.x, y = at.y;
  const float right = canvas.referenceSize.x - kCloseRight;
  // On a canvas 1080 units wide, the button spans x 960 to 1050 and y 40 to 130. Passing false
  // takes nothing away: a finished countdown has already queued its reward.
  if (x >= right - kCloseSize && x <= right && y >= kCloseTop && y <= kCloseTop + kCloseSize) Close(false);
}

void SimulatedAdNetwork::InputSnapshot(World& world) { Tick(world.time().unscaledDeltaTime()); }

void SimulatedAdNetwork::Tick(float dt) {
  Advance(dt);
  Deliver();
}

void SimulatedAdNetwork::Advance(float dt) {
  if (showing_) {
    showingSecondsLeft_ = std::max(0.0f, showingSecondsLeft_ - dt);
    if (showingSecondsLeft_ == 0) {
      EarnReward();
      if (autoClose_) Close(false);
    }
  }

  std::vector<PendingLoad> done;
  for (auto it = loads_.begin(); it != loads_.end();) {
    // A load of 0.5 s stepped by 0.2 s goes to 0.3, 0.1 and -0.1, so it completes on the third
    // step.
    it->secondsLeft -= dt;
    if (it->secondsLeft <= 0) {
      done.push_back(*it);
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  for (const PendingLoad& load : done) {
    auto ad = load.ad.lock();
    if (!ad || ad->destroyed()) continue;
    if (fill_ && !load.askedOffline && online()) {
      SetLoaded(*ad, true);
      // The weak pointer lets the game drop the ad before delivery; the event then does nothing.
      Queue([weak = load.ad] {
        if (auto a = weak.lock()) a->OnAdLoaded.Invoke();
      });
    } else {
      // With fill switched off the reason is "no fill", even when the device is offline too.
      const char* why = fill_ ? "no network" : "no fill";
      Queue([weak = load.ad, why] {
        if (auto a = weak.lock()) a->OnAdFailedToLoad.Invoke(AdError{why});
      });
    }
  }
}

void SimulatedAdNetwork::Deliver() {
  // In the order they were raised; what the handlers raise now goes out at the next tick.
  std::deque<std::function<void()>> due;
  due.swap(events_);
  for (auto& event : due) event();
}

}  // namespace td
