/*
 * Copies the target's x and z every frame; without a target it stays put.
 */
#include "hazards/EnemyTextFollow.h"

namespace td {

void EnemyTextFollow::Update() {
  if (!obj) return;
  const Vector3 target = obj->position();
  transform().SetPosition({target.x, transform().position().y, target.z});
}

}  // namespace td
