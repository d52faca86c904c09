#pragma once
// The directional light (the sun). The renderer uses the first active, enabled one; without
// any it lights the scene from above and in front.

#include "engine/render/Color.h"
#include "engine/scene/World.h"

namespace td {

class Light : public Behaviour<Light> {
 public:
  TD_COMPONENT(Light)
  // Direction the light travels (need not be unit length): down and along the run by default,
  // so the faces turned towards a camera behind the crowd are lit.
  Vector3 direction{0.3f, -1.0f, 0.6f};
  Color color{1, 0.97f, 0.9f, 1};
  // [Limit: >= 0]
  float intensity = 1;
  // [Limit: 0..1] light that reaches the surfaces turned away from the sun.
  float ambient = 0.62f;
};

}  // namespace td
