#pragma once
// Draws a little person (body, head, two arms, two legs) at its object's transform.
//
// The pose comes from the Animator on the same object (standing without one): standing,
// running with swinging arms and legs, punching, dancing. The figure stands on the object's
// origin (feet at local y = 0), faces local +z, and is `height` units tall before the
// transform's scale. Each part is a low-poly mesh drawn instanced with every other figure's
// same part, so the draw count does not grow with the number of figures; a blob shadow is
// drawn under every figure.

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/World.h"

namespace td {

class FigureRenderer : public Behaviour<FigureRenderer> {
 public:
  TD_COMPONENT(FigureRenderer)
  // Body, arms and legs; the head and hands take a skin tone, the legs a darker shade.
  std::shared_ptr<Material> material;
  // [Limit: > 0] world units from feet to the top of the head, before scale.
  float height = 1;
};

}  // namespace td
