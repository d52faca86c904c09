#include "content/Scenes.h"

#include "platform/scene/World.h"

namespace td {

void RegisterScenes(World& world) {
  world.RegisterScene(kBootScene, "boot", [](World&) {});
  world.RegisterScene(kLevelScene, "level", [](World&) {});
}

}  // namespace td
