#include "content/LevelScene.h"

#include "content/CrowdContent.h"
#include "content/MenuContent.h"
#include "content/Palette.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/World.h"

namespace td {

namespace {

void BuildLight(World& world) {
  GameObject& sun = world.Create("Directional Light");
  sun.AddComponent<Light>();
}

// Grass far below and around the road, so the track reads as a raised causeway.
void BuildGround(World& world) {
  GameObject& ground = world.Create("Ground");
  ground.transform().SetPosition({0, -3.0f, 200});
  ground.transform().SetLocalScale({400, 1, 900});
  auto& grass = ground.AddComponent<MeshRenderer>();
  grass.mesh = Mesh::Plane;
  grass.material = Material::Make(Color::Hex(0x6cc24a));
}

}  // namespace

void BuildLevelScene(World& world) {
  BuildLight(world);
  BuildGround(world);
  GameObject& memberTemplate = content::MakeMemberTemplate(world);
  GameObject& gatePairTemplate = content::MakeGatePairTemplate(world);
  GameObject& origin = content::BuildCrowd(world, memberTemplate);
  content::BuildCamera(world, origin);
  content::BuildPracticeTrack(world, gatePairTemplate);
  content::BuildAdvertising(world);
  content::BuildMenus(world, content::BuildCanvas(world));
}

}  // namespace td
