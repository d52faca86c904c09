#pragma once
// The scene registry: index 0 the boot scene, index 1 the level scene, and named content scenes
// that designers start with --scene.

namespace td {

class World;

inline constexpr int kBootScene = 0;
inline constexpr int kLevelScene = 1;
inline constexpr int kSandboxScene = 2;

void RegisterScenes(World& world);

}  // namespace td
