#include "menu/ColorPicker.h"

#include "state/StoredSettings.h"

namespace td {

void ColorPicker::RefreshColor() {
  const int index = StoredSettings::ReadInt(keys::PlayerColor);
  // An index outside the list leaves the member as it was.
  if (!renderer || index < 0 || index >= static_cast<int>(material.size())) return;
  renderer->material = material[static_cast<size_t>(index)];
}

}  // namespace td
