#pragma once
// Keeps a label over another node as it moves across the ground, at the label's own height.

#include "engine/scene/World.h"

namespace td {

class EnemyTextFollow : public Behaviour<EnemyTextFollow> {
 public:
  TD_COMPONENT(EnemyTextFollow)

  Ref<Transform> obj;

  void Update() override;
};

}  // namespace td
