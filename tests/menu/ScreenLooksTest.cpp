// What the start screen, the pause panel and the results tell a player, on the game's own
// scenes: greyed upgrades, dimmed settings, the first launch's hand, the keys that press the
// main button, the pause panel's ways on, and the zone the throw reached.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/Engine.h"
#include "content/Scenes.h"
#include "crowd/GameStart.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "state/StoredSettings.h"

namespace td {
namespace {

struct Screens : ::testing::Test {
  std::unique_ptr<Engine> engine;
  World* world = nullptr;

  // A fresh in-memory save with `setup` written into it, launched to the start screen.
  template <class Setup>
  void Launch(Setup setup) {
    std::string error;
    engine.reset();  // its store goes with it: the next one must not be made first
    engine = Engine::CreateInMemory(error);
    ASSERT_TRUE(engine) << error;
    setup();
    engine->Launch(kBootScene);
    world = &engine->world();
    Frames(3);
    ASSERT_EQ(world->sceneIndex(), kLevelScene);
  }
  void Launch() {
    Launch([] {});
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0f / 60);
  }
  GameObject& At(const char* path) {
    GameObject* object = world->Find(path);
    EXPECT_TRUE(object) << path;
    return *object;
  }
  Color ImageColor(const char* path) { return At(path).GetComponent<Image>()->color; }
  Color TextColor(const char* path) { return At(path).GetComponent<Text>()->color; }
  const GameStart& start() { return *At("/GameStart").GetComponent<GameStart>(); }
};

TEST_F(Screens, AnUpgradeTheCoinsDoNotCoverIsGreyedWithItsPriceInRedUntilTheyDo) {
  Launch([] {
    StoredSettings::WriteInt(keys::TotalCoins, 145);
    StoredSettings::WriteInt(keys::TroopPrice, 400);
    StoredSettings::WriteInt(keys::IncomePrice, 145);
  });
  const Color troopFace = ImageColor("/Canvas/Start/StartTroop"), incomeFace = ImageColor("/Canvas/Start/Income");
  EXPECT_NE(troopFace, incomeFace) << "400 is out of reach, 145 is not";
  EXPECT_GT(TextColor("/Canvas/Start/StartTroop/price").r, TextColor("/Canvas/Start/StartTroop/price").g + 0.3f) << "red";
  EXPECT_EQ(TextColor("/Canvas/Start/Income/price"), (Color{1, 1, 1, 1}));

  // Buying the income upgrade spends the coins: now neither is within reach.
  At("/Canvas/Start/Income").GetComponent<Button>()->Press();
  Frames(1);
  EXPECT_EQ(ImageColor("/Canvas/Start/Income"), troopFace);
  // A gift of coins brings both back at once.
  StoredSettings::WriteInt(keys::TotalCoins, 5000);
  Frames(1);
  EXPECT_EQ(ImageColor("/Canvas/Start/StartTroop"), incomeFace);
  EXPECT_EQ(TextColor("/Canvas/Start/StartTroop/price"), (Color{1, 1, 1, 1}));
}

TEST_F(Screens, ASettingThatIsOffShowsItsCrossOverADimmedIconAndNothingToVibrateHidesVibration) {
  Launch([] { StoredSettings::WriteInt(keys::isSound, 0); });
  EXPECT_TRUE(At("/Canvas/Start/sound/ex").GetComponent<Image>()->enabled());
  EXPECT_FALSE(At("/Canvas/Start/music/ex").GetComponent<Image>()->enabled());
  const Color off = ImageColor("/Canvas/Start/sound/icon"), on = ImageColor("/Canvas/Start/music/icon");
  EXPECT_LT(off.r, on.r);
  EXPECT_EQ(TextColor("/Canvas/Start/sound/caption"), off);
  EXPECT_FALSE(At("/Canvas/Start/vibration").activeSelf()) << "headless, nothing can vibrate";

  At("/Canvas/Start/sound").GetComponent<Button>()->Press();
  Frames(1);
  EXPECT_EQ(ImageColor("/Canvas/Start/sound/icon"), on);
}

TEST_F(Screens, TheFirstLaunchShowsTheSwipingHandUntilTheFirstDragAndAReturningPlayerNever) {
  Launch();
  GameObject& hand = At("/Canvas/Start/hand");
  ASSERT_TRUE(hand.activeSelf());
  const float x0 = hand.GetComponent<RectTransform>()->offset.x;
  Frames(20);
  EXPECT_NE(hand.GetComponent<RectTransform>()->offset.x, x0) << "it swipes";
  Input& input = engine->input();
  input.PointerDown(input.ToWindow({360, 400}));
  Frames(1);
  input.PointerMove(input.ToWindow({400, 400}));
  Frames(2);
  EXPECT_FALSE(hand.activeSelf());

  Launch([] { StoredSettings::WriteInt(keys::Level, 1); });
  EXPECT_FALSE(At("/Canvas/Start/hand").activeSelf());
}

TEST_F(Screens, SpaceAndAControllersAPressTheMainButtonAndEscapeInARunPauses) {
  for (Key press : {Key::Space, Key::Enter, Key::PadA}) {
    Launch();
    engine->input().KeyDown(press);
    Frames(2);
    EXPECT_TRUE(start().isStarted) << KeyName(press) << " pressed PLAY";
  }
  // The pause panel: time stands still, RESTART LEVEL starts the level's run again at once.
  engine->input().KeyDown(Key::Escape);
  Frames(1);
  ASSERT_TRUE(engine->pause().paused());
  EXPECT_TRUE(At("/Canvas/Pause").activeSelf());
  const double paused = world->time().time();
  Frames(30);
  EXPECT_EQ(world->time().time(), paused);
  At("/Canvas/Pause/card/Restart").GetComponent<Button>()->Press();
  Frames(3);
  EXPECT_FALSE(engine->pause().paused());
  EXPECT_TRUE(start().isStarted) << "the restarted level runs at once";
  EXPECT_FALSE(At("/Canvas/Pause").activeSelf());
  // START SCREEN goes back to the start screen, where Escape quits.
  engine->input().KeyDown(Key::Escape);
  Frames(1);
  At("/Canvas/Pause/card/Home").GetComponent<Button>()->Press();
  Frames(3);
  EXPECT_FALSE(start().isStarted);
  EXPECT_FALSE(engine->quitRequested());
  engine->input().KeyDown(Key::Escape);
  Frames(1);
  EXPECT_TRUE(engine->quitRequested());
}

TEST_F(Screens, TheResultsNameTheZoneTheThrowReached) {
  Launch();
  std::FILE* progress = std::tmpfile();
  engine->EnableAutoplay(progress);
  const Text& factor = *At("/Canvas/Finished/Image/factor").GetComponent<Text>();
  for (int frame = 0; frame < 60 * 60 && !factor.enabled(); ++frame) engine->Frame(1.0f / 60);
  ASSERT_TRUE(factor.enabled());
  EXPECT_EQ(factor.text.rfind("THROWN TO x", 0), 0u) << factor.text;
  EXPECT_GT(factor.text.size(), std::string("THROWN TO x").size());
  std::fclose(progress);
}

}  // namespace
}  // namespace td
