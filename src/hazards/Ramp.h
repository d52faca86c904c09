#pragma once
// Throws each troop member that runs onto it up and forward with a physics force and hands it
// back to its navigation agent after a fixed flight time (a member thrown while the crowd drops
// freely gets its agent back when the drop ends).

#include "engine/scene/World.h"

namespace td {

class Ramp : public Behaviour<Ramp> {
 public:
  TD_COMPONENT(Ramp)

  float force = 3.5f;  // strength of the throw; above 3 the short flight (wait), else waitlow

  void OnTriggerEnter(Collider& other) override;
  Routine wait(Ref<GameObject> member);
  Routine waitlow(Ref<GameObject> member);

 private:
  Routine Flight(Ref<GameObject> member, float flightSeconds, float landingSpeed);
};

}  // namespace td
