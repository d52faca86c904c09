/*
 * Turns the world's active canvases into shapes on a Dear ImGui draw list, in window pixels.
 * PaintCanvases works out one scale and one full-window rectangle, then a Painter walks down from
 * each canvas's children, placing every object inside the rectangle its parent ended up with. An
 * object adds its image first, then its text, then its children, so the order of the list alone
 * decides what covers what. Nothing here calls GL: the list only records, and must be drawn
 * afterwards.
 */
#include "engine/ui/CanvasPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace td::ui {

namespace {

constexpr float kPi = 3.14159265f;

ImU32 ToU32(Color c) {
  // Clamping comes before scaling, so a channel above 1 saturates instead of spilling into the
  // neighbouring byte; 0.5 gives lround(127.5) = 128.
  auto ch = [](float v) { return static_cast<int>(std::lround(math::Clamp(v, 0, 1) * 255)); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

ImVec2 V(Vector2 v) { return {v.x, v.y}; }

struct Painter {
  ImDrawList& list;
  ImFont& font;
  float scale;
  const Button* pressed = nullptr;  // the button a finger holds down: drawn pushed in

  void RoundedRect(Vector2 min, Vector2 max, Color color, float radius) {
    // Half the shorter side is the largest radius that fits: a 100 by 20 box asked for 30 gets 10.
    // An inverted box would make it negative, which the max below turns into square corners.
    radius = std::min(radius, std::min(max.x - min.x, max.y - min.y) * 0.5f);
    list.AddRectFilled(V(min), V(max), ToU32(color), std::max(0.0f, radius));
  }

  void DrawRect(const Image& image, const Rect& r) {
    float radius = image.cornerRadius * scale;
    Vector2 max = r.max;
    // Filling moves only the right edge: a box from 100 to 300 at fillAmount 0.25 ends at 150.
    if (image.fillAmount < 1) max.x = r.min.x + (r.max.x - r.min.x) * math::Clamp(image.fillAmount, 0, 1);
    if (max.x - r.min.x < 0.5f) return;
    float edge = image.bottomEdge * scale;
    if (edge > 0) {
      // The raised look: a darker slab under the face, the face lifted off it.
      RoundedRect(r.min, max, image.color.scaled(0.68f), radius);
      RoundedRect(r.min, {max.x, max.y - edge}, image.color, radius);
      // A soft highlight along the top of the face.
      float h = (max.y - edge - r.min.y) * 0.42f;
      // The strip is inset by half the radius to stay clear of the rounded corners. Both ends are
      // measured from the top of the face: at scale 1 a face 100 high is lit from 3 to 42. Its
      // alpha follows the image's, so the two fade together.
      RoundedRect({r.min.x + radius * 0.5f + 2 * scale, r.min.y + 3 * scale},
                  {max.x - radius * 0.5f - 2 * scale, r.min.y + h}, Color{1, 1, 1, 0.16f * image.color.a},
                  radius * 0.8f);
    } else {
      RoundedRect(r.min, max, image.color, radius);
    }
  }

  void DrawCircle(Vector2 c, float radius, Color color) {
    // One segment for every two pixels of radius, within 16 to 64: radius 20 gets 16, radius 80
    // gets 40.
    list.AddCircleFilled(V(c), radius, ToU32(color), std::clamp(static_cast<int>(radius * 0.5f), 16, 64));
  }

  void DrawWheel(const Image& image, const Rect& r) {
    Vector2 c = r.center();
    float radius = std::min(r.size().x, r.size().y) * 0.5f;
    std::vector<Color> colors = image.sectorColors;
    // At least two sectors from here on, so the division below cannot be by zero.
    if (colors.empty()) colors = {image.color, image.color.scaled(0.8f)};
    float step = 2 * kPi / static_cast<float>(colors.size());
    // Screen y points down, so minus a quarter turn is straight up and growing angles run
    // clockwise: the first sector starts at the top when the rotation is 0.
    float start = -kPi * 0.5f + image.rotationDegrees * math::kDegToRad;
    DrawCircle(c, radius, Color{1, 1, 1, image.color.a});
    // About 48 segments are shared by the whole wheel: 8 sectors get 6 each, while 20 would get 2
    // and are raised to 4.
    int arcSegments = std::max(4, static_cast<int>(48 / colors.size()));
    for (size_t i = 0; i < colors.size(); ++i) {
      float a0 = start + step * static_cast<float>(i);
      // Starting at the centre makes the arc a closed wedge. The fill also clears the path, ready
      // for the next sector.
      list.PathLineTo(V(c));
      list.PathArcTo(V(c), radius * 0.94f, a0, a0 + step, arcSegments);
      list.PathFillConvex(ToU32(colors[i]));
    }
    // The hub goes last, to cover the point where the wedges meet.
    DrawCircle(c, radius * 0.12f, Color{1, 1, 1, image.color.a});
  }

  void DrawCoin(const Image& image, const Rect& r) {
    Vector2 c = r.center();
    float radius = std::min(r.size().x, r.size().y) * 0.5f;
    // Opaque white stands for "no colour given" and becomes gold; white at half alpha is used as
    // it is.
    Color gold = image.color == Color{1, 1, 1, 1} ? Color::Hex(0xffc629) : image.color;
    DrawCircle({c.x, c.y + radius * 0.08f}, radius, gold.scaled(0.62f));
    DrawCircle(c, radius * 0.96f, gold.scaled(0.85f));
    DrawCircle(c, radius * 0.74f, gold);
    list.AddCircle(V(c), radius * 0.74f, ToU32(gold.scaled(0.7f)), 32, std::max(1.0f, radius * 0.06f));
    // The shine: a bright notch on the upper left.
    list.PathArcTo(V(c), radius * 0.56f, kPi * 1.05f, kPi * 1.45f, 8);
    // From just above left to just short of the top, as angles run clockwise from the right. Flags
    // of 0 leave the arc open.
    list.PathStroke(ToU32(Color{1, 1, 1, 0.75f * gold.a}), 0, std::max(1.0f, radius * 0.12f));
  }

  void DrawCross(const Image& image, const Rect& r) {
    Vector2 c = r.center();
    float h = std::min(r.size().x, r.size().y) * 0.35f;
    float thick = std::max(2.0f, h * 0.42f);
    ImU32 col = ToU32(image.color);
    list.AddLine({c.x - h, c.y - h}, {c.x + h, c.y + h}, col, thick);
    list.AddLine({c.x - h, c.y + h}, {c.x + h, c.y - h}, col, thick);
  }

  void DrawArrow(const Image& image, const Rect& r) {
    Vector2 c = r.center();
    float len = std::min(r.size().x, r.size().y) * 0.5f;
    float a = image.rotationDegrees * math::kDegToRad;
    Vector2 d{math::Cos(a), math::Sin(a)}, n{-d.y, d.x};
    // Maps arrow coordinates, in units of len along and across the direction, to the screen, so
    // the corner numbers below hold for any size and angle. In a 100 pixel box at rotation 0,
    // at(0.9, 0) lies 45 pixels right of the centre.
    auto at = [&](float along, float across) { return V(c + d * (along * len) + n * (across * len)); };
    ImU32 col = ToU32(image.color);
    list.AddQuadFilled(at(-0.9f, -0.18f), at(0.1f, -0.18f), at(0.1f, 0.18f), at(-0.9f, 0.18f), col);
    list.AddTriangleFilled(at(0.9f, 0), at(0.05f, 0.55f), at(0.05f, -0.55f), col);
  }

  void DrawImage(const Image& image, const Rect& r) {
    switch (image.shape) {
      case Image::Shape::Rect: DrawRect(image, r); break;
      case Image::Shape::Circle: DrawCircle(r.center(), std::min(r.size().x, r.size().y) * 0.5f, image.color); break;
      case Image::Shape::Wheel: DrawWheel(image, r); break;
      case Image::Shape::Coin: DrawCoin(image, r); break;
      case Image::Shape::Cross: DrawCross(image, r); break;
      case Image::Shape::Arrow: DrawArrow(image, r); break;
      case Image::Shape::Icon: {
        float size = std::min(r.size().x, r.size().y) * 0.8f;
        // A wrap width of 0 and a huge maximum measure the icon on one unbroken line.
        ImVec2 extent = font.CalcTextSizeA(size, 1e9f, 0, image.icon.c_str());
        Vector2 c = r.center();
        list.AddText(&font, size, {c.x - extent.x * 0.5f, c.y - extent.y * 0.5f}, ToU32(image.color),
                     image.icon.c_str());
        break;
      }
    }
  }

  void DrawText(const Text& text, const Rect& r) {
    if (text.text.empty()) return;
    float size = text.fontSize * scale;
    std::vector<std::string_view> lines;
    std::string_view all = text.text;
    // Lines are views into the text, not copies, so they must be passed on with an explicit end. A
    // trailing newline yields a last, empty line that still takes up height.
    for (size_t start = 0;;) {
      size_t end = all.find('\n', start);
      lines.push_back(all.substr(start, end == std::string_view::npos ? end : end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    float lineHeight = size;
    float top = r.center().y - lineHeight * static_cast<float>(lines.size()) * 0.5f;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string_view line = lines[i];
      const char* begin = line.data();
      const char* end = line.data() + line.size();
      float width = font.CalcTextSizeA(size, 1e9f, 0, begin, end).x;
      float x = text.align == Text::Align::Left    ? r.min.x
                : text.align == Text::Align::Right ? r.max.x - width
                                                   : r.center().x - width * 0.5f;
      ImVec2 pos{std::round(x), std::round(top + lineHeight * static_cast<float>(i))};
      if (text.shadow.a > 0) {
        float d = std::max(1.0f, size * 0.06f);
        // The two alphas multiply, so a shadow fades out along with its text.
        list.AddText(&font, size, {pos.x, pos.y + d}, ToU32(text.shadow.withAlpha(text.shadow.a * text.color.a)),
                     begin, end);
      }
      list.AddText(&font, size, pos, ToU32(text.color), begin, end);
    }
  }

  // A held button sinks a little and shrinks towards its centre, its caption with it.
  Rect PushedIn(const Rect& r) const {
    // Four percent comes off every side: a 200 by 100 button is drawn 184 by 92.
    const Vector2 inset = r.size() * 0.04f;
    const Vector2 down{0, 7 * scale};
    return {r.min + inset + down, r.max - inset + down};
  }

  void Paint(GameObject& object, const Rect& parent) {
    // Returning here skips the whole subtree, not just this object.
    if (!object.activeInHierarchy()) return;
    Rect r = parent;
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) r = Place(*rt, parent, scale);
    // The null test matters: without it, every object that has no Button would match a null
    // `pressed` and sink. The sunk rectangle is also what the children are placed in.
    if (pressed && object.GetComponent<Button>() == pressed) r = PushedIn(r);
    // A disabled image or text hides only itself; the children are still painted.
    if (const Image* image = object.GetComponent<Image>(); image && image->enabled()) DrawImage(*image, r);
    if (const Text* text = object.GetComponent<Text>(); text && text->enabled()) DrawText(*text, r);
    Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) Paint(t.GetChild(i).gameObject(), r);
  }
};

}  // namespace

void PaintCanvases(World& world, ImDrawList& list, ImFont& font, Vector2 windowSizePixels) {
  CanvasScale cs = ScaleFor(windowSizePixels);
  const Input* input = world.Service<Input>();
  Painter painter{list, font, cs.scale, input ? input->pressedButton() : nullptr};
  const Rect full = cs.pixels();
  for (Canvas* canvas : world.Tracked<Canvas>()) {
    if (!canvas->gameObject().activeInHierarchy()) continue;
    Transform& root = canvas->transform();
    // Painting starts at the children: the canvas object itself only serves as their root.
    for (int i = 0; i < root.childCount(); ++i) painter.Paint(root.GetChild(i).gameObject(), full);
  }
}

}  // namespace td::ui
