#include "content/Scenes.h"

#include "ads/PlayedSession.h"
#include "content/LevelScene.h"
#include "content/Sandbox.h"
#include "menu/Music.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"

namespace td {

namespace {

// Loaded once per launch: the launch counters start from zero, and the music player, which
// lives on across every later load, loads the level scene when it first runs.
void BuildBootScene(World& world) {
  world.Create("PlayedSession").AddComponent<PlayedSession>();
  GameObject& music = world.Create("Music");
  music.SetTag("music");
  auto& source = music.AddComponent<AudioSource>();
  source.clip = "music";
  source.loop = true;
  source.volume = 0.55f;
  music.AddComponent<Music>();
}

}  // namespace

void RegisterScenes(World& world, LevelSetup setup) {
  world.RegisterScene(kBootScene, "boot", BuildBootScene);
  world.RegisterScene(kLevelScene, "level", [setup](World& w) { BuildLevelScene(w, setup); });
  world.RegisterScene(kSandboxScene, "sandbox", BuildSandbox);
}

}  // namespace td
