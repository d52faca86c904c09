#include "hazards/FallPlane.h"

#include <string>

#include "crowd/Player.h"
#include "menu/VibrateIt.h"
#include "engine/physics/Collider.h"
#include "runend/GameOver.h"

namespace td {

void FallPlane::Start() {
  AgentOrigin = world().Find("/PlayerOrigin");
  if (GameObject* count = world().Find("/PlayerOrigin/count")) TotalAgentText = count->GetComponent<TextMesh>();
  if (GameObject* player = world().Find("/PlayerOrigin/Player")) leader_ = player->GetComponent<Player>();
}

void FallPlane::OnTriggerEnter(Collider& other) {
  GameObject& member = other.gameObject();
  // A member already lost this frame (to another volume where two pieces overlap, or to an
  // obstacle) is not lost twice.
  if (!member.CompareTag("Agent") || member.isDestroyed()) return;
  Lose(member, AgentOrigin.get(), TotalAgentText.get(), leader_.get());
}

void FallPlane::Lose(GameObject& member, const GameObject* origin, TextMesh* label, Player* leader) {
  World& world = member.world();
  world.Destroy(member);
  // The fallen member is still a child until the end of the frame: leave it out of the count,
  // and let the failure check count it (OverIt acts at one member left).
  if (label && origin) label->text = std::to_string(origin->transform().childCount() - 3);
  if (leader) leader->RefreshLabelNextFrame();
  VibrateIt::Instance(world).Vibrate(10);
  GameOver::Instance(world).OverIt();
}

}  // namespace td
