// The start gesture and the start button.

#include <gtest/gtest.h>

#include "crowd/GameStart.h"
#include "engine/ui/Button.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

// Each test gets a crowd of three behind the start screen. The run counts as started when Move is
// enabled, which is what started() reads.
class StartScreen : public ::testing::Test, public CrowdLevel {
 protected:
  void SetUp() override {
    Build(3, [](World& w) {
      content::BuildStartScreen(w, content::BuildCanvas(w));
    });
    gameStart = world.FindComponent<GameStart>();
    Frames(1);
  }
  // Press and move come in separate frames, so that the touch is seen at its starting point before
  // it travels. The pointer is left down afterwards.
  void Drag(Vector2 from, Vector2 by) {
    input.PointerDown(from);
    Frames(1);
    input.PointerMove(from + by);
    Frames(1);
  }
  bool started() const { return move->enabled(); }
  GameStart* gameStart = nullptr;
};

TEST_F(StartScreen, TheCrowdStandsBehindTheStartPanel) {
  EXPECT_FALSE(started());
  EXPECT_TRUE(world.Find("/Canvas/Start")->activeSelf());
  const float z = origin->transform().position().z;
  Frames(30);
  EXPECT_FLOAT_EQ(origin->transform().position().z, z);
}

// The distance counts in a straight line and in any direction: (50, 50) is about 70.7 pixels long
// and starts the run, though neither axis passes 70. Exactly 70 is not enough.
TEST_F(StartScreen, ADragStartsTheRunOnlyPastSeventyPixels) {
  struct Case {
    Vector2 by;
    bool starts;
  };
  for (const Case c : {Case{{70, 0}, false}, Case{{71, 0}, true}, Case{{50, 50}, true}, Case{{0, -71}, true}}) {
    SCOPED_TRACE(testing::Message() << c.by.x << "," << c.by.y);
    // Each case needs a level of its own, because a run that has been started once does not start
    // again.
    CrowdLevel f;
    f.Build(3, [](World& w) { content::BuildStartScreen(w, content::BuildCanvas(w)); });
    f.Frames(1);
    f.input.PointerDown({300, 400});
    f.Frames(1);
    f.input.PointerMove(Vector2{300, 400} + c.by);
    f.Frames(1);
    EXPECT_EQ(f.move->enabled(), c.starts);
    EXPECT_EQ(f.world.Find("/Canvas/Start")->activeSelf(), !c.starts);
    EXPECT_EQ(f.world.FindComponent<GameStart>(true)->enabled(), !c.starts) << "a drag start disables the gesture";
  }
}

// The move of 200 pixels is long enough, but its touch began while isConnected was false. Setting
// the flag later does not make that touch count; it has to be lifted and a new one begun.
TEST_F(StartScreen, ATouchBegunWhileNotConnectedStartsNothingUntilANewOneBegins) {
  gameStart->isConnected = false;
  input.PointerDown({300, 400});
  Frames(1);
  gameStart->isConnected = true;
  input.PointerMove({300, 600});
  Frames(2);
  EXPECT_FALSE(started());
  input.PointerUp({300, 600});
  Frames(1);
  Drag({300, 400}, {0, 100});
  EXPECT_TRUE(started());
}

TEST_F(StartScreen, TheStartButtonStartsTheRunAndLeavesTheGestureOn) {
  // The press and the release share one point at the button's centre on a 720 by 1280 screen. The
  // finger travels no distance, so the start can only come from the button and not from the drag.
  const Vector2 button = ui::RectOf(world, *world.Find("/Canvas/Start/TapToGo"), {720, 1280}).center();
  input.PointerDown(button);
  Frames(1);
  input.PointerUp(button);
  Frames(1);
  EXPECT_TRUE(started());
  EXPECT_FALSE(world.Find("/Canvas/Start")->activeSelf());
  EXPECT_TRUE(gameStart->enabled());
  EXPECT_TRUE(gameStart->isStarted);
}

// The two starts leave GameStart in different states: a drag disables it, the button leaves it
// enabled with isStarted set. From either state a second drag of 200 pixels and a second TapToGo
// must both leave Move off.
TEST_F(StartScreen, AfterTheRunHasStoppedNeitherGestureStartsItAgain) {
  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "started by the button" : "started by a drag");
    CrowdLevel f;
    f.Build(3, [](World& w) { content::BuildStartScreen(w, content::BuildCanvas(w)); });
    f.Frames(1);
    auto* start = f.world.FindComponent<GameStart>();
    if (byButton) {
      start->TapToGo();
    } else {
      f.input.PointerDown({300, 400});
      f.Frames(1);
      f.input.PointerMove({300, 500});
      f.Frames(1);
      // Lifting the finger makes the press further down a new touch instead of a continuation of
      // this one.
      f.input.PointerUp({300, 500});
    }
    f.Frames(1);
    ASSERT_TRUE(f.move->enabled());
    f.move->SetEnabled(false);  // as the finish and the failure do
    f.input.PointerDown({300, 400});
    f.Frames(1);
    f.input.PointerMove({300, 600});
    f.Frames(1);
    start->TapToGo();
    f.Frames(1);
    EXPECT_FALSE(f.move->enabled());
  }
}

// Each drag covers 40 pixels. If the first carried over into the second, the sum of 80 would pass
// the limit and start the run.
TEST_F(StartScreen, ALiftedTouchBeforeSeventyPixelsStartsNothing) {
  input.PointerDown({300, 400});
  Frames(1);
  input.PointerMove({340, 400});
  Frames(1);
  input.PointerUp({340, 400});
  Frames(1);
  input.PointerDown({300, 400});
  Frames(1);
  input.PointerMove({340, 400});
  Frames(1);
  EXPECT_FALSE(started()) << "two short drags do not add up";
}

}  // namespace
}  // namespace td::test
