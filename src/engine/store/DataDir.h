#pragma once

#include <filesystem>

namespace td {

// Where the save file lives unless --data-dir says otherwise: $XDG_DATA_HOME/troopdash,
// else $HOME/.local/share/troopdash (relative XDG values are ignored, as XDG requires).
std::filesystem::path DefaultDataDir();

// The folder of the data the game ships with (levels.json, remote-config.json), found from
// where the binary is: ../share/troopdash beside its bin/ folder (installed, under any prefix,
// DESTDIR or unpacked package), else a data/ folder beside it, else the source tree's data/
// (a build that was never installed).
std::filesystem::path ShippedDataDir();

}  // namespace td
