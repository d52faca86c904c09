#pragma once
// Loading the level table from its data file (data/levels.json): one object whose "levels"
// holds the records, each with the fields of Data::Levels under their own names. A field left
// out keeps the default of a new record; operations and obstacles are written as member names
// ("Çarpma", "LCogwheel") or as their numbers.
//
// The loader refuses a table that the track generator could not build from in full: fewer
// than 40 records (the menu walks 0..39 and then cycles 12..39), lists too short for the
// gates, enemy groups and towers that the record's track places, operands below 1, tower
// powers below 1, negative enemy amounts, unknown names, a field written twice, a fall whose half
// piece and gap do not both lie between the start and end pieces, two falls with no plain slot
// between them. The refusal is one line naming the file, the record, the field and the fault;
// the game never starts on a half-read table.
//
// It also refuses values far beyond any designed level, which would otherwise load for minutes,
// exhaust memory or overflow the 32-bit sums downstream; the ceilings below leave designers
// several times what the shipped table uses and keep the worst record playable on any machine.

#include <cstdint>
#include <memory>
#include <string>

#include "level/Data.h"

namespace td {

struct JsonParseResult;

inline constexpr int kMinLevelRecords = 40;
inline constexpr int32_t kMaxSlots = 200;                        // yolSayisi: about ten minutes of running
inline constexpr int32_t kMaxOperand = 1000;                     // Toplama / Çıkarma / Bölme operands: members a gate adds, takes or divides by
inline constexpr int32_t kMaxFactor = 10;                        // Çarpma operands: a x10 gate grows the crowd tenfold
inline constexpr int32_t kMaxEnemyAmount = 1000;                 // members of one enemy group
inline constexpr int32_t kMaxTowerPower = 1000;                  // a tower takes up to about 1.2 members a point
inline constexpr std::uintmax_t kMaxLevelTableBytes = 4u << 20;  // the shipped table is about 25 KB

struct LevelTableLoad {
  std::shared_ptr<const Data> table;  // null when refused
  std::string error;                  // the one line, when refused
  explicit operator bool() const { return table != nullptr; }
};

// The checks on a table as its JSON text was read (app/LevelTableFile.h reads the file);
// `name` stands for the file in the error line.
LevelTableLoad ReadLevelTable(const JsonParseResult& parsed, const std::string& name);
// The checks on a table built in code (the loader runs them after reading); "" when sound.
std::string CheckLevelTable(const Data& table);

// levels.json of the data the game ships with (ShippedDataDir: installed, or the source tree).
std::string DefaultLevelTablePath();

}  // namespace td
