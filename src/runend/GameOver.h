#pragma once
// Ends a run. Failure: when the crowd has lost its members, the failure panel is shown, the
// crowd stops and time stands still. Finish: a bonus zone reports the end, the coins are
// awarded and the results panel shows them with a bonus offer. Both ends count the run and may
// show an interstitial.
//
// Panels are shown by enabling the image, text and button components of nodes that stand in
// the scene with those components disabled; nothing is created or activated for them.

#include "engine/scene/SharedInstance.h"

namespace td {

class IntersitialAds;
class Move;

class GameOver : public Behaviour<GameOver> {
 public:
  TD_COMPONENT(GameOver)

  Ref<Transform> AgentOrigin;
  Ref<Move> move;
  Ref<IntersitialAds> ads;
  bool isOvered = false;
  bool isfinished = false;
  int earnedMoneywithoutBonus = 0;
  int raiseAmount = 0;  // how far the bonus count-up has gone; never reset
  bool isBonusgetted = false;

  // Failure panel.
  Ref<GameObject> GameOverPanel, levelFailedtxt, failedtext, retryButton, retrybtn, retrybtntext, myMoneytxt,
      mymoneyf, mymoneyftext, skip;
  // Results panel.
  Ref<GameObject> FinishPanel, finishText, finishText1, finishimagenew, factorText, Scoretxt, finishcoin, finishmymoney3,
      finishmymoney2, finishmymoney, BonusBtn, BonusBtnText, nextLevel, NextLevelOverlay;

  static GameOver& Instance(World& world) { return SharedInstance<GameOver>(world, "GameOver"); }

  void Start() override;
  void StartPrep();
  // Failure when no member is left (callers whose member is already gone).
  void GameOvers();
  // Failure when at most one member is left (callers removing a member in this same frame: it
  // is still a child until the frame ends).
  void OverIt();
  void Finished(int bonus);
  void FinishBonus();
  // The interstitial pacing number: every this many counted runs an interstitial is due.
  int AdsPerPlay() const;

  // The coins a finish pays, in single precision and in this order.
  static int CoinAward(int troops, int incomeLevel, int bonus);
  struct Band {
    const char* label;
    int extra;  // "CurrentEarn": what taking the bonus adds
  };
  static Band BonusBand(int award);

  Routine nextBtnWait();
  Routine moneyRaiser(int earnedB, int total);

 private:
  void FailureCheck(int threshold, bool mayRecheck);
  Routine RecheckAfterRemovals();

  bool recheckPending_ = false;
  bool lossSinceRecheck_ = false;
  void InterstitialDecision();
  void ConnectivityReminder();
};

}  // namespace td
