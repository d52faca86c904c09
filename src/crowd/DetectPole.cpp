#include "crowd/DetectPole.h"

#include <cmath>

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
  const float ownX = transform().position().x;
  crowd::ForEachMember(*PlayerOrigin, [&](GameObject& member) {
    betweenCenter = std::fabs(ownX - member.transform().position().x);
    if (betweenCenter > lastDistance) lastDistance = betweenCenter;
  });
  if (!move) return;
  move->PlayerLastDistance = lastDistance;
  move->CheckAgent();
}

}  // namespace td
