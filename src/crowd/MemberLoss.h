#pragma once
// Losing a troop member, whatever took it: a fall volume, standing stranded off the way, an
// enemy member traded, a tower's power. Every loss destroys the member (it leaves the crowd
// origin's children at the end of the frame), writes the count without it on the label at
// once, has the leader put the label right once it is gone, is felt, and runs the failure
// check in the same frame, which still counts the member (OverIt acts at one member left).

#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace td {

class Player;

namespace crowd {

// The crowd a member is lost from, as the caller knows it; any part may be null.
struct LossCrowd {
  const Transform* origin = nullptr;
  TextMesh* label = nullptr;
  Player* leader = nullptr;
};

// The crowd as its leader holds it (null parts when there is no leader).
LossCrowd CrowdOf(Player* leader);

enum class Loss {
  // Off the road, or stranded: the count the gates divide by stays as it was.
  Fall,
  // Taken in exchange, by an enemy member or a tower: the leader's RefreshCount, which also
  // counts the crowd again for the gates and runs the check that ends the run at none left.
  Trade,
};

void LoseMember(GameObject& member, const LossCrowd& crowd, Loss loss, int vibrationMs);

}  // namespace crowd
}  // namespace td
