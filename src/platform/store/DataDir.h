#pragma once

#include <filesystem>

namespace td {

// Where the save file lives unless --data-dir says otherwise: $XDG_DATA_HOME/troopdash,
// else $HOME/.local/share/troopdash (relative XDG values are ignored, as XDG requires).
std::filesystem::path DefaultDataDir();

}  // namespace td
