// The hazard templates played as a player meets them: a crowd of sixty steered to one lane and
// run through a track that holds the obstacle alone, from several start delays (so the
// obstacle is met at several points of its motion). The same runs as scripts/hazard-lanes.sh.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "app/Engine.h"
#include "app/ScenarioRunner.h"
#include "content/Scenes.h"
#include "level/Data.h"
#include "platform/sqlite/SqliteStore.h"

namespace td::test {
namespace {

constexpr int kTroops = 60;

// Troops left once the crowd is well past the obstacle; 0 when the run failed.
int Survivors(Data::Engels kind, float laneX, float startDelaySeconds) {
  // A +1 gate pair before the obstacle brings the crowd to sixty and, as every gate does,
  // measures its width, so the steering holds it within the road as in a real level.
  Data::Levels record;
  record.yolSayisi = 6;
  record.EventNoL = {Data::Toplama};
  record.EventNoR = {Data::Toplama};
  record.ValueNoL = {1};
  record.ValueNoR = {1};
  record.EngelNo = {kind};
  auto table = std::make_shared<Data>();
  table->levels.assign(40, record);

  EngineSettings settings;
  settings.store = SqliteStore::InMemory();
  settings.levelTable = table;
  std::string error;
  auto engine = Engine::Create(std::move(settings), error);
  if (!engine) {
    ADD_FAILURE() << error;
    return -1;
  }
  std::ostringstream script;
  script << "store set TroopLevel " << kTroops - 1 << "\nlaunch\n"
         << "seconds " << 0.5f + startDelaySeconds << "\n"
         << "tap /Canvas/Start/TapToGo\n"
         << "drag " << static_cast<int>(laneX * 100) << " 0 20\n"  // 0.01 units of steering a pixel
         << "seconds 10\ndump\n";
  std::istringstream in(script.str());
  std::vector<ScenarioCommand> commands;
  ScenarioError fault;
  if (!ParseScenario(in, commands, fault)) {
    ADD_FAILURE() << fault.fault;
    return -1;
  }
  std::ostringstream out;
  ScenarioRunner runner(*engine, out, kBootScene);
  if (!runner.Run(commands, fault)) {
    ADD_FAILURE() << fault.line << ": " << fault.fault;
    return -1;
  }
  std::istringstream lines(out.str());
  int troops = -1;
  for (std::string line; std::getline(lines, line);) {
    const auto report = nlohmann::json::parse(line);
    if (!report.contains("dump")) continue;
    const auto& n = report["dump"]["troops"];
    troops = n.is_number() ? n.get<int>() : 0;
  }
  return troops;
}

TEST(HazardLanes, EachHazardLeavesALaneAndCatchesInItsOwn) {
  struct Case {
    const char* name;
    Data::Engels kind;
    float freeLane;  // a lane that keeps at least `keeps` at every start delay
    int keeps;
    float hitLane;  // a lane that is left at most `leaves` at some start delay
    int leaves;
  };
  const Case cases[] = {
      // Hinged at the right edge, the knife sweeps the right half only.
      {"knifeHoriz", Data::knifeHoriz, -1.2f, 48, 1.2f, 20},
      // The hammer at the right edge comes down short of the middle.
      {"Hammer2", Data::Hammer2, -1.2f, 48, 1.2f, 20},
      // The cog rides its turntable over the right half.
      {"LatMovCog", Data::LatMovCog, -1.2f, 48, 1.2f, 20},
      // In the middle a sweeper costs a crowd of sixty its inner edge but leaves it the rest.
      {"CylinderWheel", Data::CylinderWheel, -1.2f, 26, 0.0f, 20},
  };
  const float delays[] = {0.0f, 0.4f, 0.8f, 1.2f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int worstFree = kTroops, worstHit = kTroops;
    for (float delay : delays) {
      worstFree = std::min(worstFree, Survivors(c.kind, c.freeLane, delay));
      worstHit = std::min(worstHit, Survivors(c.kind, c.hitLane, delay));
    }
    EXPECT_GE(worstFree, c.keeps) << "lane " << c.freeLane;
    EXPECT_LE(worstHit, c.leaves) << "lane " << c.hitLane;
  }
}

}  // namespace
}  // namespace td::test
