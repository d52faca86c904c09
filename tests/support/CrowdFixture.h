#pragma once
// A small level for the crowd's tests: a road, the crowd built from the game's own content
// (origin, count label, leader, member template), real physics and navigation, a scripted
// finger and a recording device. Gates and other volumes are placed by each test.

#include <functional>
#include <memory>

#include "content/CrowdContent.h"
#include "crowd/Move.h"
#include "crowd/Player.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/nav/DetourNavigation.h"
#include "platform/physics/BulletPhysics.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/World.h"
#include "platform/store/SqliteStore.h"
#include "state/StoredSettings.h"
#include "support/Recorder.h"

namespace td::test {

class CrowdLevel {
 public:
  CrowdLevel() {
    StoredSettings::Use(store.get());
    world.Provide<Physics>(&physics);
    world.AddSystem(physics);
    world.Provide<Navigation>(&navigation);
    world.AddSystem(navigation);
    world.Provide<Input>(&input);
    world.AddSystem(input);
    world.Provide<Device>(&device);
    device.SetReachable(true);
  }
  ~CrowdLevel() { StoredSettings::Use(nullptr); }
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

  std::unique_ptr<SqliteStore> store = SqliteStore::InMemory();
  BulletPhysics physics;
  DetourNavigation navigation;
  Input input;
  Device device;
  World world;  // after the services: it goes first
  GameObject* memberTemplate = nullptr;
  GameObject* gateTemplate = nullptr;
  GameObject* origin = nullptr;
  Player* player = nullptr;
  Move* move = nullptr;
};

}  // namespace td::test
