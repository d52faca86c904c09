// Timed routines: waits on scaled time, next-frame and end-of-frame waits, and their end with
// their object.

#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "support/Recorder.h"

namespace td::test {
namespace {

// One routine for each kind of wait. WaitThenMark leaves its trace in the log; the two endless
// loops both count into steps, so a test that runs both reads their sum. The log is shared with
// the test, which can still read it once the component is gone.
struct Waiter : Behaviour<Waiter> {
  TD_COMPONENT(Waiter)
  std::shared_ptr<Log> log;
  int steps = 0;

  Routine WaitThenMark(float seconds) {
    log->push_back("began");
    co_await WaitSeconds(seconds);
    log->push_back("resumed@" + std::to_string(time().frameCount()));
  }
  Routine EveryEndOfFrame() {
    for (;;) {
      co_await EndOfFrame();
      ++steps;
    }
  }
  Routine EveryNextFrame() {
    for (;;) {
      co_await NextFrame();
      ++steps;
    }
  }
};

class Routines : public ::testing::Test {
 protected:
  // The frame run here leaves the frame count at 1 before a test starts its routines, so a wait of
  // six frames ends in frame 7, not 6.
  void SetUp() override {
    object = &world.Create("Owner");
    waiter = &object->AddComponent<Waiter>();
    waiter->log = log;
    RunFrames(world, 1);
  }
  World world;
  std::shared_ptr<Log> log = std::make_shared<Log>();
  GameObject* object = nullptr;
  Waiter* waiter = nullptr;
};

// No frame runs between the start and the check: StartRoutine itself carries the body up to its
// first co_await.
TEST_F(Routines, StartedRoutineRunsAtOnceUpToItsFirstWait) {
  waiter->StartRoutine(waiter->WaitThenMark(0.1f));
  EXPECT_EQ(*log, Log{"began"});
}

TEST_F(Routines, WaitInSecondsResumesAfterThatMuchScaledTime) {
  // Started after frame 1; 0.1 s is six frames of 1/60 s, so it resumes in frame 7.
  waiter->StartRoutine(waiter->WaitThenMark(0.1f));
  RunFrames(world, 5);
  EXPECT_EQ(log->size(), 1u);
  RunFrames(world, 1);
  EXPECT_EQ(log->back(), "resumed@7");
}

// Each frame adds only 1/120 s of scaled time, so 0.1 s takes 12 frames. After 11 the log still
// holds just "began"; the twelfth after frame 1 is frame 13.
TEST_F(Routines, HalfTimeScaleDoublesTheWait) {
  world.time().SetTimeScale(0.5f);
  waiter->StartRoutine(waiter->WaitThenMark(0.1f));
  RunFrames(world, 11);
  EXPECT_EQ(log->size(), 1u);
  RunFrames(world, 1);
  EXPECT_EQ(log->back(), "resumed@13");
}

TEST_F(Routines, AtTimeScaleZeroSecondsNeverElapseButFrameWaitsStillRun) {
  world.time().SetTimeScale(0);
  waiter->StartRoutine(waiter->WaitThenMark(0.1f));
  waiter->StartRoutine(waiter->EveryEndOfFrame());
  RunFrames(world, 600);
  EXPECT_EQ(log->size(), 1u) << "the wait in seconds never resumed";
  EXPECT_EQ(waiter->steps, 600);
  // Both loops now count into steps: ten more from the end-of-frame loop and ten from this one, on
  // top of the 600.
  waiter->StartRoutine(waiter->EveryNextFrame());
  RunFrames(world, 10);
  EXPECT_EQ(waiter->steps, 600 + 10 + 10);
}

// SetUp has used frame 1, so Order's first Update falls in frame 2. The LateUpdate entries fix the
// place of each resume: the end-of-frame wait comes back after frame 2's LateUpdate, the
// next-frame wait before frame 3's.
TEST_F(Routines, EndOfFrameWaitResumesInTheSameFrameNextFrameWaitInTheNext) {
  struct Order : Behaviour<Order> {
    TD_COMPONENT(Order)
    std::shared_ptr<Log> log;
    bool started = false;
    Routine EndOfThisFrame() {
      co_await EndOfFrame();
      log->push_back("end-of-frame@" + std::to_string(time().frameCount()));
    }
    Routine OneFrameLater() {
      co_await NextFrame();
      log->push_back("next-frame@" + std::to_string(time().frameCount()));
    }
    void Update() override {
      // Without this guard frame 3 would start a second pair of routines and log an extra
      // end-of-frame entry.
      if (started) return;
      started = true;
      StartRoutine(EndOfThisFrame());
      StartRoutine(OneFrameLater());
    }
    void LateUpdate() override { log->push_back("late@" + std::to_string(time().frameCount())); }
  };
  auto& order = world.Create("Order").AddComponent<Order>();
  order.log = log;
  RunFrames(world, 2);
  const Log expected = {"late@2", "end-of-frame@2", "next-frame@3", "late@3"};
  EXPECT_EQ(*log, expected);
}

TEST_F(Routines, RoutinesEndWhenTheirObjectIsDestroyedOrDeactivated) {
  struct Case {
    const char* name;
    void (*end)(World&, GameObject&);
    bool destroys;
  };
  const Case cases[] = {
      {"destroyed", [](World& w, GameObject& o) { w.Destroy(o); }, true},
      {"deactivated", [](World&, GameObject& o) { o.SetActive(false); }, false},
      {"parent deactivated", [](World&, GameObject& o) { o.transform().parent()->gameObject().SetActive(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& parent = w.Create("Parent");
    GameObject& owner = w.Create("Owner", &parent);
    auto& routineOwner = owner.AddComponent<Waiter>();
    routineOwner.log = std::make_shared<Log>();
    RunFrames(w, 1);
    routineOwner.StartRoutine(routineOwner.WaitThenMark(0.05f));
    routineOwner.StartRoutine(routineOwner.EveryEndOfFrame());
    c.end(w, owner);
    // Keeps the log alive past the component, which the next frames free in the destroyed case.
    const auto routineLog = routineOwner.log;
    RunFrames(w, 30);
    EXPECT_EQ(routineLog->size(), 1u) << "no wait resumed after the end";
    EXPECT_EQ(w.routines().count(), 0u);
    // After a destruction owner and routineOwner refer to objects that no longer exist, so only
    // the deactivated cases may touch them again.
    if (!c.destroys) {
      EXPECT_EQ(routineOwner.steps, 0) << "a routine ended by deactivation runs no further step";
      // The cases differ in which of the two was switched off; activating both covers either one.
      owner.SetActive(true);
      parent.SetActive(true);
      RunFrames(w, 30);
      EXPECT_EQ(routineLog->size(), 1u) << "reactivation does not bring a routine back";
      EXPECT_EQ(routineOwner.steps, 0);
    }
  }
}

// The destruction finds the routines an object still owns whatever ended before: one that ran
// to its end, one ended by a deactivation, one that ended its own object's activity.
TEST_F(Routines, ADestroyedObjectEndsTheRoutinesItStillOwnsAfterOthersHaveEnded) {
  waiter->StartRoutine(waiter->WaitThenMark(0.05f));
  waiter->StartRoutine(waiter->EveryEndOfFrame());
  RunFrames(world, 10);
  // By now the 0.05 s wait has run out after three frames. Switching the object off ends the
  // end-of-frame loop, and switching it on does not restart it, so the routine started next is the
  // only one counted.
  object->SetActive(false);
  object->SetActive(true);
  waiter->StartRoutine(waiter->EveryNextFrame());
  RunFrames(world, 2);
  EXPECT_EQ(world.routines().count(), 1u);
  world.Destroy(*object);
  RunFrames(world, 2);  // ended at the frame's end, cleared by the next pass
  EXPECT_EQ(world.routines().count(), 0u) << "no routine outlives its object";
}

// The count of 1 shows both halves of the rule: the statement after SetActive still ran, and the
// second wait, which would have made it 2, never resumed.
TEST_F(Routines, ARoutineThatDeactivatesItsOwnObjectFinishesItsStepAndEnds) {
  struct SelfEnding : Behaviour<SelfEnding> {
    TD_COMPONENT(SelfEnding)
    int after = 0;
    Routine Run() {
      co_await NextFrame();
      gameObject().SetActive(false);
      ++after;  // the current step still completes
      co_await NextFrame();
      ++after;
    }
  };
  auto& self = world.Create("Self").AddComponent<SelfEnding>();
  RunFrames(world, 1);
  self.StartRoutine(self.Run());
  RunFrames(world, 5);
  EXPECT_EQ(self.after, 1);
  EXPECT_EQ(world.routines().count(), 0u);
}

}  // namespace
}  // namespace td::test
