#pragma once
// A level scene for the track's tests: the game's own track content and generator over a
// table built by the test, an in-memory store, and a reading of what the pass laid down.

#include <functional>
#include <memory>
#include <string>

#include "content/TrackContent.h"
#include "level/Data.h"
#include "level/LevelGenerator1.h"
#include "engine/scene/World.h"
#include "platform/sqlite/SqliteStore.h"
#include "state/StoredSettings.h"
#include "support/Recorder.h"

namespace td::test {

// Parenting under the road origin may move a rotation by a rounding step.
inline void ExpectTurn(Quaternion actual, Quaternion expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
  EXPECT_NEAR(actual.z, expected.z, 1e-6f);
  EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}

inline Data::Levels Record(int slots, std::vector<Data::Islem> left = {}, std::vector<Data::Engels> engel = {}) {
  Data::Levels r;
  r.yolSayisi = slots;
  r.EventNoL = left;
  r.EventNoR = std::vector<Data::Islem>(left.size(), Data::Toplama);
  for (size_t k = 0; k < left.size(); ++k) {
    r.ValueNoL.push_back(static_cast<int32_t>(10 + k));
    r.ValueNoR.push_back(static_cast<int32_t>(20 + k));
  }
  r.EngelNo = engel;
  return r;
}

class LevelScene {
 public:
  LevelScene() { StoredSettings::Use(store.get()); }
  ~LevelScene() { StoredSettings::Use(nullptr); }
  LevelScene(const LevelScene&) = delete;
  LevelScene& operator=(const LevelScene&) = delete;

  // Loads a level scene that builds `level` of `table` and runs its first-run handlers, as the
  // first frame begins with: the pass, then its clones' own. Nothing has moved yet.
  LevelGenerator1& Build(std::shared_ptr<const Data> table, int level = 0, const std::function<void(World&)>& extra = {}) {
    StoredSettings::WriteInt(keys::Level, level);
    world.RegisterScene(1, "track test", [table, extra](World& w) {
      content::BuildTrack(w, table);
      if (extra) extra(w);
    });
    world.LoadSceneNow(1);
    world.RunPendingStarts();
    return *world.FindComponent<LevelGenerator1>();
  }
  LevelGenerator1& Build(Data::Levels record) {
    auto table = std::make_shared<Data>();
    table->levels.push_back(std::move(record));
    return Build(table, 0);
  }

  // One word per slot: S start, P plain, H half, E end, _ empty; a plain slot carrying a gate
  // pair reads Pg, one carrying an obstacle Po (matched by the z rule: piece z truncated - 3).
  std::string Layout(const LevelGenerator1& generator) const {
    std::string out;
    for (const Ref<GameObject>& piece : generator.roadPieces()) {
      if (!out.empty()) out += ' ';
      if (!piece) {
        out += '_';
        continue;
      }
      const std::string& name = piece->name();
      out += name == "RoadStart" ? "S" : name == "RoadEnd" ? "E"
                                     : name == "RoadHalf"  ? "H"
                                                           : "P";
      if (name != "Road") continue;
      const float at = static_cast<float>(static_cast<int>(piece->transform().position().z) - 3);
      for (const Ref<GameObject>& g : generator.gatePairs())
        if (g && g->transform().position().z == at) out += 'g';
      for (const Ref<GameObject>& o : generator.obstacles())
        if (o && o->transform().position().z == at) out += 'o';
    }
    return out;
  }

  std::unique_ptr<SqliteStore> store = SqliteStore::InMemory();
  World world;
};

}  // namespace td::test
