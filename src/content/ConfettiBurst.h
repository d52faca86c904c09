#pragma once
// A burst of confetti: bright flakes thrown up and out from the object, falling and tumbling,
// gone after a few seconds together with the burst's own object.

#include <vector>

#include "engine/scene/World.h"

namespace td {

class ConfettiBurst : public Behaviour<ConfettiBurst> {
 public:
  TD_COMPONENT(ConfettiBurst)

  int flakes = 36;
  float lifeSeconds = 2.5f;

  void Start() override;
  void Update() override;

 private:
  struct Flake {
    Ref<Transform> transform;
    Vector3 velocity;
    Vector3 spin;
  };
  std::vector<Flake> flakes_;
  float age_ = 0;
};

}  // namespace td
