#pragma once
// The level scene (index 1): the scene every run plays in. Each part of the game adds its
// objects here.

namespace td {

class World;
struct LevelSetup;

void BuildLevelScene(World& world, const LevelSetup& setup);

}  // namespace td
