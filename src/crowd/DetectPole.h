#pragma once
// A shared measure of the crowd half-width taken from this object's own position. Unlike the
// leader's measure it is never reset, so the half-width it reports never shrinks.

#include "engine/scene/SharedInstance.h"

namespace td {

class Move;

class DetectPole : public Behaviour<DetectPole> {
 public:
  TD_COMPONENT(DetectPole)

  Ref<Transform> PlayerOrigin;
  Ref<Move> move;
  float betweenCenter = 0;
  float lastDistance = 0;

  static DetectPole& Instance(World& world) { return SharedInstance<DetectPole>(world, "DetectPole"); }

  void Awake() override;
  void DetectRightPole();
};

}  // namespace td
