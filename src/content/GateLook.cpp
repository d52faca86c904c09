#include "content/GateLook.h"

#include "crowd/CheckZone.h"
#include "platform/render/MeshRenderer.h"

namespace td {

void GateLook::Start() {
  const CheckZone* zone = GetComponent<CheckZone>();
  if (!zone || !panel) return;
  const bool gains = zone->Event == 1 || zone->Event == 2;
  if (auto* renderer = panel->GetComponent<MeshRenderer>()) renderer->material = gains ? inviting : warning;
}

}  // namespace td
