#pragma once
// Reading the level table's data file (data/levels.json) through the JSON adapter and
// checking it (level/LevelTable.h). A file larger than kMaxLevelTableBytes is refused unread.

#include <string>

#include "level/LevelTable.h"

namespace td {

LevelTableLoad LoadLevelTable(const std::string& path);
// The same on text already in memory; `name` stands for the file in the error line.
LevelTableLoad ParseLevelTable(const std::string& text, const std::string& name);

}  // namespace td
