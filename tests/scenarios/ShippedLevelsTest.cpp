// Every record of the shipped level table, whatever it holds, played by the bot and played
// unsteered, ends in the finish or the failure panel within the time the track takes at full
// speed plus half a minute, and the flight of the member the finish throws. The game's own headless engine plays each record in this process;
// the records are dealt out to a few shards that ctest runs side by side.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "app/Autoplay.h"
#include "app/Engine.h"
#include "content/Scenes.h"
#include "crowd/Crowd.h"
#include "crowd/Move.h"
#include "level/LevelGenerator1.h"
#include "app/LevelTableFile.h"
#include "runend/finish.h"
#include "platform/sqlite/SqliteStore.h"
#include "state/StoredSettings.h"

namespace td {
namespace {

constexpr int kShards = 6;
constexpr int kTroopLevel = 15;  // enough members to meet every hazard, few enough to be quick
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFullSpeed = 6.65f;
constexpr float kSlackSeconds = 30;
constexpr double kStartWithinSeconds = 20;

struct Outcome {
  bool started = false, ended = false;
  double seconds = 0, limit = 0;
  float z = 0;
  int troops = 0;
};

Outcome PlayRecord(const std::shared_ptr<const Data>& table, int record, bool steer) {
  EngineSettings settings;
  settings.store = SqliteStore::InMemory();
  settings.levelTable = table;
  settings.seed = 1;
  std::string error;
  auto engine = Engine::Create(std::move(settings), error);
  EXPECT_TRUE(engine) << error;
  Outcome o;
  if (!engine) return o;
  engine->device().SetReachable(true);
  engine->ads().SetAutoClose(true);
  StoredSettings::WriteInt(keys::Level, record);
  StoredSettings::WriteInt(keys::TroopLevel, kTroopLevel);
  AutoplayStyle style;
  style.steer = steer;
  style.buyUpgrades = false;
  engine->EnableAutoplay(nullptr, style);
  engine->Launch(kBootScene);
  World& world = engine->world();
  bool thrown = false;
  double start = 0;
  for (;;) {
    engine->Frame(kFrame);
    const double now = world.time().time();
    GameObject* origin = world.Find("/PlayerOrigin");
    if (origin) {
      o.z = origin->transform().position().z;
      o.troops = crowd::TroopCount(origin->transform());
    }
    if (StoredSettings::ReadInt(keys::TotalPlayCount) > 0) {
      o.ended = true;
      o.seconds = now - start;
      return o;
    }
    if (!o.started) {
      const Move* move = origin ? origin->GetComponent<Move>() : nullptr;
      const LevelGenerator1* generator = world.FindComponent<LevelGenerator1>();
      if (move && move->enabled() && generator && !generator->roadPieces().empty()) {
        o.started = true;
        start = now;
        // The crowd starts at z = 0; the finish line stands on the end piece's root.
        const Ref<GameObject>& end = generator->roadPieces().back();
        o.limit = (end ? end->transform().position().z : 0) / kFullSpeed + kSlackSeconds;
      } else if (now > kStartWithinSeconds) {
        return o;
      }
      continue;
    }
    o.seconds = now - start;
    // A big crowd's member flies long before it lands and the results come up.
    if (const finish* line = world.FindComponent<finish>(); line && line->isThrow && !thrown) {
      thrown = true;
      o.limit = std::max(o.limit, o.seconds + finish::Lands(static_cast<float>(line->ThrowPower), 1.2f).seconds + kSlackSeconds);
    }
    if (o.seconds > o.limit) return o;
  }
}

class ShippedLevels : public ::testing::TestWithParam<std::tuple<bool, int>> {};

TEST_P(ShippedLevels, EveryRunEndsWithinItsTrackAtFullSpeedAndHalfAMinute) {
  const auto [steer, shard] = GetParam();
  const LevelTableLoad load = LoadLevelTable(DefaultLevelTablePath());
  ASSERT_TRUE(load) << load.error;
  const int records = static_cast<int>(load.table->levels.size());
  for (int record = shard; record < records; record += kShards) {
    SCOPED_TRACE(testing::Message() << "record " << record << (steer ? ", played by the bot" : ", unsteered"));
    const Outcome o = PlayRecord(load.table, record, steer);
    ASSERT_TRUE(o.started) << "the run never started";
    EXPECT_TRUE(o.ended) << "no finish or failure panel " << o.seconds << " s after the start (limit " << o.limit
                         << " s): the crowd is at z " << o.z << " with " << o.troops << " troops";
  }
}

// Slow/: ctest labels these "slow" and the sanitizer run leaves them out.
INSTANTIATE_TEST_SUITE_P(Slow, ShippedLevels, ::testing::Combine(::testing::Bool(), ::testing::Range(0, kShards)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& shard) {
                           return std::string(std::get<0>(shard.param) ? "Bot" : "Unsteered") + "Shard" +
                                  std::to_string(std::get<1>(shard.param));
                         });

}  // namespace
}  // namespace td
