#pragma once
// The canvas: the root of the screen's 2D interface, an object named "Canvas" with this
// component. Its descendants with a RectTransform are laid out in reference units of a
// 720 x 1280 portrait screen and drawn above the 3D scene in hierarchy order (later on top).
//
// Scaling rule (the layout follows the whole window, nothing is letterboxed):
//   scale = min(windowWidth / 720, windowHeight / 1280)
//   a window taller than 9:16 gives the canvas its full area: 720 by windowHeight / scale
//   reference units, so an element anchored to the bottom stays at the bottom; a window wider
//   than 9:16 shows it as a centred column of 720 x 1280 reference units, the 3D scene at its
//   sides. Anchors are fractions of the canvas's area, sizes and offsets keep their proportions.

#include "engine/scene/World.h"

namespace td {

class Canvas : public Behaviour<Canvas> {
 public:
  TD_COMPONENT(Canvas)
  static constexpr float kReferenceWidth = 720;
  static constexpr float kReferenceHeight = 1280;
};

}  // namespace td
