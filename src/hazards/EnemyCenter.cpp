/*
 * Start freezes rotation; the routine checks the body again after its wait, before unfreezing it.
 */
#include "hazards/EnemyCenter.h"

#include "engine/physics/Rigidbody.h"

namespace td {

void EnemyCenter::Start() {
  rb = GetComponent<Rigidbody>();
  if (rb) rb->freezeRotation = true;
  StartRoutine(waiter());
}

Routine EnemyCenter::waiter() {
  co_await WaitSeconds(1.0f);
  if (rb) rb->freezeRotation = false;
}

}  // namespace td
