#pragma once
// The level scene (index 1): the scene every run plays in. Each part of the game adds its
// objects here.

namespace td {

class World;

void BuildLevelScene(World& world);

}  // namespace td
