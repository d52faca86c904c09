// The music player of the boot scene and the shared vibration.

#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "menu/Music.h"
#include "menu/VibrateIt.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

class Settings : public ::testing::Test, public CrowdLevel {};

TEST_F(Settings, TheMusicPlayerOutlivesTheBootSceneAndFollowsOnlyTheSoundSetting) {
  world.LoadSceneNow(kBootScene);
  // The Ref is tested again after the load, and would be empty if the player had been destroyed
  // along with the boot scene.
  Ref<GameObject> musicPlayer = world.FindWithTag("music");
  ASSERT_TRUE(musicPlayer);
  Frames(2);
  EXPECT_EQ(world.sceneIndex(), kLevelScene) << "it loads the level scene when it first runs";
  ASSERT_TRUE(musicPlayer) << "and lives on across the load";
  AudioSource& music = *musicPlayer->GetComponent<AudioSource>();
  EXPECT_TRUE(music.enabled());
  StoredSettings::WriteInt(keys::isMusic, 0);
  Frames(1);
  EXPECT_TRUE(music.enabled()) << "the music setting changes its cross only";
  StoredSettings::WriteInt(keys::isSound, 0);
  Frames(1);
  EXPECT_FALSE(music.enabled());
  // Loading the level scene again must neither destroy the player nor add a second one, hence the
  // count of exactly one.
  world.LoadScene(kLevelScene);
  Frames(1);
  EXPECT_TRUE(musicPlayer);
  EXPECT_EQ(world.FindGameObjectsWithTag("music").size(), 1u);
}

TEST_F(Settings, WithVibrationOffNoCallerVibrates) {
  Build(1);
  StoredSettings::WriteInt(keys::isVibration, 0);
  for (int force : {10, 28, 30}) VibrateIt::Instance(world).Vibrate(force);
  EXPECT_TRUE(device.vibrations().empty());
  // The same call with the setting on shows that the device does record vibrations, so the empty
  // list above is due to the setting. Only 28 may appear, as the three earlier forces must not be
  // queued for later.
  StoredSettings::WriteInt(keys::isVibration, 1);
  VibrateIt::Instance(world).Vibrate(28);
  EXPECT_EQ(device.vibrations(), std::vector<int>{28});
  EXPECT_EQ(VibrateIt::Instance(world).gameObject().name(), "VibrateIt");
}

}  // namespace
}  // namespace td::test
