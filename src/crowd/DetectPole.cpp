/*
 * Measures the crowd's half-width from this object's x and has Move clamp the crowd to it.
 */
#include "crowd/DetectPole.h"

#include "crowd/Crowd.h"
#include "crowd/Move.h"

namespace td {

void DetectPole::Awake() {
  if (GameObject* origin = world().Find("/PlayerOrigin")) {
    PlayerOrigin = origin->transform();
    move = origin->GetComponent<Move>();
  }
}

void DetectPole::DetectRightPole() {
  if (!PlayerOrigin) return;
  crowd::MeasureHalfWidth(*PlayerOrigin, transform().position().x, betweenCenter, lastDistance);
  if (!move) return;
  // Must be set before CheckAgent, which reads it for its limits.
  move->PlayerLastDistance = lastDistance;
  move->CheckAgent();
}

}  // namespace td
