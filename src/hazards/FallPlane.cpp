#include "hazards/FallPlane.h"

#include "crowd/MemberLoss.h"
#include "crowd/Player.h"
#include "engine/physics/Collider.h"

namespace td {

namespace {
constexpr int kFallVibrationMs = 10;
}  // namespace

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
  const Transform* origin = AgentOrigin ? &AgentOrigin->transform() : nullptr;
  crowd::LoseMember(member, {origin, TotalAgentText.get(), leader_.get()}, crowd::Loss::Fall, kFallVibrationMs);
}

}  // namespace td
