#pragma once
// A trigger volume that switches an object off 0.12 s after a troop member touches it.

#include "engine/scene/World.h"

namespace td {

class PlayerStopper : public Behaviour<PlayerStopper> {
 public:
  TD_COMPONENT(PlayerStopper)

  Ref<GameObject> stopper;

  void OnTriggerEnter(Collider& other) override;
  Routine wait();
};

}  // namespace td
