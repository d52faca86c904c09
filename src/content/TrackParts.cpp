/*
 * Builds the shared materials and the small scene pieces that road and obstacle templates are
 * assembled from. MakeLooks comes first, since Shape needs a material to draw with. Shape stores
 * that material's shared pointer in the renderer, so parts given the same look share one object
 * and a later change to it reaches them all. Shape places its child through Node, while Box adds a
 * collider to an object that already exists.
 */
#include "content/TrackParts.h"

#include "content/Palette.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/World.h"

namespace td::content::track {

// Each call allocates a fresh set, so parts share looks only if the caller calls this once and
// passes the result on.
Looks MakeLooks() {
  Looks l;
  l.road = Material::Make(palette::kRoad, Material::Pattern::Stripes);
  l.road->secondColor = palette::kRoadStripe;
  l.road->patternScale = 2;
  l.edge = Material::Make(palette::kRoadEdge);
  l.startLine = Material::Make(Color::Hex(0xffffff), Material::Pattern::Checker);
  l.startLine->secondColor = Color::Hex(0x2a2f45);
  l.startLine->patternScale = 0.5f;
  l.startLine->unlit = true;
  l.finishLine = Material::Make(Color::Hex(0xffffff), Material::Pattern::Checker);
  l.finishLine->secondColor = Color::Hex(0x111111);
  l.finishLine->patternScale = 0.45f;
  l.finishLine->unlit = true;
  l.arch = Material::Make(Color::Hex(0xff4f8b));
  l.steel = Material::Make(Color::Hex(0x8a94a6));
  l.blade = Material::Make(Color::Hex(0xdfe6ee));
  l.hazard = Material::Make(Color::Hex(0xff5a3c));
  l.hub = Material::Make(Color::Hex(0x3b4256));
  l.cone = Material::Make(Color::Hex(0xff8a1e), Material::Pattern::Stripes);
  l.cone->secondColor = Color::Hex(0xffffff);
  l.cone->patternScale = 0.3f;
  // patternScale keeps the material's default here, as it does for the tower.
  l.wall = Material::Make(Color::Hex(0xb05cff), Material::Pattern::Checker);
  l.wall->secondColor = Color::Hex(0x8a3fe0);
  l.ramp = Material::Make(Color::Hex(0xffc93c), Material::Pattern::Stripes);
  l.ramp->secondColor = Color::Hex(0x2a2f45);
  l.ramp->patternScale = 0.5f;
  l.tower = Material::Make(Color::Hex(0xd9443f), Material::Pattern::Checker);
  l.tower->secondColor = Color::Hex(0xb8322e);
  l.robot = Material::Make(Color::Hex(0x6a7bd9));
  l.pengu = Material::Make(Color::Hex(0x22283a));
  l.electric = Material::Make(Color::Hex(0x7ff6ff, 0.6f));
  l.electric->unlit = true;
  l.fightLine = Material::Make(palette::kEnemy.withAlpha(0.55f));
  l.fightLine->unlit = true;
  l.enemy = Material::Make(palette::kEnemy);
  return l;
}

GameObject& Node(World& world, GameObject& parent, const char* name, Vector3 position, Vector3 eulerDegrees) {
  GameObject& node = world.Create(name, &parent);
  // Position and rotation are relative to the parent, so a whole assembly moves with the node it
  // hangs from.
  node.transform().SetLocalPosition(position);
  node.transform().SetLocalRotation(Quaternion::Euler(eulerDegrees));
  return node;
}

// A drawn part: a child whose scale sizes the unit mesh.
GameObject& Shape(World& world, GameObject& parent, const char* name, Mesh mesh, const std::shared_ptr<Material>& look,
                  Vector3 position, Vector3 size, Vector3 eulerDegrees) {
  GameObject& part = Node(world, parent, name, position, eulerDegrees);
  // The scale sits on the part itself, so anything parented under it is stretched too; an unscaled
  // Node suits children better.
  part.transform().SetLocalScale(size);
  auto& renderer = part.AddComponent<MeshRenderer>();
  renderer.mesh = mesh;
  renderer.material = look;
  return part;
}

BoxCollider& Box(GameObject& object, Vector3 center, Vector3 size, bool trigger) {
  auto& box = object.AddComponent<BoxCollider>();
  box.SetCenter(center);
  box.SetSize(size);
  box.SetTrigger(trigger);
  return box;
}

}  // namespace td::content::track
