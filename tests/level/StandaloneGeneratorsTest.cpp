// RoadGenerator, CheckZoneGenerator, ObstacleGenerator and LevelChecker, each in a level
// scene of its own with the game's templates.

#include <gtest/gtest.h>

#include "content/CrowdContent.h"
#include "content/TrackContent.h"
#include "crowd/CheckZone.h"
#include "hazards/RedAgent.h"
#include "level/CheckZoneGenerator.h"
#include "level/LevelScene.h"
#include "level/LevelChecker.h"
#include "level/LevelGenerator1.h"
#include "level/ObstacleGenerator.h"
#include "level/RoadGenerator.h"
#include "engine/scene/World.h"
#include "platform/sqlite/SqliteStore.h"
#include "state/StoredSettings.h"
#include "support/Recorder.h"

namespace td::test {
namespace {

// A world holding only what a standalone generator needs: in-memory settings and the RoadOrigi
// object that placed pieces hang from. The settings get a plain pointer to the store, so the
// destructor detaches them before the members go. The store is declared above the world and
// therefore outlives it. Being member initialisers, both exist before the constructor body runs.
class Scene {
 public:
  Scene() { StoredSettings::Use(store.get()); }
  ~Scene() { StoredSettings::Use(nullptr); }
  // Runs `build` as scene 1 and then the first-run handlers. Tests set a component's fields after
  // AddComponent inside `build`, and read what was placed only once Load has returned. RoadOrigi
  // is created first so that `build` can already find it.
  void Load(const std::function<void(World&)>& build) {
    world.RegisterScene(1, "generator test", [build](World& w) {
      w.Create("RoadOrigi");
      build(w);
    });
    world.LoadSceneNow(1);
    // The first frame's first step: every first run, before anything moves.
    world.RunPendingStarts();
  }
  std::unique_ptr<SqliteStore> store = SqliteStore::InMemory();
  World world;
};

// Joins names with spaces and writes an empty slot as _, so the expected text also fixes where the
// gap lies.
std::string Names(const std::vector<Ref<GameObject>>& objects) {
  std::string out;
  for (const auto& o : objects) out += (out.empty() ? "" : " ") + (o ? o->name() : std::string("_"));
  return out;
}

TEST(RoadGenerator, LaysTheRoadBySlotRulesAlone) {
  struct Case {
    int slots;
    bool fall;
    int at;
    const char* pieces;
  };
  // A single slot gets the start piece and no end. With the fall at 6, the half piece stands at
  // index 6, index 7 is empty, and the road goes on at 8.
  const Case cases[] = {
      {0, false, 6, ""},
      {1, false, 6, "RoadStart"},
      {10, true, 6, "RoadStart Road Road Road Road Road RoadHalf _ Road RoadEnd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    Scene scene;
    RoadGenerator* generator = nullptr;
    scene.Load([&](World& w) {
      const content::RoadTemplates road = content::MakeRoadTemplates(w);
      auto& g = w.Create("RoadGenerator").AddComponent<RoadGenerator>();
      g.yolSayisi = c.slots;
      g.isFallPart = c.fall;
      g.fallpart = c.at;
      g.yolStartTemplate = road.start;
      g.yolTemplate = road.plain;
      g.yolEndTemplate = road.end;
      g.yolHalfTemplate = road.half;
      g.RoadOrigi = w.Find("/RoadOrigi");
      generator = &g;
    });
    EXPECT_EQ(Names(generator->yollar), c.pieces);
    EXPECT_EQ(scene.world.Find("/RoadOrigi")->transform().childCount(), c.slots == 10 ? 9 : c.slots);
    if (c.slots == 10) {
      // Slot 8 lies beyond the gap: its position shows that the empty slot still takes up a full
      // pitch.
      EXPECT_FLOAT_EQ(generator->yollar[8]->transform().position().z, -8 * generator->pitch() - 5);
    }
  }
}

TEST(CheckZoneGenerator, PlacesGatePairsAtTheSumsOfTheirDistances) {
  for (int count : {0, 3}) {
    SCOPED_TRACE(count);
    Scene scene;
    CheckZoneGenerator* generator = nullptr;
    scene.Load([&](World& w) {
      auto& g = w.Create("Zones").AddComponent<CheckZoneGenerator>();
      g.CheckZoneTemplate = content::MakeGatePairTemplate(w);
      // This number decides, not the lists: with 0, no pair is placed although the lists hold
      // three entries.
      g.zoneSayisi = count;
      g.distanceBetweenZones = {10, 20, 30};
      // The last value names no operation; the label +7 expected below shows that it is presented
      // as an addition.
      g.EventNoL = {CheckZoneGenerator::Çarpma, CheckZoneGenerator::Toplama, static_cast<CheckZoneGenerator::Islem>(9)};
      g.EventNoR = {CheckZoneGenerator::Bölme, CheckZoneGenerator::Çıkarma, CheckZoneGenerator::Toplama};
      g.ValueNoL = {2, 5, 7};
      g.ValueNoR = {3, 4, 1};
      generator = &g;
    });
    const auto& pairs = generator->gatePairs();
    ASSERT_EQ(pairs.size(), static_cast<size_t>(count + 1));
    EXPECT_FALSE(pairs[0]);  // index 0 stays empty
    if (count == 0) continue;
    // Running sums of the distances: 10, 10 + 20, 30 + 30. Pairs count from 1, so pair n is
    // compared with element n - 1.
    const float z[] = {10, 30, 60};
    const char* labels[][2] = {{"x2", "/3"}, {"+5", "-4"}, {"+7", "+1"}};
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(pairs[n]->transform().position(), (Vector3{0, 0.96f, z[n - 1]}));
      EXPECT_EQ(pairs[n]->transform().parent(), &scene.world.Find("/RoadOrigi")->transform());
      for (int side = 0; side < 2; ++side)
        EXPECT_EQ(pairs[n]->transform().GetChild(side).gameObject().GetComponent<CheckZone>()->Text->text, labels[n - 1][side]);
    }
  }
}

TEST(ObstacleGenerator, PlacesItsListAtTheSumsOfTheirDistances) {
  Scene scene;
  ObstacleGenerator* generator = nullptr;
  ObstacleGenerator* empty = nullptr;
  scene.Load([&](World& w) {
    const std::array<GameObject*, 23> templates = content::MakeObstacleTemplates(w);
    auto& g = w.Create("Obstacles").AddComponent<ObstacleGenerator>();
    for (size_t i = 0; i < ObstacleGenerator::kTemplates; ++i) g.EngelTemplates[i] = templates[i];
    using O = ObstacleGenerator;
    g.EventNoL = {O::Enemy, O::Hammer2, O::knifeVert, O::Enemy, static_cast<O::Engel>(12)};
    // The running sums put the five obstacles at z 15, 25, 35, 40 and 60.
    g.distanceBetweenObstacles = {15, 10, 10, 5, 20};
    // Sizes go to the Enemy entries in turn, not by list position: 6 to entry 0 and 9 to entry 3.
    g.enemyamounts = {6, 9};
    generator = &g;
    empty = &w.Create("Nothing").AddComponent<ObstacleGenerator>();
  });
  EXPECT_EQ(empty->count(), 0);  // the count follows the list, not its initial 3
  EXPECT_TRUE(empty->obstacles().empty());
  EXPECT_EQ(generator->count(), 5);
  const auto& placed = generator->obstacles();
  EXPECT_EQ(Names(placed), "EnemyGroup Hammer2 KnifeVert EnemyGroup EnemyGroup");
  EXPECT_EQ(placed[0]->GetComponent<RedAgent>()->EnemyAmount, 6);
  EXPECT_EQ(placed[3]->GetComponent<RedAgent>()->EnemyAmount, 9);
  // An unknown kind clones the enemy group but is no Enemy entry: it keeps its own size.
  EXPECT_EQ(placed[4]->GetComponent<RedAgent>()->EnemyAmount, 10);
  EXPECT_EQ(placed[4]->transform().position(), (Vector3{0, 0, 60}));
  // Hammer2 stands 0.1 up here, where the track generator puts it on the road.
  EXPECT_EQ(placed[1]->transform().position(), (Vector3{3.5f, 0.1f, 25}));
  ExpectTurn(placed[1]->transform().rotation(), Quaternion::Euler(0, 180, 0));
  EXPECT_EQ(placed[2]->transform().position(), (Vector3{-3.8f, 0.4f, 35}));
  ExpectTurn(placed[2]->transform().rotation(), Quaternion::Euler(90, 0, 0));
  // Compares the two lookups directly, so sharing one table between the generators would fail
  // here.
  EXPECT_EQ(ObstacleGenerator::ReturnEngelPosition(2).y, 0.1f);
  EXPECT_EQ(LevelGenerator1::ReturnEngelPosition(2).y, 0.0f);
}

TEST(LevelChecker, ForcesTheLevelBeforeTheTrackGeneratorRuns) {
  Scene scene;
  StoredSettings::WriteInt(keys::Level, 0);
  auto table = std::make_shared<Data>();
  for (int i = 0; i < 6; ++i) {
    Data::Levels r;
    // Each record has its own length, 2 to 7 slots, so the number of pieces tells which one was
    // built: level 4 has 2 + 4 = 6, while the stored level 0 would give 2.
    r.yolSayisi = 2 + i;
    table->levels.push_back(r);
  }
  LevelGenerator1* generator = nullptr;
  scene.Load([&](World& w) {
    content::BuildTrack(w, table);
    // Built after the generator: creation handlers still all run before any first run.
    auto& checker = w.Create("LevelChecker").AddComponent<LevelChecker>();
    checker.WantToPlayLevel = 4;
    checker.color = 3;
    generator = w.FindComponent<LevelGenerator1>();
  });
  EXPECT_EQ(generator->roadPieces().size(), 6u);
  // The forced level is written to the settings, replacing the 0 stored above.
  EXPECT_EQ(StoredSettings::ReadInt(keys::Level), 4);
  EXPECT_EQ(StoredSettings::ReadInt(keys::PlayerColor), 3);
}

}  // namespace
}  // namespace td::test
