/*
 * Looks the stored colour index up in a fixed table of eight colours and writes the result into
 * the sprite's material.
 */
#include "menu/SpriteColor.h"

#include <array>

#include "state/StoredSettings.h"

namespace td {

bool SpriteColor::ColorFor(int index, Color& color) {
  static constexpr std::array<Color, 8> kColors = {{
      {0.35f, 0.88f, 0, 1},      // green
      {1, 0.27f, 0.91f, 1},      // pink
      {0.9f, 0.65f, 0, 1},       // orange
      {0.34f, 0.86f, 0.86f, 1},  // turquoise
      {0.9f, 0.9f, 0, 1},        // yellow
      {0.06f, 0.62f, 1, 1},      // blue
      {0.6f, 0.2f, 0.38f, 1},    // plum
      {0.72f, 0.48f, 0.33f, 1},  // brown
  }};
  // Indices 0 to 7 hit the table; for -1 or 8 the caller's colour stays untouched and the material
  // keeps its tint.
  if (index < 0 || index >= static_cast<int>(kColors.size())) return false;
  color = kColors[static_cast<size_t>(index)];
  return true;
}

void SpriteColor::CheckSpriteColor() {
  Color color;
  if (!sprite || !sprite->material || !ColorFor(StoredSettings::ReadInt(keys::PlayerColor), color)) return;
  sprite->material->color = color;
}

}  // namespace td
