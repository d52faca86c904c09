#include "menu/GiftRew.h"

#include <string>

#include "ads/RewardedAds.h"
#include "crowd/GameStart.h"
#include "menu/MainMenu.h"
#include "engine/device/Device.h"
#include "engine/device/Random.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
constexpr int kLeastGift = 420;
constexpr int kMostGift = 779;
}  // namespace

void GiftRew::Start() {
  if (GameObject* ads = world().Find("/Advertisment")) rewarded = ads->GetComponent<RewardedAds>();
}

void GiftRew::GiftBtn() {
  if (gstart && gstart->isStarted) return;  // an offer of the start screen only
  StoredSettings::WriteInt(keys::RewardType, reward::kGift);
  // The video takes the screen; behind it the start screen waits for the reward or an early close.
  if (rewarded && rewarded->ShowAd()) CloseOffer();
  // Checked after the show attempt, whatever the show did.
  const Device* device = world().Service<Device>();
  if (device && !device->isReachable()) GiftConM();
}

void GiftRew::CloseOffer() {
  if (Giftprep) Giftprep->SetActive(false);
  if (StartThings) StartThings->SetActive(true);
}

void GiftRew::ShowGiftReward() {
  if (Giftprep) Giftprep->SetActive(false);
  if (GiftPanel) GiftPanel->SetActive(true);
  if (StartPanel) StartPanel->SetActive(false);
  Random* random = world().Service<Random>();
  const int amount = random ? random->Range(kLeastGift, kMostGift + 1)
                            : kLeastGift + static_cast<int>(Random::SystemSeed() % (kMostGift - kLeastGift + 1));
  if (giftAmount) giftAmount->text = "+ " + std::to_string(amount);
  StoredSettings::Add(keys::TotalCoins, amount);
  if (totalCoin) totalCoin->text = std::to_string(StoredSettings::ReadInt(keys::TotalCoins));
  // The start screen under the panel shows the new total too, not the one it was built with.
  if (GameObject* canvas = world().Find("/Canvas"))
    if (auto* menu = canvas->GetComponent<MainMenu>()) menu->ShowTotalCoins();
}

void GiftRew::OkBtn() {
  if (StartPanel) StartPanel->SetActive(true);
  if (GiftPanel) GiftPanel->SetActive(false);
}

void GiftRew::GiftConM() {
  if (StartThings) StartThings->SetActive(false);
  if (GiftConnect) GiftConnect->SetActive(true);
  if (gstart) gstart->isConnected = false;
}

}  // namespace td
