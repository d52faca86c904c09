#pragma once
// The level scene (index 1): the scene every run plays in. Each part of the game adds its
// objects here; for now it holds the camera, the sun, the canvas root and a plain road.

namespace td {

class World;

void BuildLevelScene(World& world);

}  // namespace td
