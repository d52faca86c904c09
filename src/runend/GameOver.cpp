#include "runend/GameOver.h"

#include <limits>
#include <string>

#include "ads/IntersitialAds.h"
#include "crowd/Crowd.h"
#include "crowd/Move.h"
#include "crowd/Player.h"
#include "menu/wifiCheck.h"
#include "engine/device/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "state/StoredSettings.h"

namespace td {

namespace {

// A missing node or component is skipped, so a scene lacking one part of a panel still shows the
// rest.
template <class T>
void EnableOn(const Ref<GameObject>& node) {
  if (!node) return;
  if (auto* c = node->GetComponent<T>()) c->SetEnabled(true);
}

void SetText(const Ref<GameObject>& node, const std::string& text) {
  if (!node) return;
  if (auto* label = node->GetComponent<Text>()) label->text = text;
}

}  // namespace

void GameOver::Start() { StartPrep(); }

void GameOver::StartPrep() {
  World& w = world();
  GameObject* origin = w.Find("/PlayerOrigin");
  AgentOrigin = origin ? Ref<Transform>(origin->transform()) : Ref<Transform>();
  move = origin ? origin->GetComponent<Move>() : nullptr;
  GameObject* advertising = w.Find("/Advertisment");
  ads = advertising ? advertising->GetComponent<IntersitialAds>() : nullptr;

  GameOverPanel = w.Find("/Canvas/LevelFailed");
  levelFailedtxt = w.Find("/Canvas/LevelFailed/Image");
  failedtext = w.Find("/Canvas/LevelFailed/Image/Text");
  retryButton = w.Find("/Canvas/LevelFailed/Button");
  retrybtn = w.Find("/Canvas/LevelFailed/Button");
  retrybtntext = w.Find("/Canvas/LevelFailed/Button/Text");
  myMoneytxt = w.Find("/Canvas/LevelFailed/MyMoney");
  mymoneyf = w.Find("/Canvas/LevelFailed/MyMoney/Coin");
  mymoneyftext = w.Find("/Canvas/LevelFailed/MyMoney/MyCoins");
  skip = w.Find("/Canvas/LevelFailed/skip");

  FinishPanel = w.Find("/Canvas/Finished");
  finishText = w.Find("/Canvas/Finished/Image");
  finishText1 = w.Find("/Canvas/Finished/Image/Text");
  finishimagenew = w.Find("/Canvas/Finished/Image/Image1");
  factorText = w.Find("/Canvas/Finished/Image/factor");
  Scoretxt = w.Find("/Canvas/Finished/Scoretxt");
  finishcoin = w.Find("/Canvas/Finished/coin");
  finishmymoney3 = w.Find("/Canvas/Finished/MyMoney");
  finishmymoney2 = w.Find("/Canvas/Finished/MyMoney/Coin");
  finishmymoney = w.Find("/Canvas/Finished/MyMoney/MyCoins");
  BonusBtn = w.Find("/Canvas/Finished/getbonus");
  BonusBtnText = w.Find("/Canvas/Finished/getbonus/Text");
  nextLevel = w.Find("/Canvas/Finished/Nextlvl");
  NextLevelOverlay = w.Find("/Canvas/Finished/Nextlvl/Panel");
}

// With the defaults 3 and 4 and at most two rewarded ads watched, interstitials fall due at
// sessions 3, 6 and 9, then at 12 and 16, because session 10 switches to the second number.
int GameOver::AdsPerPlay() const {
  const int watched = StoredSettings::ReadInt(keys::WatchedRewardedCount);
  const int light = StoredSettings::ReadInt(keys::AdsFreq1);
  const int heavy = StoredSettings::ReadInt(keys::AdsFreq2);
  if (watched > 2) return heavy;
  if (StoredSettings::ReadInt(keys::PlayedSession) >= 10) return heavy;
  return light;
}

void GameOver::InterstitialDecision() {
  // Counted before the reads below, so both the pacing number and the modulo see the current run.
  StoredSettings::Add(keys::PlayedSession, 1);
  const int session = StoredSettings::ReadInt(keys::PlayedSession);
  const int n = AdsPerPlay();
  // A negative pacing number matches the multiples of its magnitude; 0 never does.
  if (n != 0 && session % n == 0 && ads) ads->ShowAd();
}

void GameOver::GameOvers() { FailureCheck(0, true); }

void GameOver::OverIt() { FailureCheck(1, true); }

// Each caller counts the crowd while the members removed this frame are still children, so two
// members lost in one frame (two enemy trades, a tower taking two at once) each read a count
// of 2 and neither ends the run: the crowd would run on empty for ever. So every check that
// does not act looks once more in the next frame, when the removed members are gone.
// Members lost in the frame the recheck looks in are still children then too: while losses go
// on, it looks again a frame later.
Routine GameOver::RecheckAfterRemovals() {
  do {
    lossSinceRecheck_ = false;
    co_await NextFrame();
    FailureCheck(0, false);
  } while (lossSinceRecheck_ && !isOvered);
  recheckPending_ = false;
}

void GameOver::FailureCheck(int threshold, bool mayRecheck) {
  StartPrep();
  if (!AgentOrigin || isOvered) return;
  if (crowd::TroopCount(*AgentOrigin) > threshold) {
    if (mayRecheck && recheckPending_) lossSinceRecheck_ = true;
    if (mayRecheck && !recheckPending_) {
      recheckPending_ = true;
      StartRoutine(RecheckAfterRemovals());
    }
    return;
  }
  isOvered = true;
  if (StoredSettings::ReadInt(keys::IsFailTriggerAds) == 1) InterstitialDecision();
  // Those the check still counts are on their way out (falling, fighting their last): none is left.
  if (GameObject* leader = world().Find("/PlayerOrigin/Player"))
    if (Player* player = leader->GetComponent<Player>()) player->ShowCount(0);

  EnableOn<Image>(GameOverPanel);
  EnableOn<Image>(levelFailedtxt);
  EnableOn<Image>(myMoneytxt);
  EnableOn<Text>(failedtext);
  EnableOn<Image>(mymoneyf);
  EnableOn<Image>(retrybtn);
  EnableOn<Text>(retrybtntext);
  EnableOn<Text>(mymoneyftext);
  EnableOn<Button>(retryButton);
  EnableOn<Image>(skip);
  EnableOn<Button>(skip);

  if (move) move->SetEnabled(false);
  SetText(mymoneyftext, std::to_string(StoredSettings::ReadInt(keys::TotalCoins)));
  world().time().SetTimeScale(0);
  StoredSettings::Add(keys::TotalPlayCount, 1);
}

// 100 troops at income level 1 with bonus 10 give a = 76 and g = (0.0075 + 0.04) * 10 = 0.475, so
// x = 36.1, cut to 36, and the award is 51. No troops still pay the flat 15.
int GameOver::CoinAward(int troops, int incomeLevel, int bonus) {
  const float n = static_cast<float>(troops);
  const float l = static_cast<float>(incomeLevel);
  const float b = static_cast<float>(bonus);
  const float a = n * 0.76f;
  float g = l * 0.5f;
  g = g * 0.015f;
  g = g + 0.04f;
  g = g * b;
  const float x = a * g;
  // A crowd of millions would pass the 32-bit range: the award saturates instead.
  if (!(x < 2147483520.0f)) return std::numeric_limits<int>::max();
  return StoredSettings::SaturatingAdd(static_cast<int>(x), 15);
}

// `extra` comes on top of the award already paid, so it is one multiple less than the label: 51
// coins fall in the x4 band, add 153 and make 204 in all.
GameOver::Band GameOver::BonusBand(int d) {
  if (d <= 40) return {"x5", 4 * d};
  if (d <= 79) return {"x4", 3 * d};
  if (d <= 199) return {"x3", 2 * d};
  return {"x2", d};
}

void GameOver::Finished(int bonus) {
  if (isfinished) return;
  isfinished = true;
  InterstitialDecision();
  StartPrep();

  EnableOn<Image>(FinishPanel);
  EnableOn<Text>(finishmymoney);
  EnableOn<Image>(finishmymoney2);
  EnableOn<Image>(finishmymoney3);
  EnableOn<Image>(finishcoin);
  EnableOn<Text>(Scoretxt);
  EnableOn<Image>(finishText);
  EnableOn<Text>(finishText1);
  EnableOn<Image>(finishimagenew);
  EnableOn<Image>(BonusBtn);
  EnableOn<Button>(BonusBtn);

  ConnectivityReminder();

  const int troops = AgentOrigin ? crowd::TroopCount(*AgentOrigin) : 0;
  const int d = CoinAward(troops, StoredSettings::ReadInt(keys::IncomeLevel), bonus);
  earnedMoneywithoutBonus = d;
  EnableOn<Text>(BonusBtnText);
  const Band band = BonusBand(d);
  SetText(BonusBtnText, band.label);
  StoredSettings::WriteInt(keys::CurrentEarn, band.extra);
  StartRoutine(nextBtnWait());
  StoredSettings::Add(keys::TotalCoins, d);
  SetText(Scoretxt, "+" + std::to_string(d));
  EnableOn<Text>(factorText);
  SetText(factorText, "THROWN TO x" + std::to_string(bonus));
  SetText(finishmymoney, std::to_string(StoredSettings::ReadInt(keys::TotalCoins)));
  StoredSettings::Add(keys::TotalPlayCount, 1);
}

void GameOver::ConnectivityReminder() {
  const int every = StoredSettings::ReadInt(keys::ReqSessToOnline);
  const int session = StoredSettings::ReadInt(keys::PlayedSession);
  // The zero test must come first, as it guards the modulo.
  if (every == 0 || session % every != 0) return;
  const Device* device = world().Service<Device>();
  if (device && !device->isReachable()) wifiCheck::Instance(world()).NoConnectionM();
}

Routine GameOver::nextBtnWait() {
  co_await WaitSeconds(1.05f);
  EnableOn<Text>(nextLevel);
  EnableOn<Button>(nextLevel);
  EnableOn<Image>(NextLevelOverlay);
  EnableOn<Button>(NextLevelOverlay);
}

// TotalCoins already holds the plain award, so only `extra` is left to add; the score label shows
// both together.
void GameOver::FinishBonus() {
  const int extra = StoredSettings::ReadInt(keys::CurrentEarn);
  SetText(Scoretxt, "+ " + std::to_string(StoredSettings::SaturatingAdd(extra, earnedMoneywithoutBonus)));
  StartRoutine(moneyRaiser(extra, StoredSettings::ReadInt(keys::TotalCoins)));
}

// Counts the shown total up one coin per frame; the coins themselves are credited once, at the
// end of the first frame. It restarts itself every frame until the scene is unloaded.
Routine GameOver::moneyRaiser(int earnedB, int total) {
  // Progress lives in the member raiseAmount because each restart is a new routine. `total` is
  // handed on unchanged: reading it again after the credit would count the bonus twice in the
  // label.
  if (raiseAmount < earnedB) {
    raiseAmount = raiseAmount + 1;
    SetText(finishmymoney, std::to_string(StoredSettings::SaturatingAdd(total, raiseAmount)));
  }
  co_await EndOfFrame();
  if (!isBonusgetted) {
    isBonusgetted = true;
    StoredSettings::Add(keys::TotalCoins, earnedB);
  }
  StartRoutine(moneyRaiser(earnedB, total));
}

}  // namespace td
