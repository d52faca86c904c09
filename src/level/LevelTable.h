#pragma once
// Loading the level table from its data file (data/levels.json): one object whose "levels"
// holds the records, each with the fields of Data::Levels under their own names. A field left
// out keeps the default of a new record; operations and obstacles are written as member names
// ("Çarpma", "LCogwheel") or as their numbers.
//
// The loader refuses a table that the track generator could not build from in full: fewer
// than 40 records (the menu walks 0..39 and then cycles 12..39), lists too short for the
// gates, enemy groups and towers that the record's track places, operands below 1, tower
// powers below 1, negative enemy amounts, unknown names. The refusal is one line naming the
// file, the record, the field and the fault; the game never starts on a half-read table.

#include <memory>
#include <string>

#include "level/Data.h"

namespace td {

inline constexpr int kMinLevelRecords = 40;

struct LevelTableLoad {
  std::shared_ptr<const Data> table;  // null when refused
  std::string error;                  // the one line, when refused
  explicit operator bool() const { return table != nullptr; }
};

LevelTableLoad LoadLevelTable(const std::string& path);
// The same checks on text already in memory; `name` stands for the file in the error line.
LevelTableLoad ParseLevelTable(const std::string& text, const std::string& name);
// The checks on a table built in code (the loader runs them after reading); "" when sound.
std::string CheckLevelTable(const Data& table);

// data/levels.json of the source tree when it is there, else data/levels.json next to the
// executable (an installed game).
std::string DefaultLevelTablePath();

}  // namespace td
