#pragma once
// A small level for the crowd's tests: a road, the crowd built from the game's own content
// (origin, count label, leader, member template) in the game's own headless engine (real
// physics and navigation, a scripted finger, a recording device, an in-memory store). Gates and
// other volumes are placed by each test.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/CrowdContent.h"
#include "crowd/Move.h"
#include "crowd/Player.h"
#include "app/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"
#include "state/StoredSettings.h"
#include "support/Recorder.h"

namespace td::test {

class CrowdLevel {
 public:
  CrowdLevel()
      : engine_(MakeEngine()), world(engine_->world()), input(engine_->input()), device(engine_->device()), ads(engine_->ads()), remote(engine_->remote()) {
    device.SetReachable(true);
  }
  CrowdLevel(const CrowdLevel&) = delete;
  CrowdLevel& operator=(const CrowdLevel&) = delete;

  // Builds the level with `troops` starting members; `extra` adds the test's own objects
  // (templates, gates, volumes) in the same build, before the first Awake.
  void Build(int troops, const std::function<void(World&)>& extra = {}) {
    StoredSettings::WriteInt(keys::TroopLevel, troops);
    world.RegisterScene(1, "crowd test", [this, extra](World& w) {
      GameObject& road = w.Create("RoadOrigi");
      content::BuildRoadPiece(w, road, -10, 400);
      memberTemplate = &content::MakeMemberTemplate(w);
      gateTemplate = &content::MakeGatePairTemplate(w);
      origin = &content::BuildCrowd(w, *memberTemplate);
      if (extra) extra(w);
    });
    world.LoadSceneNow(1);
    player = world.Find("/PlayerOrigin/Player")->GetComponent<Player>();
    move = origin->GetComponent<Move>();
  }

  int troops() const { return origin->transform().childCount() - 2; }
  std::string label() const { return world.Find("/PlayerOrigin/count")->GetComponent<TextMesh>()->text; }
  void Frames(int n) { RunFrames(world, n); }
  void Seconds(float s) { RunFrames(world, static_cast<int>(s * 60.0f + 0.5f)); }
  GameObject& member(int index) const { return origin->transform().GetChild(2 + index).gameObject(); }

  // A gate pair at z whose left gate (x < 0) carries the operation; the crowd is steered onto
  // the left half so that only that gate is touched.
  GameObject& GateAt(float z, int event, int value) {
    return content::PlaceGatePair(world, *gateTemplate, *world.Find("/RoadOrigi"), z, event, value, 7, 0);
  }
  void KeepCrowdLeft() {
    Vector3 p = origin->transform().position();
    origin->transform().SetPosition({-1.6f, p.y, p.z});
  }

 private:
  // The game's own wiring, headless, over a fresh in-memory store.
  static std::unique_ptr<Engine> MakeEngine() {
    std::string error;
    auto engine = Engine::CreateInMemory(error);
    if (!engine) ADD_FAILURE() << error;
    return engine;
  }
  std::unique_ptr<Engine> engine_;

 public:
  World& world;
  Input& input;
  Device& device;
  SimulatedAdNetwork& ads;
  RemoteConfig& remote;
  GameObject* memberTemplate = nullptr;
  GameObject* gateTemplate = nullptr;
  GameObject* origin = nullptr;
  Player* player = nullptr;
  Move* move = nullptr;
};

}  // namespace td::test
