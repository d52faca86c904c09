#pragma once
// A bonus zone past the finish: a member entering it dances under a burst of confetti, and 1.7 s
// after the zone's first contact the zone hands its bonus factor to the coin award.

#include "engine/scene/World.h"

namespace td {

class finishTrigger : public Behaviour<finishTrigger> {
 public:
  TD_COMPONENT(finishTrigger)

  int bonus = 1;
  Ref<GameObject> konfetiTemplate;  // carries an audio source
  bool isfinished = false;

  void OnTriggerEnter(Collider& other) override;
  Routine waiter();
};

}  // namespace td
