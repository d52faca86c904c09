#pragma once
// The scene registry: index 0 the boot scene, index 1 the level scene, and named content scenes
// that designers start with --scene.

#include <memory>
#include <optional>

#include "state/SceneIndex.h"

namespace td {

class World;
struct Data;

// What the level scene is built from: the level table, and for designers a level record to
// open whatever the store says.
struct LevelSetup {
  std::shared_ptr<const Data> table;
  std::optional<int> level;
};

void RegisterScenes(World& world, LevelSetup setup);

}  // namespace td
