#pragma once
// Ends a run. Failure: when the crowd has lost its members, the failure panel is shown, the
// crowd stops and time stands still. Both ends count the run.

#include "platform/scene/SharedInstance.h"

namespace td {

class Move;

class GameOver : public Behaviour<GameOver> {
 public:
  TD_COMPONENT(GameOver)

  Ref<Transform> AgentOrigin;
  Ref<Move> move;
  bool isOvered = false;
  bool isfinished = false;
  int earnedMoneywithoutBonus = 0;
  int raiseAmount = 0;
  bool isBonusgetted = false;

  // Failure panel nodes, found by path.
  Ref<GameObject> GameOverPanel, levelFailedtxt, failedtext, retryButton, retrybtn, retrybtntext, myMoneytxt,
      mymoneyf, mymoneyftext, skip;

  static GameOver& Instance(World& world) { return SharedInstance<GameOver>(world, "GameOver"); }

  void Start() override;
  void StartPrep();
  // Failure when no member is left (callers whose member is already gone).
  void GameOvers();
  // Failure when at most one member is left (callers removing a member in this same frame: it
  // is still a child until the frame ends).
  void OverIt();

 private:
  void FailureCheck(int threshold);
  void CountPlayedSession();
};

}  // namespace td
