#pragma once
// The first launch's hint: a hand that swipes from side to side under "SWIPE TO STEER" until
// the player's first drag. A player who has won a level, or ended a run since the launch,
// knows the swipe: the hand does not show for them.

#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"

namespace td {

class SwipeHand : public Behaviour<SwipeHand> {
 public:
  TD_COMPONENT(SwipeHand)

  // Half the width of the swipe, and the time of one sweep there and back. [reference units, s]
  float reach = 150;
  float period = 1.6f;

  void Start() override;
  void LateUpdate() override;

 private:
  float restX_ = 0;
};

}  // namespace td
