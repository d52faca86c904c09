#pragma once
// Layout of a canvas object, in reference units (Canvas.h has the scaling rule), y downwards.
//
// The parent's rectangle (the canvas's full area for its direct children) gives the anchor
// point: anchor (0,0) is its top-left corner, (1,1) its bottom-right. The object's pivot
// (a fraction of its own size, (0,0) top-left) sits at anchor point + offset. An object
// without a RectTransform under the canvas passes its parent's rectangle on to its children.

#include "engine/scene/World.h"

namespace td {

class RectTransform : public Behaviour<RectTransform> {
 public:
  TD_COMPONENT(RectTransform)
  Vector2 anchor{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 offset;
  Vector2 size{100, 100};
};

namespace ui {

// A screen rectangle in window pixels (y downwards).
struct Rect {
  Vector2 min;  // top-left
  Vector2 max;  // bottom-right
  Vector2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  Vector2 size() const { return max - min; }
  bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Reference-unit to window-pixel scale, the canvas's size in reference units and where it
// starts in the window: a window wider than 9:16 shows the canvas as a centred 9:16 column.
struct CanvasScale {
  float scale = 1;
  Vector2 referenceSize{720, 1280};
  Vector2 originPixels;
  // The canvas's rectangle in window pixels.
  Rect pixels() const { return {originPixels, originPixels + referenceSize * scale}; }
  // Window pixels to reference units of the canvas, and back.
  Vector2 ToReference(Vector2 windowPixels) const { return (windowPixels - originPixels) * (1.0f / scale); }
  Vector2 ToWindow(Vector2 reference) const { return originPixels + reference * scale; }
};
CanvasScale ScaleFor(Vector2 windowSizePixels);

// The rectangle of `rt` inside its parent's rectangle, both in pixels, at `scale` pixels per
// reference unit (1: everything in reference units).
Rect Place(const RectTransform& rt, const Rect& parent, float scale = 1);

}  // namespace ui
}  // namespace td
