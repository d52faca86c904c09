#pragma once
// A 3D text label at its object's position that faces the camera, turning about the vertical
// only so it stays upright (counts over the crowd, gate labels, enemy counts, tower powers). Drawn in DejaVu Sans Bold, centred on the
// object's position, with a dark outline so it reads over any background; "\n" breaks lines.

#include <string>

#include "engine/render/Color.h"
#include "engine/scene/World.h"

namespace td {

class TextMesh : public Behaviour<TextMesh> {
 public:
  TD_COMPONENT(TextMesh)
  std::string text;
  Color color{1, 1, 1, 1};
  // [Limit: > 0] world units of one line's height, times the transform's scale (y).
  float characterSize = 0.5f;
  // Drawn over the scene's geometry rather than hidden behind it.
  bool alwaysOnTop = false;
  // Drawn this many times its size, about its centre (a label's pop); only the picture changes.
  // [Limit: > 0]
  float displayScale = 1;
};

}  // namespace td
