// Canvas layout: rectangles of canvas objects in window pixels, and the button hit test.
#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace td::ui {

CanvasScale ScaleFor(Vector2 windowSizePixels) {
  CanvasScale s;
  float w = windowSizePixels.x > 0 ? windowSizePixels.x : Canvas::kReferenceWidth;
  float h = windowSizePixels.y > 0 ? windowSizePixels.y : Canvas::kReferenceHeight;
  s.scale = std::min(w / Canvas::kReferenceWidth, h / Canvas::kReferenceHeight);
  // A phone held upright is narrower than 9:16 and keeps its whole height; a desktop window
  // or a landscape screen gets the portrait column in its middle.
  s.referenceSize = {Canvas::kReferenceWidth, h / s.scale};
  s.originPixels = {(w - Canvas::kReferenceWidth * s.scale) * 0.5f, 0};
  return s;
}

Rect Place(const RectTransform& rt, const Rect& parent, float scale) {
  Vector2 ps = parent.size();
  Vector2 anchorPoint{parent.min.x + ps.x * rt.anchor.x, parent.min.y + ps.y * rt.anchor.y};
  Vector2 pivotPoint = anchorPoint + rt.offset * scale;
  Vector2 size = rt.size * scale;
  Vector2 min{pivotPoint.x - size.x * rt.pivot.x, pivotPoint.y - size.y * rt.pivot.y};
  return {min, min + size};
}

namespace {

bool IsCanvasRoot(const GameObject& object) { return object.GetComponent<Canvas>() != nullptr; }

Rect Scaled(const Rect& r, float scale) { return {r.min * scale, r.max * scale}; }

}  // namespace

Rect RectOf(World& /*world*/, GameObject& object, Vector2 windowSizePixels) {
  // The chain from the canvas root down to the object.
  std::vector<GameObject*> chain;
  const Transform* t = &object.transform();
  for (; t; t = t->parent()) {
    chain.push_back(&t->gameObject());
    if (IsCanvasRoot(t->gameObject())) break;
  }
  if (!t) return {};
  CanvasScale cs = ScaleFor(windowSizePixels);
  Rect r{{0, 0}, cs.referenceSize};
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
    if (const RectTransform* rt = (*it)->GetComponent<RectTransform>()) r = Place(*rt, r);
  const Rect scaled = Scaled(r, cs.scale);
  return {scaled.min + cs.originPixels, scaled.max + cs.originPixels};
}

namespace {

void CollectHits(GameObject& object, const Rect& parent, Vector2 point, Button*& hit) {
  if (!object.activeInHierarchy()) return;
  Rect r = parent;
  if (const RectTransform* rt = object.GetComponent<RectTransform>()) r = Place(*rt, parent);
  if (Button* b = object.GetComponent<Button>(); b && b->clickable() && r.Contains(point)) hit = b;
  for (int i = 0; i < object.transform().childCount(); ++i)
    CollectHits(object.transform().GetChild(i).gameObject(), r, point, hit);
}

void CollectPrimary(GameObject& object, Button*& found) {
  if (!object.activeInHierarchy()) return;
  if (Button* b = object.GetComponent<Button>(); b && b->primary && b->clickable()) found = b;
  for (int i = 0; i < object.transform().childCount(); ++i) CollectPrimary(object.transform().GetChild(i).gameObject(), found);
}

}  // namespace

Button* PrimaryButton(World& world) {
  Button* found = nullptr;
  for (Canvas* canvas : world.Tracked<Canvas>()) CollectPrimary(canvas->gameObject(), found);
  return found;
}

Button* HitTest(World& world, Vector2 windowPixels, Vector2 windowSizePixels) {
  CanvasScale cs = ScaleFor(windowSizePixels);
  Vector2 point = cs.ToReference(windowPixels);
  Button* hit = nullptr;
  // Later canvases and later children draw on top, so the last hit wins.
  for (Canvas* canvas : world.Tracked<Canvas>()) {
    if (!canvas->gameObject().activeInHierarchy()) continue;
    Transform& root = canvas->transform();
    for (int i = 0; i < root.childCount(); ++i)
      CollectHits(root.GetChild(i).gameObject(), {{0, 0}, cs.referenceSize}, point, hit);
  }
  return hit;
}

}  // namespace td::ui
