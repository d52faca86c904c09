// Canvas layout and the button hit test across window sizes, and what a press reaches.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace td {
namespace {

class PressCounter : public Behaviour<PressCounter> {
 public:
  TD_COMPONENT(PressCounter)
  int presses = 0;
  void Pressed() { ++presses; }
};

constexpr Vector2 kButtonSize{100, 80};
constexpr float kMargin = 20;

// A canvas with one button in each corner (pivot on its corner, kMargin inwards).
struct CornerCanvas {
  World world;
  GameObject* canvas = nullptr;
  GameObject* corners[4] = {};  // top-left, top-right, bottom-left, bottom-right
  static constexpr Vector2 kAnchors[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

  CornerCanvas() {
    canvas = &world.Create("Canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 4; ++i) {
      GameObject& b = world.Create("Corner" + std::to_string(i), canvas);
      auto& rt = b.AddComponent<RectTransform>();
      rt.anchor = rt.pivot = kAnchors[i];
      rt.offset = {kAnchors[i].x == 0 ? kMargin : -kMargin, kAnchors[i].y == 0 ? kMargin : -kMargin};
      rt.size = kButtonSize;
      b.AddComponent<Image>();
      b.AddComponent<Button>();
      corners[i] = &b;
    }
  }
};

struct WindowCase {
  float width, height;
};

class CanvasAtWindowSize : public ::testing::TestWithParam<WindowCase> {};

TEST_P(CanvasAtWindowSize, CornerButtonsStayInTheirCornersAndAreHit) {
  CornerCanvas c;
  Vector2 window{GetParam().width, GetParam().height};
  float scale = std::min(window.x / 720, window.y / 1280);
  // A window wider than 9:16 shows the canvas as a centred 9:16 column; a taller one gives it
  // the whole height.
  const float left = (window.x - 720 * scale) * 0.5f, right = left + 720 * scale;
  for (int i = 0; i < 4; ++i) {
    Vector2 a = CornerCanvas::kAnchors[i];
    // The corner of the button that touches the column's corner, kMargin (scaled) inwards.
    Vector2 corner{a.x == 0 ? left + kMargin * scale : right - kMargin * scale,
                   a.y == 0 ? kMargin * scale : window.y - kMargin * scale};
    ui::Rect r = ui::RectOf(c.world, *c.corners[i], window);
    EXPECT_NEAR(a.x == 0 ? r.min.x : r.max.x, corner.x, 0.01f) << "corner " << i;
    EXPECT_NEAR(a.y == 0 ? r.min.y : r.max.y, corner.y, 0.01f) << "corner " << i;
    EXPECT_NEAR(r.size().x, kButtonSize.x * scale, 0.01f);
    EXPECT_NEAR(r.size().y, kButtonSize.y * scale, 0.01f);

    Vector2 inside{corner.x + (a.x == 0 ? 1 : -1) * 10 * scale, corner.y + (a.y == 0 ? 1 : -1) * 10 * scale};
    EXPECT_EQ(ui::HitTest(c.world, inside, window), c.corners[i]->GetComponent<Button>()) << "corner " << i;
    Vector2 outside{a.x == 0 ? corner.x - 2 : corner.x + 2, inside.y};
    EXPECT_EQ(ui::HitTest(c.world, outside, window), nullptr) << "corner " << i;
  }
  EXPECT_EQ(ui::HitTest(c.world, window * 0.5f, window), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasAtWindowSize,
                         ::testing::Values(WindowCase{720, 1280}, WindowCase{360, 640}, WindowCase{1080, 1920},
                                           WindowCase{1000, 1000}, WindowCase{540, 1400}, WindowCase{1280, 720}));

TEST(CanvasLayout, ChildrenAreLaidOutInTheirParentsRectangle) {
  CornerCanvas c;
  GameObject& panel = c.world.Create("Panel", c.canvas);
  auto& rt = panel.AddComponent<RectTransform>();
  rt.anchor = {0.5f, 0.5f};
  rt.pivot = {0.5f, 0.5f};
  rt.offset = {0, 100};
  rt.size = {400, 200};
  GameObject& label = c.world.Create("Label", &panel);
  auto& lrt = label.AddComponent<RectTransform>();
  lrt.anchor = {1, 0};
  lrt.pivot = {1, 0};
  lrt.size = {50, 40};
  // The panel spans x 160..560, y 640..840 in reference units; the label hangs in its
  // top-right corner. At half the reference size every reference unit is half a pixel.
  ui::Rect r = ui::RectOf(c.world, label, {360, 640});
  EXPECT_NEAR(r.min.x, 510 * 0.5f, 0.01f);
  EXPECT_NEAR(r.max.x, 560 * 0.5f, 0.01f);
  EXPECT_NEAR(r.min.y, 640 * 0.5f, 0.01f);
  EXPECT_NEAR(r.max.y, 680 * 0.5f, 0.01f);
}

TEST(ButtonHitTest, OnlyActiveEnabledInteractableButtonsAreHitAndTheLastDrawnWins) {
  CornerCanvas c;
  Vector2 window{720, 1280};
  Vector2 topLeft{30, 30};
  Button* button = c.corners[0]->GetComponent<Button>();

  // A second button drawn later over the same spot takes the press.
  GameObject& over = c.world.Create("Over", c.corners[0]);
  auto& ort = over.AddComponent<RectTransform>();
  ort.size = kButtonSize;
  Button& overButton = over.AddComponent<Button>();
  EXPECT_EQ(ui::HitTest(c.world, topLeft, window), &overButton);

  over.SetActive(false);
  EXPECT_EQ(ui::HitTest(c.world, topLeft, window), button);
  button->SetEnabled(false);
  EXPECT_EQ(ui::HitTest(c.world, topLeft, window), nullptr);
  button->SetEnabled(true);
  button->interactable = false;
  EXPECT_EQ(ui::HitTest(c.world, topLeft, window), nullptr);
  button->interactable = true;
  c.canvas->SetActive(false);
  EXPECT_EQ(ui::HitTest(c.world, topLeft, window), nullptr);
}

TEST(ButtonPress, CallsTheBoundOperationOnlyWhileClickableAndWhileTheTargetExists) {
  CornerCanvas c;
  GameObject& game = c.world.Create("Game");
  auto& counter = game.AddComponent<PressCounter>();
  Button& button = *c.corners[1]->GetComponent<Button>();
  button.Bind(counter, &PressCounter::Pressed);

  button.Press();
  EXPECT_EQ(counter.presses, 1);
  button.SetEnabled(false);
  button.Press();
  EXPECT_EQ(counter.presses, 1);
  button.SetEnabled(true);

  c.world.Destroy(game);
  c.world.Frame(1.0f / 60);
  button.Press();  // the target is gone: nothing happens, nothing dangles
  SUCCEED();
}

TEST(ButtonPress, ACloneOfATemplateButtonCallsTheClonesTarget) {
  World world;
  GameObject& canvas = world.Create("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& prefab = world.CreateTemplate("Dialog");
  auto& target = prefab.AddComponent<PressCounter>();
  GameObject& ok = world.Create("Ok", &prefab);
  ok.AddComponent<RectTransform>();
  ok.AddComponent<Button>().Bind(target, &PressCounter::Pressed);

  GameObject& dialog = world.Instantiate(prefab);
  dialog.transform().SetParent(&canvas.transform());
  dialog.transform().GetChild(0).gameObject().GetComponent<Button>()->Press();
  EXPECT_EQ(dialog.GetComponent<PressCounter>()->presses, 1);
  EXPECT_EQ(target.presses, 0);
}

}  // namespace
}  // namespace td
