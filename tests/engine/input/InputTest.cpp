/*
 * Feeds pointer and key events into the input system and checks what a game sees of them frame by
 * frame. Events are handed in between frames, and a world frame turns them into the touches, key
 * states and button presses that are read afterwards. A press goes to a screen cover, to a button
 * or to the touch list, and the tests follow it from press to release along each way. Most
 * expectations therefore depend on how many frames run between two events.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/Recorder.h"

namespace td {
namespace {

class Counter : public Behaviour<Counter> {
 public:
  TD_COMPONENT(Counter)
  int presses = 0;
  void Pressed() { ++presses; }
};

struct InputFixture : ::testing::Test {
  World world;
  Input input;
  InputFixture() {
    // One object is registered twice: as the service that Input::Of(world) finds, and as a system
    // so that the world's frame runs it.
    world.Provide<Input>(&input);
    world.AddSystem(input);
  }
  void Frame() { test::RunFrames(world, 1); }
  // A 200 x 100 button centred at the top of the 720 x 1280 screen (centre 360, 100).
  Counter& AddButton() {
    GameObject& canvas = world.Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& start = world.Create("Start", &canvas);
    auto& rect = start.AddComponent<RectTransform>();
    // Anchor and pivot both sit at the top centre, so the offset of 50 puts the top edge at y =
    // 50. With the size of 200 x 100 the button covers x from 260 to 460 and y from 50 to 150.
    rect.anchor = {0.5f, 0};
    rect.pivot = {0.5f, 0};
    rect.offset = {0, 50};
    rect.size = {200, 100};
    auto& counter = start.AddComponent<Counter>();
    start.AddComponent<Button>().Bind(counter, &Counter::Pressed);
    return counter;
  }
};

TEST_F(InputFixture, AMousePressDragAndReleaseGoThroughEveryPhase) {
  struct Step {
    const char* event;
    Vector2 at;
    int count;
    TouchPhase phase;
    Vector2 position, delta;
  };
  // Each delta is measured from the position of the frame before: 100, 400 to 130, 390 gives 30,
  // -10. A frame without an event keeps the position and has no delta. The release carries its own
  // movement, from 120, 390 to 125, 395, and the touch is gone one frame later.
  const Step steps[] = {
      {"down", {100, 400}, 1, TouchPhase::Began, {100, 400}, {0, 0}},
      {"move", {130, 390}, 1, TouchPhase::Moved, {130, 390}, {30, -10}},
      {"none", {}, 1, TouchPhase::Stationary, {130, 390}, {0, 0}},
      {"move", {120, 390}, 1, TouchPhase::Moved, {120, 390}, {-10, 0}},
      {"up", {125, 395}, 1, TouchPhase::Ended, {125, 395}, {5, 5}},
      {"none", {}, 0, TouchPhase::Ended, {}, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.event);
    if (std::string_view(s.event) == "down") input.PointerDown(s.at);
    if (std::string_view(s.event) == "move") input.PointerMove(s.at);
    if (std::string_view(s.event) == "up") input.PointerUp(s.at);
    Frame();
    const Input& in = Input::Of(world);
    ASSERT_EQ(in.touchCount(), s.count);
    // With no touch left there is none to fetch, so the last row's phase and positions are never
    // compared.
    if (s.count == 0) continue;
    const Touch t = in.GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, s.phase);
    EXPECT_FLOAT_EQ(t.position.x, s.position.x);
    EXPECT_FLOAT_EQ(t.position.y, s.position.y);
    EXPECT_FLOAT_EQ(t.deltaPosition.x, s.delta.x);
    EXPECT_FLOAT_EQ(t.deltaPosition.y, s.delta.y);
  }
}

// Both events arrive before the first frame, yet the release is held back until the second. Code
// that looks at touches once a frame thus still sees a quick tap begin.
TEST_F(InputFixture, APressAndReleaseInOneFrameStillShowBeganThenEnded) {
  input.PointerDown({10, 500});
  input.PointerUp({10, 500});
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputFixture, APressOnAButtonGoesToTheButtonAndNeverToTheTouchList) {
  Counter& counter = AddButton();
  input.PointerDown({360, 100});
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
  // Still inside the button, which reaches to x = 460 and y = 150, so the release below counts as
  // a press.
  input.PointerMove({380, 110});
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(counter.presses, 0) << "a button is pressed on release, as a finger would";
  input.PointerUp({380, 110});
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(counter.presses, 1);
  EXPECT_EQ(input.buttonPresses(), 1);

  // Sliding off the button before letting go cancels the press; the game still sees nothing.
  input.PointerDown({360, 100});
  input.PointerMove({360, 600});
  Frame();
  input.PointerUp({360, 600});
  Frame();
  EXPECT_EQ(counter.presses, 1);
  EXPECT_EQ(input.touchCount(), 0);

  // A press beside the button reaches the game.
  input.PointerDown({360, 400});
  Frame();
  EXPECT_EQ(input.touchCount(), 1);
}

TEST_F(InputFixture, AnInactiveButtonLetsThePressThrough) {
  Counter& counter = AddButton();
  counter.gameObject().SetActive(false);
  input.PointerDown({360, 100});
  input.PointerUp({360, 100});
  Frame();
  EXPECT_EQ(input.touchCount(), 1);
  // The release shows up in this second frame, so the count is checked after the whole tap has
  // gone by.
  Frame();
  EXPECT_EQ(counter.presses, 0);
}

struct Cover : ScreenCover {
  bool up = true;
  int releases = 0;
  bool coversScreen() const override { return up; }
  void PointerReleased(Vector2, Vector2) override { ++releases; }
};

TEST_F(InputFixture, AScreenCoverTakesEveryPressWhileItIsUp) {
  Counter& counter = AddButton();
  Cover cover;
  input.SetScreenCover(&cover);
  input.PointerDown({360, 100});
  input.PointerUp({360, 100});
  input.PointerDown({360, 500});
  input.PointerUp({360, 500});
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(counter.presses, 0);
  // One tap lies on the button and one beside it; the cover gets both releases although they share
  // a frame.
  EXPECT_EQ(cover.releases, 2);
}

// The cover as a system that holds the game while it is up, as the ad network does.
struct HoldingCover : Cover, FrameSystem {
  // The same flag covers the screen and holds the game, so a test raises or lowers both at once.
  bool HoldsGame() const override { return up; }
};

TEST_F(InputFixture, ACoverThatHoldsTheGameCancelsItsTouchAndLetsGoOfAHalfPressedButton) {
  Counter& counter = AddButton();
  HoldingCover cover;
  cover.up = false;
  input.SetScreenCover(&cover);
  // The cover is made known twice: to the input, which gives it the presses, and to the world, as
  // a system that can hold the game.
  world.AddSystem(cover);
  input.PointerDown({360, 500});
  Frame();
  ASSERT_EQ(input.touchCount(), 1);

  // The touch at 360, 500 began before the cover rose, so its release is not the cover's; the tap
  // at 360, 700 is, which makes one release and not two.
  cover.up = true;
  input.PointerMove({400, 500});
  input.PointerUp({400, 500});
  input.PointerDown({360, 700});
  input.PointerUp({360, 700});
  Frame();
  EXPECT_EQ(cover.releases, 1) << "the press made while it was up is the cover's";
  cover.up = false;
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled) << "the game learns its touch was taken";
  Frame();
  EXPECT_EQ(input.touchCount(), 0);

  input.PointerDown({360, 100});  // on the button
  Frame();
  cover.up = true;
  input.PointerUp({360, 100});
  Frame();
  cover.up = false;
  // Runs a frame with the game going again, so that a press merely delayed by the cover would be
  // counted here.
  Frame();
  EXPECT_EQ(counter.presses, 0) << "a release behind the cover presses nothing";
}

TEST_F(InputFixture, AKeyIsDownForOneFrame) {
  input.KeyDown(Key::F);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::F));
  EXPECT_FALSE(input.GetKeyDown(Key::Escape));
  Frame();
  EXPECT_FALSE(input.GetKeyDown(Key::F));
}

// Input::Of returns a reference even where no input was provided, so callers can read it without a
// check.
TEST(InputOf, AWorldWithoutInputAnswersAnEmptyOne) {
  World world;
  EXPECT_EQ(Input::Of(world).touchCount(), 0);
  EXPECT_FALSE(Input::Of(world).GetKeyDown(Key::F));
}

}  // namespace
}  // namespace td
