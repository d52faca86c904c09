/*
 * Rewrites only the camera's z each frame, and does nothing while Player is unset.
 */
#include "crowd/CameraFollow.h"

namespace td {

void CameraFollow::Update() {
  if (!Player) return;
  const Vector3 own = transform().position();
  transform().SetPosition({own.x, own.y, Player->transform().position().z - distanceFromPlayer});
}

}  // namespace td
