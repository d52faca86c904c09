#include "content/Scenes.h"

#include "content/LevelLoader.h"
#include "content/LevelScene.h"
#include "content/Sandbox.h"
#include "platform/scene/World.h"

namespace td {

namespace {

void BuildBootScene(World& world) {
  GameObject& boot = world.Create("Boot");
  boot.AddComponent<LevelLoader>().levelScene = kLevelScene;
}

}  // namespace

void RegisterScenes(World& world) {
  world.RegisterScene(kBootScene, "boot", BuildBootScene);
  world.RegisterScene(kLevelScene, "level", BuildLevelScene);
  world.RegisterScene(kSandboxScene, "sandbox", BuildSandbox);
}

}  // namespace td
