#pragma once
// A filled shape over the object's rectangle (RectTransform.h); the enabled flag shows it.

#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/World.h"

namespace td {

class Image : public Behaviour<Image> {
 public:
  TD_COMPONENT(Image)
  enum class Shape {
    Rect,    // rounded by cornerRadius
    Circle,  // the largest circle in the rectangle
    Wheel,   // a disc of coloured sectors (sectorColors, first at the top, clockwise)
    Coin,    // a gold coin with a rim and a star-like shine
    Cross,   // an X (close buttons)
    Arrow,   // an arrow pointing along rotationDegrees (0: right, 90: down)
    Icon,    // `icon` drawn as text centred in the rectangle (a glyph of the font)
  };

  Color color{1, 1, 1, 1};
  // Reference units; clamped to half the smaller side.
  float cornerRadius = 0;
  Shape shape = Shape::Rect;
  // Reference units of a darker band along the bottom edge (the raised look of a button).
  float bottomEdge = 0;
  // [Limit: 0..1] fraction of the width filled from the left (progress bars).
  float fillAmount = 1;
  // Arrow direction; for a Wheel, its turn.
  float rotationDegrees = 0;
  std::vector<Color> sectorColors;
  std::string icon;
};

}  // namespace td
