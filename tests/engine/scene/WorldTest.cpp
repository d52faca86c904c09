// The engine rules the game relies on: deferred destruction, Start after the creating code,
// the frame order, scene loads and shared instances.

#include <gtest/gtest.h>

#include "engine/scene/SharedInstance.h"
#include "engine/scene/World.h"
#include "support/Recorder.h"

namespace td::test {
namespace {

// Destroy only marks the object. Within that frame the parent's child count and child positions
// stay as they were, so game code that walks children by index sees no shift; the removal, and
// with it the emptying of references, comes at the frame's end.
TEST(Destruction, DestroyedChildIsStillCountedAndFoundByPositionUntilTheEndOfTheFrame) {
  World world;
  auto log = std::make_shared<Log>();
  GameObject& parent = world.Create("Parent");
  GameObject& a = world.Create("A", &parent);
  GameObject& b = world.Create("B", &parent);
  AddRecorder(b, log, "B");
  // Gets B's Awake and Start out of the way, so that the log cleared below holds only what happens
  // in the frame of the destruction.
  RunFrames(world, 1);

  struct Destroyer : Behaviour<Destroyer> {
    TD_COMPONENT(Destroyer)
    int countAfterDestroy = -1;
    std::string secondChildAfterDestroy;
    void Update() override {
      Transform& p = world().Find("/Parent")->transform();
      // Looks the child up by position on each Update, so this must not run again once B is gone
      // and the parent has one child left.
      world().Destroy(p.GetChild(1).gameObject());
      countAfterDestroy = p.childCount();
      secondChildAfterDestroy = p.GetChild(1).gameObject().name();
    }
  };
  auto& destroyer = world.Create("Destroyer").AddComponent<Destroyer>();
  // Taken while B still exists. After the frame the plain reference b must not be used, whereas a
  // Ref can be asked whether its object is still there.
  Ref<GameObject> bRef = b;
  log->clear();
  RunFrames(world, 1);  // Destroyer's Start runs, then its Update destroys B

  EXPECT_EQ(destroyer.countAfterDestroy, 2);
  EXPECT_EQ(destroyer.secondChildAfterDestroy, "B");
  EXPECT_EQ(Count(*log, "B:Update"), 1) << "B still updates in the frame it was destroyed";
  EXPECT_EQ(parent.transform().childCount(), 1);
  EXPECT_EQ(&parent.transform().GetChild(0).gameObject(), &a);
  EXPECT_FALSE(bRef) << "a reference reads as empty once the object is gone";
  EXPECT_EQ(world.Find("/Parent/B"), nullptr);

  // A second Update would ask for child 1 of a parent that now has only child 0.
  destroyer.SetEnabled(false);
  log->clear();
  RunFrames(world, 1);
  EXPECT_EQ(Count(*log, "B:Update"), 0);
}

// The child is marked three ways: directly, through its parent, and directly again. All three
// calls come before the frame's end, while the references are still valid, and one frame must
// leave neither objects nor roots behind.
TEST(Destruction, DestroyingTwiceOrDestroyingAParentWithItsChildIsHarmless) {
  World world;
  GameObject& parent = world.Create("Parent");
  GameObject& child = world.Create("Child", &parent);
  Ref<GameObject> childRef = child;
  world.Destroy(child);
  world.Destroy(parent);
  world.Destroy(child);
  RunFrames(world, 1);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(world.objectCount(), 0u);
  EXPECT_TRUE(world.roots().empty());
}

// Awake runs inside Instantiate, Start only after the spawning Update has returned. The label
// shows it: Awake still logs the template's "clone", while Start already logs "written". The clone
// arrives during the Update pass, so in its first frame it gets Start and LateUpdate but no
// Update; that follows in the second frame.
TEST(Creation, CloneStartRunsAfterTheInstantiatingCodeReturnsAndBeforeItsFirstUpdate) {
  World world;
  auto log = std::make_shared<Log>();
  GameObject& prefab = world.CreateTemplate("Member");
  AddRecorder(prefab, log, "clone");

  struct Spawner : Behaviour<Spawner> {
    TD_COMPONENT(Spawner)
    Ref<GameObject> prefab;
    std::shared_ptr<Log> log;
    bool done = false;
    void Update() override {
      // One clone is enough; a second in frame 2 would add its own entries to the expected log.
      if (done) return;
      done = true;
      GameObject& clone = world().Instantiate(*prefab, {1, 2, 3}, Quaternion::identity());
      log->push_back("spawner:instantiated");
      clone.GetComponent<Recorder>()->label = "written";  // a generator writes fields here
      log->push_back("spawner:returns");
    }
  };
  auto& spawner = world.Create("Spawner").AddComponent<Spawner>();
  spawner.prefab = prefab;
  spawner.log = log;
  RunFrames(world, 2);

  const Log expected = {"clone:Awake", "spawner:instantiated", "spawner:returns", "written:Start",
                        "written:LateUpdate", "written:Update", "written:LateUpdate"};
  EXPECT_EQ(*log, expected);
  EXPECT_EQ(Count(*log, "clone:Update"), 0) << "the template itself never runs";
}

// Three kinds of reference are copied: to a child of the template, to an object outside it, and to
// the component itself. The first and last must be redirected to their counterparts in the clone,
// or a clone would act on the template; the outside one must stay as it is.
TEST(Creation, CloneReferencesIntoTheTemplatePointIntoTheClone) {
  World world;
  struct Holder : Behaviour<Holder> {
    TD_COMPONENT(Holder)
    Ref<GameObject> label;
    Ref<GameObject> outside;
    Ref<Holder> self;
  };
  GameObject& outside = world.Create("Outside");
  GameObject& prefab = world.CreateTemplate("Tower");
  GameObject& label = world.Create("Label", &prefab);
  auto& holder = prefab.AddComponent<Holder>();
  holder.label = label;
  holder.outside = outside;
  holder.self = holder;

  GameObject& clone = world.Instantiate(prefab, {}, Quaternion::identity());
  auto* cloned = clone.GetComponent<Holder>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->label.get(), &clone.transform().GetChild(0).gameObject());
  EXPECT_EQ(cloned->outside.get(), &outside);
  EXPECT_EQ(cloned->self.get(), cloned);
  EXPECT_TRUE(prefab.isTemplate());
  EXPECT_FALSE(clone.isTemplate());
  // Template and clone both answer to the name Tower, so this also shows that the lookup passes
  // over the template and its children.
  EXPECT_EQ(world.Find("/Tower/Label"), &clone.transform().GetChild(0).gameObject());
}

// Only the root's flag is read. The child runs the same Awake, but has no children of its own and
// so stores false.
TEST(Creation, WholeCloneExistsBeforeItsFirstAwake) {
  World world;
  struct LooksForChild : Behaviour<LooksForChild> {
    TD_COMPONENT(LooksForChild)
    bool sawChildComponent = false;
    // The child's component count is checked as well, since finding the child alone would not
    // prove that its components were already attached. The order of the conditions matters:
    // childCount guards GetChild(0) on the leaf object.
    void Awake() override { sawChildComponent = gameObject().GetComponentInChildren<LooksForChild>() != nullptr && transform().childCount() == 1 && transform().GetChild(0).gameObject().componentCount() == 1; }
  };
  GameObject& prefab = world.CreateTemplate("Root");
  prefab.AddComponent<LooksForChild>();
  world.Create("Child", &prefab).AddComponent<LooksForChild>();
  GameObject& clone = world.Instantiate(prefab, {}, Quaternion::identity());
  EXPECT_TRUE(clone.GetComponent<LooksForChild>()->sawChildComponent);
}

// With one object the passes could not be told from a walk over objects; two show that A's
// LateUpdate waits for B's Update. The first frame uses up Awake and Start.
TEST(FrameOrder, EveryUpdateRunsBeforeAnyLateUpdate) {
  World world;
  auto log = std::make_shared<Log>();
  AddRecorder(world.Create("A"), log, "A");
  AddRecorder(world.Create("B"), log, "B");
  RunFrames(world, 1);
  log->clear();
  RunFrames(world, 1);
  const Log expected = {"A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"};
  EXPECT_EQ(*log, expected);
}

// Either switch alone is enough to stop the updates: first the parent is inactive while the
// component is enabled, then the reverse. The last part shows that the component resumes once both
// are on.
TEST(FrameOrder, InactiveObjectsAndDisabledComponentsAreNotUpdated) {
  World world;
  auto log = std::make_shared<Log>();
  GameObject& parent = world.Create("Parent");
  Recorder& child = AddRecorder(world.Create("Child", &parent), log, "child");
  RunFrames(world, 1);
  parent.SetActive(false);
  log->clear();
  RunFrames(world, 1);
  EXPECT_TRUE(log->empty());
  parent.SetActive(true);
  child.SetEnabled(false);
  RunFrames(world, 1);
  EXPECT_TRUE(log->empty());
  child.SetEnabled(true);
  RunFrames(world, 1);
  EXPECT_EQ(Count(*log, "child:Update"), 1);
}

// Classes that keep the empty Update are left out of the pass once one of their components has
// shown it; a class derived from one of them with an Update of its own is another class.
struct Quiet : Behaviour<Quiet> {
  TD_COMPONENT(Quiet)
};
struct Loud : Quiet {
  TD_COMPONENT(Loud)
  int updates = 0;
  void Update() override { ++updates; }
};

// The two frames before Loud is added let the pass see that Quiet's Update is empty. Loud must
// still be updated in each of the next three frames, although it is a Quiet to lookups.
TEST(FrameOrder, ADerivedClassWithItsOwnUpdateRunsBesideABaseThatKeepsTheEmptyOne) {
  World world;
  world.Create("early").AddComponent<Quiet>();
  RunFrames(world, 2);
  Loud& loud = world.Create("loud").AddComponent<Loud>();
  world.Create("late").AddComponent<Quiet>();
  RunFrames(world, 3);
  EXPECT_EQ(loud.updates, 3);
  EXPECT_EQ(world.FindComponent<Quiet>(), world.Find("/early")->GetComponent<Quiet>());
  EXPECT_EQ(world.FindComponents<Quiet>().size(), 3u) << "a Loud is a Quiet to a lookup";
  EXPECT_EQ(world.FindComponent<Loud>(), &loud);
  for (const char* name : {"/early", "/loud"}) world.Destroy(*world.Find(name));
  EXPECT_EQ(world.FindComponents<Quiet>().size(), 3u) << "found until the frame's end";
  RunFrames(world, 1);
  EXPECT_EQ(world.FindComponent<Quiet>(), world.Find("/late")->GetComponent<Quiet>());
  world.Destroy(*world.Find("/late"));
  RunFrames(world, 1);
  EXPECT_EQ(world.FindComponent<Quiet>(), nullptr);
  // The last Quiet is gone by now, so this checks that a lookup which has come up empty finds a
  // component added later, even before a frame has run.
  Quiet& again = world.Create("again").AddComponent<Quiet>();
  EXPECT_EQ(world.FindComponent<Quiet>(), &again);
}

// The object is switched off before the recorder is added; on an active object Awake would not be
// held back. After the activation one frame is enough for the whole sequence, in this order.
TEST(FrameOrder, AwakeWaitsForTheFirstActivation) {
  World world;
  auto log = std::make_shared<Log>();
  GameObject& hidden = world.Create("Hidden");
  hidden.SetActive(false);
  AddRecorder(hidden, log, "h");
  RunFrames(world, 1);
  EXPECT_TRUE(log->empty());
  hidden.SetActive(true);
  RunFrames(world, 1);
  const Log expected = {"h:Awake", "h:Start", "h:Update", "h:LateUpdate"};
  EXPECT_EQ(*log, expected);
}

// Scene 0 has one object that survives loads and one that does not. Scene 1 counts its builds and
// creates the searching object before the one it searches for, so a premature Awake would log
// "missing".
class SceneLoad : public ::testing::Test {
 protected:
  struct Counter : Behaviour<Counter> {
    TD_COMPONENT(Counter)
    int loadsSeen = 0;
  };
  struct FindsSibling : Behaviour<FindsSibling> {
    TD_COMPONENT(FindsSibling)
    std::shared_ptr<Log> log;
    void Awake() override { log->push_back(world().Find("/Late/Inner") ? "found" : "missing"); }
  };

  void SetUp() override {
    world.RegisterScene(0, "boot", [](World& w) {
      GameObject& keeper = w.Create("Keeper");
      keeper.AddComponent<Counter>();
      w.DontDestroyOnLoad(keeper);
      w.Create("BootOnly");
    });
    world.RegisterScene(1, "level", [this](World& w) {
      ++builds;
      // The log is assigned only after AddComponent has returned, so Awake must not run inside
      // that call: it would write through an empty pointer.
      w.Create("Early").AddComponent<FindsSibling>().log = log;
      GameObject& late = w.Create("Late");
      w.Create("Inner", &late);
    });
  }

  World world;
  std::shared_ptr<Log> log = std::make_shared<Log>();
  int builds = 0;
};

// LoadSceneNow takes effect before it returns, LoadScene only at the frame's end. The second load
// asks for the scene already running, which must be torn down and built again rather than skipped:
// hence the new Early and two builds.
TEST_F(SceneLoad, KeepsSurvivorsOnlyAndRebuildsTheRestAtTheEndOfTheFrame) {
  world.LoadSceneNow(0);
  Ref<GameObject> keeper = world.Find("/Keeper");
  Ref<GameObject> bootOnly = world.Find("/BootOnly");
  world.LoadScene(1);
  EXPECT_EQ(world.sceneIndex(), 0) << "a load waits for the end of the frame";
  RunFrames(world, 1);
  EXPECT_EQ(world.sceneIndex(), 1);
  EXPECT_TRUE(keeper);
  EXPECT_FALSE(bootOnly);
  Ref<GameObject> early = world.Find("/Early");
  ASSERT_TRUE(early);

  world.LoadScene(1);
  RunFrames(world, 1);
  EXPECT_FALSE(early) << "a reload rebuilds every object of the scene";
  EXPECT_TRUE(world.Find("/Early"));
  EXPECT_TRUE(keeper);
  EXPECT_EQ(builds, 2);
}

// No frame is run here, so LoadSceneNow itself must have called Awake, and only after the builder
// had finished.
TEST_F(SceneLoad, EveryObjectOfTheNewSceneExistsBeforeTheFirstAwake) {
  world.LoadSceneNow(1);
  EXPECT_EQ(*log, Log{"found"});
}

struct Drawn : Behaviour<Drawn> {
  TD_COMPONENT(Drawn)
};
struct Other : Behaviour<Other> {
  TD_COMPONENT(Other)
};

// The kept lists must be what a scan of every component would find, in the same order, as
// components come (created, cloned, added to a template) and go (at the frame's end).
TEST(TrackedComponents, FollowCreationCloningAndDestructionInCreationOrder) {
  World world;
  // Asks for the tracked list anew on each call, so every check sees its present state.
  auto names = [&world] {
    std::vector<std::string> out;
    for (Drawn* d : world.Tracked<Drawn>()) out.push_back(d->gameObject().name());
    return out;
  };
  world.Create("A").AddComponent<Drawn>();
  world.Create("Plain").AddComponent<Other>();
  EXPECT_EQ(names(), (std::vector<std::string>{"A"})) << "the first call builds the list from a scan";
  // From here on the list already exists, so the changes below test how it is kept up to date, not
  // the first scan.
  GameObject& prefab = world.CreateTemplate("T");
  prefab.AddComponent<Drawn>();
  GameObject& b = world.Create("B");
  b.AddComponent<Drawn>();
  world.Instantiate(prefab).SetName("Clone");
  b.SetActive(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "Clone"})) << "inactive objects stay in, templates never";
  world.Destroy(b);
  EXPECT_EQ(names().size(), 3u) << "a destroyed object's component stays until the frame's end";
  RunFrames(world, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "Clone"}));
  // FindComponents without an argument leaves out inactive objects, while the tracked list keeps
  // them. The filter below puts both on the same footing before contents and order are compared.
  std::vector<Drawn*> scanned = world.FindComponents<Drawn>();
  std::vector<Drawn*> tracked;
  for (Drawn* d : world.Tracked<Drawn>())
    if (d->gameObject().activeInHierarchy()) tracked.push_back(d);
  EXPECT_EQ(tracked, scanned);
}

struct Service : Behaviour<Service> {
  TD_COMPONENT(Service)
};

// The object's name tells the two ways apart: "Holder" means that the scene's own Service was
// found, "Service" that one had to be created. Asking again must give the same instance in both
// cases.
TEST(SharedInstances, FoundElseCreatedUnderTheClassNameAndEmptyAfterALoad) {
  World world;
  world.RegisterScene(1, "level", [](World& w) { w.Create("Holder").AddComponent<Service>(); });
  world.RegisterScene(2, "bare", [](World&) {});

  world.LoadSceneNow(1);
  Service& found = SharedInstance<Service>(world, "Service");
  EXPECT_EQ(found.gameObject().name(), "Holder");
  EXPECT_EQ(&SharedInstance<Service>(world, "Service"), &found);

  world.LoadScene(2);
  RunFrames(world, 1);
  EXPECT_FALSE(world.sharedInstanceSlot(typeid(Service))) << "the stored reference died with the scene";
  Service& created = SharedInstance<Service>(world, "Service");
  EXPECT_EQ(created.gameObject().name(), "Service");
  EXPECT_EQ(world.Find("/Service"), &created.gameObject());
  EXPECT_EQ(&SharedInstance<Service>(world, "Service"), &created);
}

// A full-screen ad holds the game: a held frame runs only the systems' HeldFrame.
struct Holder : FrameSystem {
  bool hold = false;
  int heldFrames = 0;
  bool HoldsGame() const override { return hold; }
  void HeldFrame(World&, float) override { ++heldFrames; }
};

// Counts three ways of advancing separately, by Update, by frame waits and by waits on scaled
// time, so that a hold which missed one of them would show up in its own counter.
struct Ticker : Behaviour<Ticker> {
  TD_COMPONENT(Ticker)
  int updates = 0, nextFrames = 0, waits = 0;
  void Start() override {
    StartRoutine(EveryFrame());
    StartRoutine(EveryTenthOfASecond());
  }
  void Update() override { ++updates; }
  Routine EveryFrame() {
    for (;;) {
      co_await NextFrame();
      ++nextFrames;
    }
  }
  Routine EveryTenthOfASecond() {
    for (;;) {
      co_await WaitSeconds(0.1f);
      ++waits;
    }
  }
};

// Creation, destruction and a scene load are all requested while the game is held. The new object
// can be found at once, but its updates, the destruction and the load have to wait for the first
// frame after the release.
TEST(HeldFrames, NothingOfTheGameAdvancesWhileASystemHoldsItAndAllOfItGoesOnAfter) {
  World world;
  Holder holder;
  world.AddSystem(holder);
  world.RegisterScene(1, "next", [](World& w) { w.Create("NextScene"); });
  Ticker& ticker = world.Create("Ticker").AddComponent<Ticker>();
  RunFrames(world, 30);
  const int updates = ticker.updates, nextFrames = ticker.nextFrames, waits = ticker.waits;
  // Compared for exact equality later: a held frame must add nothing at all to either clock, not
  // even a tiny step.
  const double time = world.time().time(), unscaled = world.time().unscaledTime();

  holder.hold = true;
  world.Create("Late").AddComponent<Ticker>();  // its Start waits for the game
  world.Destroy(*world.Find("/Ticker"));
  world.LoadScene(1);
  RunFrames(world, 120);
  EXPECT_EQ(holder.heldFrames, 120);
  // The app's count includes held frames, 30 + 120 = 150, while the game's own count stays at 30.
  EXPECT_EQ(world.appFrameCount(), 150u);
  EXPECT_EQ(world.time().frameCount(), 30u);
  EXPECT_EQ(world.time().time(), time);
  EXPECT_EQ(world.time().unscaledTime(), unscaled);
  EXPECT_EQ(ticker.updates, updates);
  EXPECT_EQ(ticker.nextFrames, nextFrames);
  EXPECT_EQ(ticker.waits, waits);
  EXPECT_EQ(world.Find("/Late")->GetComponent<Ticker>()->updates, 0);
  EXPECT_NE(world.Find("/Ticker"), nullptr) << "nor is anything destroyed";
  EXPECT_EQ(world.Find("/NextScene"), nullptr) << "nor a scene loaded";

  // One free frame carries out what was pending and moves the game's count from 30 to 31, as if
  // the held frames had not happened. The ticker reference must not be read after it, since its
  // object is destroyed.
  holder.hold = false;
  RunFrames(world, 1);
  EXPECT_EQ(holder.heldFrames, 120);
  EXPECT_EQ(world.Find("/Ticker"), nullptr);
  EXPECT_NE(world.Find("/NextScene"), nullptr);
  EXPECT_EQ(world.time().frameCount(), 31u);
}

}  // namespace
}  // namespace td::test
