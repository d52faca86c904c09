#pragma once
// A material: the look of a surface, shared by every renderer that holds it.
//
// Materials are held as std::shared_ptr<Material>, so cloning a template's renderer shares the
// material: scrolling one road's mainTextureOffset scrolls every piece that uses it. The
// renderer batches by material identity, so one material for many objects is also one draw.
//
// Patterns are procedural (no image files). Their coordinates are the surface's own position
// in world-sized units (the object's local position times its scale), one tile per unit over
// patternScale; mainTextureOffset shifts them in tiles, which is how a surface "scrolls".

#include <memory>

#include "engine/render/Color.h"
#include "engine/scene/Math.h"

namespace td {

struct Material {
  enum class Pattern {
    Plain,    // the colour alone
    Stripes,  // bands across z (along the run) in colour and secondColor
    Checker,  // squares in colour and secondColor
    Water,    // moving ripples and highlights over the colour
  };

  Color color{1, 1, 1, 1};
  // x along the surface's x, y along its z (or its y on a side face), in tiles.
  Vector2 mainTextureOffset;
  Pattern pattern = Pattern::Plain;
  // The pattern's other colour; alpha 0 means "the colour, a little darker".
  Color secondColor{0, 0, 0, 0};
  // [Limit: > 0] world units per tile.
  float patternScale = 1;
  // Unlit surfaces ignore the light (glowing pickups, ground markings).
  bool unlit = false;

  static std::shared_ptr<Material> Make(Color color, Pattern pattern = Pattern::Plain) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->pattern = pattern;
    return m;
  }
};

}  // namespace td
