#include "content/LevelScene.h"

#include "ads/RemoteScript.h"
#include "content/CrowdContent.h"
#include "content/Scenes.h"
#include "content/TrackContent.h"
#include "level/LevelChecker.h"
#include "state/StoredSettings.h"
#include "content/MenuContent.h"
#include "menu/MainMenu.h"
#include "level/Data.h"
#include "content/Palette.h"
#include "content/Presentation.h"
#include "hazards/WaterEffect.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "runend/GameOver.h"

namespace td {

namespace {

void BuildLight(World& world) {
  GameObject& sun = world.Create("Directional Light");
  sun.AddComponent<Light>();
}

// The sea the causeway runs over: "/MainCamera/water", carried along by the camera, kept level
// and a little below the road, its ripples scrolled by WaterEffect.
void BuildWater(World& world, GameObject& camera) {
  GameObject& water = world.Create("water", &camera);
  water.transform().SetPosition(camera.transform().position() + Vector3{0, -11.0f, 60});
  water.transform().SetRotation(Quaternion::identity());
  water.transform().SetLocalScale({320, 1, 420});
  auto& surface = water.AddComponent<MeshRenderer>();
  surface.mesh = Mesh::Plane;
  surface.material = Material::Make(Color::Hex(0x2f8fd8), Material::Pattern::Water);
  surface.material->secondColor = Color::Hex(0x9fd8ff);
  surface.material->patternScale = 6;
  water.AddComponent<WaterEffect>();
}

}  // namespace

void BuildLevelScene(World& world, const LevelSetup& setup) {
  // First, so that the level and colour it forces are in the store before any Awake reads them.
  if (setup.level) {
    auto& checker = world.Create("LevelChecker").AddComponent<LevelChecker>();
    checker.WantToPlayLevel = *setup.level;
    checker.color = StoredSettings::ReadInt(keys::PlayerColor);
  }
  BuildLight(world);
  GameObject& memberTemplate = content::MakeMemberTemplate(world);
  GameObject& gatePairTemplate = content::MakeGatePairTemplate(world);
  GameObject& origin = content::BuildCrowd(world, memberTemplate);
  BuildWater(world, content::BuildCamera(world, origin));
  content::BuildTrack(world, setup.table, &gatePairTemplate);
  world.Create("RemoteScript").AddComponent<RemoteScript>();
  content::BuildAdvertising(world);
  MainMenu& menu = content::BuildMenus(world, content::BuildCanvas(world));
  if (setup.table) menu.recordCount = static_cast<int>(setup.table->levels.size());
  // The run's end stands in the scene from the start, so its first run finds the interstitial
  // and the panels before any finish or failure asks for it.
  world.Create("GameOver").AddComponent<GameOver>();
  content::BuildPresentation(world);
}

}  // namespace td
