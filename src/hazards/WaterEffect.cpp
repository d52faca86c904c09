#include "hazards/WaterEffect.h"

#include "crowd/Move.h"

namespace td {

void WaterEffect::Start() {
  rend = GetComponent<MeshRenderer>();
  if (GameObject* origin = world().Find("/PlayerOrigin")) move = origin->GetComponent<Move>();
}

void WaterEffect::Update() {
  const float dt = world().time().deltaTime();
  float factor;
  if (move && move->enabled()) {
    offset += 2 * dt;
    factor = 0.08f;
  } else {
    offset += 0.75f * dt;
    factor = 0.12f;
  }
  // The material is shared: every surface that uses it scrolls together.
  if (rend && rend->material) rend->material->mainTextureOffset = {factor * offset, -offset};
}

}  // namespace td
