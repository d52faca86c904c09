#include "content/LevelScene.h"

#include "platform/nav/Walkable.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"

namespace td {

namespace {

// The road: 6.3 wide (half-width 3.15), 120 long from the start line at z = 0.
constexpr float kRoadWidth = 6.3f;
constexpr float kRoadLength = 120;

void BuildCamera(World& world) {
  GameObject& camera = world.Create("MainCamera");
  camera.SetTag("MainCamera");
  // High behind the start, looking down the run (+z).
  camera.transform().SetPosition({0, 9, -9});
  camera.transform().SetEulerAngles({32, 0, 0});
  camera.AddComponent<Camera>().fieldOfView = 60;
}

void BuildLight(World& world) {
  GameObject& sun = world.Create("Directional Light");
  sun.AddComponent<Light>();
}

void BuildRoad(World& world) {
  GameObject& road = world.Create("RoadOrigin");
  GameObject& deck = world.Create("Road", &road);
  deck.transform().SetLocalPosition({0, -0.1f, kRoadLength / 2});
  deck.transform().SetLocalScale({kRoadWidth, 0.2f, kRoadLength});
  auto& deckLook = deck.AddComponent<MeshRenderer>();
  deckLook.mesh = Mesh::Box;
  deckLook.material = Material::Make(Color::Hex(0x5b6170), Material::Pattern::Stripes);
  deckLook.material->secondColor = Color::Hex(0x676d7d);
  deckLook.material->patternScale = 2;
  // The whole deck (the object is scaled to the road's size) is the navigation surface.
  deck.AddComponent<Walkable>().size = {1, 1, 1};

  // Kerbs along both edges, so the road reads as a road from the camera.
  auto kerb = Material::Make(Color::Hex(0xf2f2f2), Material::Pattern::Stripes);
  kerb->secondColor = Color::Hex(0xe24a4a);
  for (float side : {-1.0f, 1.0f}) {
    GameObject& edge = world.Create(side < 0 ? "KerbLeft" : "KerbRight", &road);
    edge.transform().SetLocalPosition({side * (kRoadWidth / 2 + 0.15f), 0, kRoadLength / 2});
    edge.transform().SetLocalScale({0.3f, 0.3f, kRoadLength});
    auto& look = edge.AddComponent<MeshRenderer>();
    look.material = kerb;
  }

  GameObject& ground = world.Create("Ground");
  ground.transform().SetPosition({0, -0.25f, kRoadLength / 2});
  ground.transform().SetLocalScale({400, 1, 600});
  auto& grass = ground.AddComponent<MeshRenderer>();
  grass.mesh = Mesh::Plane;
  grass.material = Material::Make(Color::Hex(0x6cc24a));
}

}  // namespace

void BuildLevelScene(World& world) {
  BuildCamera(world);
  BuildLight(world);
  BuildRoad(world);
  GameObject& canvas = world.Create("Canvas");
  canvas.AddComponent<Canvas>();
}

}  // namespace td
