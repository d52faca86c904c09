#pragma once
// Keeps the camera a fixed distance behind the followed object along the track, at the height
// and sideways position it has in the scene.

#include "engine/scene/World.h"

namespace td {

class CameraFollow : public Behaviour<CameraFollow> {
 public:
  TD_COMPONENT(CameraFollow)

  Ref<GameObject> Player;
  float distanceFromPlayer = 7.4f;

  void Update() override;
};

}  // namespace td
