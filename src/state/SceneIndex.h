#pragma once
// The scenes by index, as the world registers them (content/Scenes.cpp builds each). Here, on
// the game's lowest floor, so that the menu can load the level scene without reaching up into
// the content that builds it.

namespace td {

inline constexpr int kBootScene = 0;
inline constexpr int kLevelScene = 1;
inline constexpr int kSandboxScene = 2;

}  // namespace td
