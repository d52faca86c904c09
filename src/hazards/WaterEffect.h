#pragma once
// Scrolls the texture of a water surface, faster while the crowd runs than after it stopped.

#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"

namespace td {

class Move;

class WaterEffect : public Behaviour<WaterEffect> {
 public:
  TD_COMPONENT(WaterEffect)

  Ref<MeshRenderer> rend;
  Ref<Move> move;
  float offset = 0;

  void Start() override;
  void Update() override;
};

}  // namespace td
