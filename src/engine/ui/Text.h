#pragma once
// A text label over the object's rectangle (RectTransform.h) in DejaVu Sans Bold; "\n" breaks
// lines; lines are aligned left, centred or right within the rectangle and the block is
// centred vertically in it. The enabled flag shows it.

#include <string>

#include "engine/render/Color.h"
#include "engine/scene/World.h"

namespace td {

class Text : public Behaviour<Text> {
 public:
  TD_COMPONENT(Text)
  enum class Align { Left,
                     Center,
                     Right };

  std::string text;
  // Reference units of one line's height.
  float fontSize = 32;
  Color color{1, 1, 1, 1};
  Align align = Align::Center;
  // A soft drop shadow under the glyphs (the mobile look); alpha 0 turns it off.
  Color shadow{0, 0, 0, 0.35f};
};

}  // namespace td
