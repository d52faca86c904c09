#include "content/Scenes.h"

#include "content/Sandbox.h"
#include "platform/scene/World.h"

namespace td {

void RegisterScenes(World& world) {
  world.RegisterScene(kBootScene, "boot", [](World&) {});
  world.RegisterScene(kLevelScene, "level", [](World&) {});
  world.RegisterScene(kSandboxScene, "sandbox", BuildSandbox);
}

}  // namespace td
