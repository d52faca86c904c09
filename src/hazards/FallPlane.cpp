#include "hazards/FallPlane.h"

#include <string>

#include "menu/VibrateIt.h"
#include "platform/physics/Collider.h"
#include "runend/GameOver.h"

namespace td {

void FallPlane::Start() {
  AgentOrigin = world().Find("/PlayerOrigin");
  if (GameObject* count = world().Find("/PlayerOrigin/count")) TotalAgentText = count->GetComponent<TextMesh>();
}

void FallPlane::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Agent")) return;
  world().Destroy(other.gameObject());
  // The fallen member is still a child until the end of the frame: leave it out of the count,
  // and let the failure check count it (OverIt acts at one member left).
  if (TotalAgentText && AgentOrigin) TotalAgentText->text = std::to_string(AgentOrigin->transform().childCount() - 3);
  VibrateIt::Instance(world()).Vibrate(10);
  GameOver::Instance(world()).OverIt();
}

}  // namespace td
