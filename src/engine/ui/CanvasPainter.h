#pragma once
// Paints the canvas (Image and Text components under every Canvas root) into a Dear ImGui
// draw list, in window pixels: ImGui is only the 2D rasteriser and the font atlas here, never
// a widget toolkit. The Renderer owns the ImGui context and turns the list into GL draws.

#include "engine/scene/World.h"

struct ImDrawList;
struct ImFont;

namespace td::ui {

void PaintCanvases(World& world, ImDrawList& list, ImFont& font, Vector2 windowSizePixels);

}  // namespace td::ui
