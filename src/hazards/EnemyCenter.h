#pragma once
// Locks its rigid body's rotation for the body's first second, while the spawn settles.

#include "engine/scene/World.h"

namespace td {

class Rigidbody;

class EnemyCenter : public Behaviour<EnemyCenter> {
 public:
  TD_COMPONENT(EnemyCenter)

  Ref<Rigidbody> rb;

  void Start() override;
  Routine waiter();
};

}  // namespace td
