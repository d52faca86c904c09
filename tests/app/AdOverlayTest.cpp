/*
 * Runs the whole engine in a hidden window with an in-memory store and follows one rewarded ad
 * from loading to closing. Presses go in through the engine's input, and the test watches the
 * overlay's objects, the game's frame count and the order of the ad's events.
 */
#include "app/AdOverlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Engine.h"
#include "platform/sdl/Window.h"
#include "content/Scenes.h"
#include "platform/sqlite/SqliteStore.h"
#include "engine/ui/Text.h"

namespace td {
namespace {

TEST(AdOverlay, AShownAdCoversTheWindowWithACountdownUntilItsCrossIsPressed) {
  // The final 0 keeps a video driver that the environment already names.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  EngineSettings settings;
  settings.window = true;
  settings.hiddenWindow = true;
  settings.store = SqliteStore::InMemory();
  std::string error;
  auto engine = Engine::Create(std::move(settings), error);
  if (!engine) GTEST_SKIP() << "no GL context here: " << error;
  engine->Launch(kLevelScene);
  engine->ads().SetCountdownSeconds(1);

  auto ad = engine->ads().CreateRewarded("rewarded-unit");
  std::vector<std::string> events;
  ad->OnUserEarnedReward.Subscribe([&](const Reward&) { events.push_back("earned"); });
  ad->OnAdClosed.Subscribe([&] { events.push_back("closed"); });
  ad->LoadAd(AdRequest{});
  // Loading advances with the engine's frames; the limit of 60 makes a stuck load fail at the
  // assertion below instead of hanging.
  for (int i = 0; i < 60 && !ad->IsLoaded(); ++i) engine->Frame(1.0f / 60);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  engine->Frame(1.0f / 60);
  GameObject* countdown = engine->world().Find("/AdOverlay/Countdown");
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(countdown->GetComponent<Text>()->text, "1");

  // A press in the middle of the screen is the ad's, not the game's; the game stands still
  // while the window goes on drawing the countdown.
  const Vector2 size = engine->input().windowSize();
  const uint64_t gameFrames = engine->world().time().frameCount();
  engine->input().PointerDown({size.x / 2, size.y / 2});
  engine->input().PointerUp({size.x / 2, size.y / 2});
  // 70 frames at 1/60 s outlast the countdown of 1 s.
  for (int i = 0; i < 70; ++i) engine->Frame(1.0f / 60);
  EXPECT_EQ(engine->input().touchCount(), 0);
  EXPECT_EQ(engine->world().time().frameCount(), gameFrames);
  EXPECT_TRUE(events.empty()) << "the reward waits for the game";
  EXPECT_EQ(countdown->GetComponent<Text>()->text, "Reward earned!");

  // The cross is laid out for 720 by 1280 and scaled by the tighter side: a 720 by 640 window
  // gives min(1, 0.5) = 0.5.
  const float scale = std::min(size.x / 720, size.y / 1280);
  const Vector2 cross{size.x - (SimulatedAdNetwork::kCloseRight + SimulatedAdNetwork::kCloseSize / 2) * scale,
                      (SimulatedAdNetwork::kCloseTop + SimulatedAdNetwork::kCloseSize / 2) * scale};
  engine->input().PointerDown(cross);
  engine->input().PointerUp(cross);
  engine->Frame(1.0f / 60);
  EXPECT_FALSE(countdown->activeInHierarchy()) << "the card went with the press";
  // The card is hidden one frame before the events are checked; by the end of this second frame
  // both have arrived, the reward ahead of the close.
  engine->Frame(1.0f / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"earned", "closed"}));
  EXPECT_EQ(engine->world().Find("/AdOverlay"), nullptr);
}

}  // namespace
}  // namespace td
