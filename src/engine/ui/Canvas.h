#pragma once
// The canvas: the root of the screen's 2D interface, an object named "Canvas" with this
// component. Its descendants with a RectTransform are laid out in reference units of a
// 720 x 1280 portrait screen and drawn above the 3D scene in hierarchy order (later on top).
//
// Scaling rule (the layout follows the whole window, nothing is letterboxed):
//   scale = min(windowWidth / 720, windowHeight / 1280)
//   the canvas covers the whole window: windowWidth / scale by windowHeight / scale
//   reference units. At 9:16 that is exactly 720 x 1280; a wider window gains reference
//   width, a taller one gains height. Anchors are fractions of that full area, so an element
//   anchored to a corner stays in that corner, and sizes and offsets keep their proportions.

#include "engine/scene/World.h"

namespace td {

class Canvas : public Behaviour<Canvas> {
 public:
  TD_COMPONENT(Canvas)
  static constexpr float kReferenceWidth = 720;
  static constexpr float kReferenceHeight = 1280;
};

}  // namespace td
