#include "runend/GameOver.h"

#include <string>

#include "crowd/Crowd.h"
#include "crowd/Move.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
template <class T>
void EnableOn(const Ref<GameObject>& node) {
  if (!node) return;
  if (auto* c = node->GetComponent<T>()) c->SetEnabled(true);
}
}  // namespace

void GameOver::Start() { StartPrep(); }

void GameOver::StartPrep() {
  World& w = world();
  GameObject* origin = w.Find("/PlayerOrigin");
  AgentOrigin = origin ? Ref<Transform>(origin->transform()) : Ref<Transform>();
  move = origin ? origin->GetComponent<Move>() : nullptr;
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
}

void GameOver::GameOvers() { FailureCheck(0); }

void GameOver::OverIt() { FailureCheck(1); }

void GameOver::FailureCheck(int threshold) {
  StartPrep();
  if (!AgentOrigin || crowd::TroopCount(*AgentOrigin) > threshold || isOvered) return;
  isOvered = true;
  if (StoredSettings::ReadInt(keys::IsFailTriggerAds) == 1) CountPlayedSession();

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
  if (mymoneyftext)
    if (auto* label = mymoneyftext->GetComponent<Text>()) label->text = std::to_string(StoredSettings::ReadInt(keys::TotalCoins));
  world().time().SetTimeScale(0);
  StoredSettings::WriteInt(keys::TotalPlayCount, StoredSettings::ReadInt(keys::TotalPlayCount) + 1);
}

// The interstitial that may follow is decided by the ad pacing, which comes with the ads.
void GameOver::CountPlayedSession() {
  StoredSettings::WriteInt(keys::PlayedSession, StoredSettings::ReadInt(keys::PlayedSession) + 1);
}

}  // namespace td
