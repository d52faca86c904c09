#pragma once
// Tints the crowd's sprite (the ring the crowd runs on) in the troop colour.

#include "engine/render/Color.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"

namespace td {

class SpriteColor : public Behaviour<SpriteColor> {
 public:
  TD_COMPONENT(SpriteColor)

  Ref<MeshRenderer> sprite;

  void Start() override { CheckSpriteColor(); }
  void CheckSpriteColor();

  // The sprite's colour for a colour index; false for an index outside 0 to 7.
  static bool ColorFor(int index, Color& color);
};

}  // namespace td
