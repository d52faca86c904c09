// The level table loader and the track planner behind it. Each input is tried twice: as a whole
// table file, and as one record that fills a table of the least size the loader accepts, so a
// mutated record reaches the record checks and the planner instead of stopping at the count of
// records.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/LevelTableFile.h"
#include "level/TrackPlan.h"

namespace {

void PlanEvery(const td::LevelTableLoad& load) {
  if (!load) return;
  for (const td::Data::Levels& record : load.table->levels) {
    const td::TrackPlan plan = td::PlanTrack(record);
    // What the generator reads for a placed slot must be there: the loader promised it.
    if (plan.gateSlots.size() > record.EventNoL.size() ||
        static_cast<size_t>(plan.enemiesPlaced) > record.enemyamounts.size() ||
        static_cast<size_t>(plan.towersPlaced) > record.toweramounts.size())
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  PlanEvery(td::ParseLevelTable(text, "fuzz.json"));

  std::string table = "{\"levels\":[";
  for (int i = 0; i < td::kMinLevelRecords; ++i) table += (i ? "," : "") + text;
  table += "]}";
  PlanEvery(td::ParseLevelTable(table, "fuzz.json"));
  return 0;
}
