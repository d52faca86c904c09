#include "content/TrackParts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/CrowdContent.h"
#include "content/Palette.h"
#include "crowd/FightScript.h"
#include "crowd/TowerFight.h"
#include "hazards/EnemyCenter.h"
#include "hazards/Engel.h"
#include "hazards/Ramp.h"
#include "hazards/RedAgent.h"
#include "hazards/RedAgentControl.h"
#include "hazards/Tower.h"
#include "hazards/Towerpower.h"
#include "level/LevelGenerator1.h"
#include "engine/render/Animator.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"


namespace td::content::track {

namespace {

// ---- obstacles ----
//
// An obstacle catches through the trigger volumes on the node that carries its Engel (contacts
// reach the components of the collider's own object), so the volumes sit on the moving node
// and turn with it.

Engel& Hazard(GameObject& node, int motion) {
  auto& engel = node.AddComponent<Engel>();
  engel.ObstacleType = motion;
  return engel;
}

// The swings read their measure from the world orientation, so a template that the generator
// turns half round about y swings from a node that turns it back: the swing then starts from
// measure 0 like its unturned twin, mirrored by where it stands.
GameObject& UnturnedNode(World& world, GameObject& root) {
  GameObject& node = world.Create("swing", &root);
  node.transform().SetLocalRotation(Quaternion{0, -1, 0, 0});
  return node;
}

// A gear lying in the road's plane, spinning about y.
GameObject& Cog(World& world, GameObject& parent, const Looks& l, Vector3 at, float diameter) {
  GameObject& cog = Node(world, parent, "cog", at);
  Shape(world, cog, "disc", Mesh::Cylinder, l.hazard, {0, 0.2f, 0}, {diameter, 0.12f, diameter});
  Shape(world, cog, "hub", Mesh::Cylinder, l.hub, {0, 0.35f, 0}, {0.5f, 0.2f, 0.5f});
  for (int t = 0; t < 8; ++t)
    Shape(world, cog, "tooth", Mesh::Box, l.steel, {0, 0.2f, 0}, {diameter + 0.5f, 0.2f, 0.22f}, {0, static_cast<float>(t) * 22.5f, 0});
  Hazard(cog, Engel::kSpin);
  // Round, as the wheel is: a box would sweep its corners far past the teeth while it turns.
  auto& reach = cog.AddComponent<SphereCollider>();
  reach.SetCenter({0, 0.3f, 0});
  reach.SetRadius(diameter * 0.5f + 0.2f);
  reach.SetTrigger(true);
  return cog;
}

// A post with a bar sweeping the road as it spins.
GameObject& Sweeper(World& world, GameObject& parent, const Looks& l, Vector3 at, float reach) {
  GameObject& sweeper = Node(world, parent, "sweeper", at);
  Shape(world, sweeper, "post", Mesh::Cylinder, l.hub, {0, 0.7f, 0}, {0.55f, 0.7f, 0.55f});
  Shape(world, sweeper, "bar", Mesh::Cylinder, l.hazard, {0, 0.55f, 0}, {0.35f, reach * 0.5f, 0.35f}, {0, 0, 90});
  Hazard(sweeper, Engel::kSpinFast);
  Box(sweeper, {0, 0.55f, 0}, {reach, 1.1f, 0.5f}, true);
  Box(sweeper, {0, 0.7f, 0}, {0.6f, 1.4f, 0.6f}, true);
  return sweeper;
}

// Cones standing still: they catch whoever runs into them.
void ConeRow(World& world, GameObject& parent, const Looks& l, std::initializer_list<float> xs, float z = 0) {
  GameObject& row = Node(world, parent, "cones", {0, 0, z});
  Hazard(row, Engel::kStill);
  for (float x : xs) {
    Shape(world, row, "cone", Mesh::Cone, l.cone, {x, 0.45f, 0}, {0.8f, 0.9f, 0.8f});
    Box(row, {x, 0.45f, 0}, {0.7f, 0.9f, 0.7f}, true);
  }
}

// A ramp across (part of) the road: solid to run up, with the throw's volume on its top.
void RampPlank(World& world, GameObject& parent, const Looks& l, float x, float width, float z, float force) {
  const float rise = 0.7f, run = 2.6f;
  const float slope = math::Atan2(rise, run) * math::kRadToDeg;
  GameObject& plank = Shape(world, parent, "ramp", Mesh::Box, l.ramp, {x, rise * 0.5f - 0.1f, z},
                            {width, 0.2f, std::sqrt(run * run + rise * rise)}, {-slope, 0, 0});
  Box(plank, {0, 0, 0}, {1, 1, 1}, false);
  // The throw comes at the lip, where a member leaves the plank at its highest.
  GameObject& throwZone = Node(world, plank, "throw", {0, 0, 0.5f});
  throwZone.AddComponent<Ramp>().force = force;
  Box(throwZone, {0, 2.5f, 0}, {1, 6, 0.4f}, true);
}

void HammerParts(World& world, GameObject& node, const Looks& l) {
  // Upright at rest; the swing brings the head down across the road short of its middle, so
  // the far half stays open and the near half opens while the hammer is up.
  constexpr float kArm = 2.6f;
  Shape(world, node, "pivot", Mesh::Cylinder, l.hub, {0, 0, 0}, {0.5f, 0.3f, 0.5f}, {90, 0, 0});
  Shape(world, node, "arm", Mesh::Box, l.steel, {0, kArm * 0.5f, 0}, {0.18f, kArm, 0.18f});
  Shape(world, node, "head", Mesh::Cylinder, l.hazard, {0, kArm, 0}, {1.0f, 0.7f, 1.0f}, {90, 0, 0});
  Box(node, {0, kArm, 0}, {1.1f, 1.1f, 1.4f}, true);
  Box(node, {0, kArm * 0.5f, 0}, {0.3f, kArm, 0.3f}, true);
}

// A blade from the grip along local x (alongX) or local z.
GameObject& KnifeParts(World& world, GameObject& node, const Looks& l, float length, bool alongX) {
  const Vector3 middle = alongX ? Vector3{length * 0.5f, 0, 0} : Vector3{0, 0, length * 0.5f};
  const Vector3 edgeAt = alongX ? Vector3{length * 0.5f, 0, 0.36f} : Vector3{0.36f, 0, length * 0.5f};
  const Vector3 edgeSize = alongX ? Vector3{length, 0.08f, 0.06f} : Vector3{0.06f, 0.08f, length};
  Shape(world, node, "grip", Mesh::Cylinder, l.hub, {0, 0, 0}, {0.4f, 0.25f, 0.4f});
  Shape(world, node, "blade", Mesh::Box, l.blade, middle, alongX ? Vector3{length, 0.06f, 0.7f} : Vector3{0.7f, 0.06f, length});
  Shape(world, node, "edge", Mesh::Box, l.hazard, edgeAt, edgeSize);
  Box(node, middle, alongX ? Vector3{length, 0.5f, 0.8f} : Vector3{0.8f, 0.5f, length}, true);
  return node;
}

GameObject& EnemyMemberTemplate(World& world, const Looks& l) {
  GameObject& member = world.CreateTemplate("RedAgent");
  member.SetTag("Enemy");
  auto& figure = member.AddComponent<FigureRenderer>();
  figure.material = l.enemy;
  figure.height = 0.95f;
  member.AddComponent<Animator>();
  // EnemyCenter locks the body's rotation for the first second only.
  AddRunnerBody(member, 2, 0.95f, false);
  member.AddComponent<EnemyCenter>();
  member.AddComponent<RedAgentControl>();
  return member;
}

GameObject& EnemyGroup(World& world, const Looks& l) {
  // Exactly two children that are not members: the count label, then the fight zone.
  GameObject& group = world.CreateTemplate("EnemyGroup");
  // Just over the members' heads: on the group, not over the road before it.
  GameObject& count = Node(world, group, "count", {0, 1.8f, 0});
  auto& label = count.AddComponent<TextMesh>();
  label.text = "0";
  label.characterSize = 0.8f;
  label.color = palette::kEnemy;
  GameObject& zone = Shape(world, group, "FightZone", Mesh::Plane, l.fightLine, {0, 0.015f, -3.5f}, {kHalfWidth * 2, 1, 1.2f});
  zone.AddComponent<FightScript>();
  Box(zone, {0, 1.5f, 0}, {1, 3, 1}, true);
  auto& red = group.AddComponent<RedAgent>();
  red.EnemyTemplate = EnemyMemberTemplate(world, l);
  red.text = label;
  return group;
}

enum class TowerKind { Plain,
                       Robot,
                       Penguin };

// A tower across the track: the power holder on the root, the body that carries Tower and
// sinks, its label and the fight zone in front.
GameObject& TowerTemplate(World& world, const Looks& l, const char* name, TowerKind kind) {
  GameObject& tower = world.CreateTemplate(name);
  auto& power = tower.AddComponent<Towerpower>();
  GameObject& body = Node(world, tower, "body", {0, 0, 0});
  if (kind == TowerKind::Plain) {
    Shape(world, body, "block", Mesh::Box, l.tower, {0, 1.85f, 0}, {kHalfWidth * 2, 3.7f, 1.6f});
    for (float x : {-2.4f, -0.8f, 0.8f, 2.4f})
      Shape(world, body, "merlon", Mesh::Box, l.tower, {x, 4.0f, 0}, {0.9f, 0.6f, 1.6f});
    Box(body, {0, 1.85f, 0}, {kHalfWidth * 2, 3.7f, 1.8f}, true);
  } else if (kind == TowerKind::Robot) {
    Shape(world, body, "torso", Mesh::Box, l.robot, {0, 0.55f, 0}, {2.4f, 1.1f, 1.2f});
    Shape(world, body, "head", Mesh::Box, l.steel, {0, 1.35f, 0}, {1.0f, 0.6f, 0.9f});
    for (float x : {-1.6f, 1.6f}) Shape(world, body, "arm", Mesh::Capsule, l.robot, {x, 0.6f, 0}, {0.5f, 0.5f, 0.5f});
    Box(body, {0, 0.8f, 0}, {kHalfWidth * 2, 1.6f, 1.6f}, true);
  } else {
    Shape(world, body, "belly", Mesh::Sphere, l.pengu, {0, 0.6f, 0}, {1.8f, 1.3f, 1.4f});
    Shape(world, body, "front", Mesh::Sphere, l.startLine, {0, 0.55f, -0.35f}, {1.2f, 1.0f, 0.8f});
    Shape(world, body, "beak", Mesh::Cone, l.cone, {0, 1.0f, -0.75f}, {0.3f, 0.4f, 0.3f}, {-90, 0, 0});
    Box(body, {0, 0.7f, 0}, {kHalfWidth * 2, 1.5f, 1.6f}, true);
  }
  // On the body's front, facing the crowd, so the count stands on the tower and sinks with it
  // instead of floating where its top was.
  GameObject& count = Node(world, body, "count", {0, kind == TowerKind::Plain ? 2.4f : 2.2f, kind == TowerKind::Plain ? -0.95f : -0.8f});
  auto& label = count.AddComponent<TextMesh>();
  label.text = "10";
  label.characterSize = 0.9f;
  label.color = palette::kGold;
  auto& sink = body.AddComponent<Tower>();
  sink.towerpower = power;
  sink.count = label;
  sink.isRobot = kind == TowerKind::Robot;
  sink.isPengu = kind == TowerKind::Penguin;
  if (kind != TowerKind::Plain) {
    GameObject& electric = Node(world, tower, "electric", {0, 0, -1.0f});
    for (float x : {-2.2f, 0.0f, 2.2f})
      Shape(world, electric, "spark", Mesh::Box, l.electric, {x, 0.8f, 0}, {0.12f, 1.6f, 0.12f}, {0, 0, x * 8});
    sink.electric = electric;
  }
  GameObject& zone = Shape(world, tower, "FightZone", Mesh::Plane, l.fightLine, {0, 0.015f, -4.0f}, {kHalfWidth * 2, 1, 1.0f});
  zone.AddComponent<TowerFight>();
  Box(zone, {0, 1.5f, 0}, {1, 3, 1}, true);
  return tower;
}

// The throw of the ramps over blades and over cones, and how far beyond the plank the blades
// stand (see BladeRamps).
constexpr float kBladeThrow = 10.0f;
constexpr float kBladesZ = 1.6f;

void Hammers(World& world, const Looks& l, ObstacleTemplates& t) {
  GameObject& hammer1 = world.CreateTemplate("Hammer1");  // at the left edge
  HammerParts(world, hammer1, l);
  Hazard(hammer1, Engel::kSwingDown);
  t[LevelGenerator1::kHammer1Slot] = &hammer1;
  GameObject& hammer2 = world.CreateTemplate("Hammer2");  // at the right edge, turned half round
  GameObject& hammer2Swing = UnturnedNode(world, hammer2);
  HammerParts(world, hammer2Swing, l);
  Hazard(hammer2Swing, Engel::kSwingUp);
  t[LevelGenerator1::kHammer2Slot] = &hammer2;
}

void Wheels(World& world, const Looks& l, ObstacleTemplates& t) {
  // One wheel for the middle (cogWheel) and for either side (LCogwheel, RCogWheel). A crowd of
  // sixty is half the road wide, so in the middle any wheel takes its inner edge; this one is
  // small enough to leave it more than half, and on a side it leaves the other half open.
  GameObject& cog = world.CreateTemplate("CogWheel");
  Cog(world, cog, l, {0, 0, 0}, 1.4f);
  t[LevelGenerator1::kCogWheelSlot] = &cog;

  // Likewise one sweeper for the middle and for either side (LCylinder, RCylinder).
  GameObject& cylinder = world.CreateTemplate("CylinderWheel");
  Sweeper(world, cylinder, l, {0, 0, 0}, 1.8f);
  t[LevelGenerator1::kCylinderWheelSlot] = &cylinder;
}

void Knives(World& world, const Looks& l, ObstacleTemplates& t) {
  // Turned a quarter about x by the generator: the blade chops across the road.
  GameObject& knifeVert = world.CreateTemplate("KnifeVert");
  KnifeParts(world, knifeVert, l, 3.4f, true);
  Hazard(knifeVert, Engel::kSwingPositive);
  t[LevelGenerator1::kKnifeVertSlot] = &knifeVert;
  // Hinged outside the right edge like a door: the negative-first swing turns it between about
  // 85 degrees (across the road, its tip short of the middle) and 170 (back along the edge, towards
  // the crowd), so it sweeps the right half and the left half stays open.
  GameObject& knifeHoriz = world.CreateTemplate("KnifeHoriz");
  GameObject& knifeSwing = UnturnedNode(world, knifeHoriz);
  KnifeParts(world, knifeSwing, l, 3.2f, false);
  Hazard(knifeSwing, Engel::kSwingNegative);
  t[LevelGenerator1::kKnifeHorizSlot] = &knifeHoriz;

  // One blade through the hub, well short of the road's edges: a crowd keeping to either side
  // passes beside it, and while the blade lies along the road both sides are open.
  constexpr float kBlade = 2.0f;
  GameObject& rotating = world.CreateTemplate("RotateKnife");
  Shape(world, rotating, "hub", Mesh::Cylinder, l.hub, {0, 0, 0}, {0.6f, 0.3f, 0.6f});
  Shape(world, rotating, "blade", Mesh::Box, l.blade, {0, 0, 0}, {kBlade, 0.06f, 0.5f});
  Hazard(rotating, Engel::kSpinBack);
  Box(rotating, {0, 0, 0}, {kBlade, 0.6f, 0.6f}, true);
  t[LevelGenerator1::kRotateKnifeSlot] = &rotating;
}

void BladeRamps(World& world, const Looks& l, ObstacleTemplates& t) {
  // Ramps that throw the crowd over spinning blades. A thrown member keeps the crowd's forward
  // motion and is set down on the road when its flight ends (0.65 s, about 4.9 units on from
  // the lip), so the blades stand between the lip and that landing, and the throw must lift it
  // over them the whole way there: under the throw's drag a force of 3.5 barely leaves the
  // plank, 10 keeps a member a good half unit above the blades. Ramp3blade2 staggers its two
  // half-width planks: the right one stands farther back, so its members come down closer
  // behind the blades and the right-hand lane is the risky one.
  for (int variant = 0; variant < 2; ++variant) {
    GameObject& ramp = world.CreateTemplate(variant == 0 ? "Ramp3blade" : "Ramp3blade2");
    if (variant == 0) {
      RampPlank(world, ramp, l, 0, kHalfWidth * 2, -2.0f, kBladeThrow);
    } else {
      RampPlank(world, ramp, l, -1.6f, 3.0f, -2.0f, kBladeThrow);
      RampPlank(world, ramp, l, 1.6f, 3.0f, -2.8f, kBladeThrow);
    }
    for (float x : {-2.0f, 0.0f, 2.0f}) {
      GameObject& blades = Node(world, ramp, "blades", {x, 0.35f, kBladesZ});
      Shape(world, blades, "blade", Mesh::Box, l.blade, {0, 0, 0}, {1.6f, 0.06f, 0.3f});
      Shape(world, blades, "blade", Mesh::Box, l.hazard, {0, 0, 0}, {0.3f, 0.06f, 1.6f});
      Hazard(blades, variant == 0 ? Engel::kSpinRamp : Engel::kSpinRamp2);
      Box(blades, {0, 0, 0}, {1.6f, 0.7f, 1.6f}, true);
    }
    t[variant == 0 ? LevelGenerator1::kRamp3bladeSlot : LevelGenerator1::kRamp3blade2Slot] = &ramp;
  }
}

void DoubleHazards(World& world, const Looks& l, ObstacleTemplates& t) {
  GameObject& doubleCog = world.CreateTemplate("DoubleCogWheel");
  // Two wheels near the edges with a lane between them as wide as a crowd of sixty.
  Cog(world, doubleCog, l, {-2.5f, 0, 0}, 1.5f);
  Cog(world, doubleCog, l, {2.5f, 0, 0}, 1.5f);
  t[LevelGenerator1::kDoubleCogWheelSlot] = &doubleCog;

  GameObject& doubleCylinder = world.CreateTemplate("DoubleCylinder");
  // Two sweepers near the edges with a lane between them, as the double wheel has.
  Sweeper(world, doubleCylinder, l, {-2.4f, 0, 0}, 1.6f);
  Sweeper(world, doubleCylinder, l, {2.4f, 0, 0}, 1.6f);
  t[LevelGenerator1::kDoubleCylinderSlot] = &doubleCylinder;
}

void Cones(World& world, const Looks& l, ObstacleTemplates& t) {
  // Placed at x = -2.6 (LeftCone) or 0.8 (RightCone): a row of cones to the right of its root,
  // ending short of the middle on the left and starting past it on the right.
  GameObject& cones = world.CreateTemplate("Cones");
  ConeRow(world, cones, l, {0.0f, 0.9f, 1.8f});
  t[LevelGenerator1::kConesSlot] = &cones;
  GameObject& centerCones = world.CreateTemplate("CenterCone");
  ConeRow(world, centerCones, l, {-0.4f, 0.4f});
  t[LevelGenerator1::kCenterConeSlot] = &centerCones;
}

void LateralMovers(World& world, const Looks& l, ObstacleTemplates& t) {
  // Lateral movers: a wheel (on the right half) or a sweeper (on the left half) carried round a
  // slow turntable, so it crosses its half of the road, from near the middle to the edge and back,
  // every four seconds; the other half stays open, and its own half opens while the hazard is
  // at the far side. The carrier only moves; the carried hazard catches.
  for (int variant = 0; variant < 2; ++variant) {
    constexpr float kOrbit = 1.0f;
    const float side = variant == 0 ? 2.0f : -2.0f;
    GameObject& mover = world.CreateTemplate(variant == 0 ? "LatMovCog" : "LatMovCylinder");
    Shape(world, mover, "track", Mesh::Cylinder, l.steel, {side, 0.01f, 0}, {kOrbit * 2 + 0.3f, 0.02f, kOrbit * 2 + 0.3f});
    Shape(world, mover, "trackInside", Mesh::Cylinder, l.road, {side, 0.02f, 0}, {kOrbit * 2 - 0.3f, 0.02f, kOrbit * 2 - 0.3f});
    GameObject& carrier = Node(world, mover, "carrier", {side, 0, 0});
    Hazard(carrier, Engel::kSpinBack);
    Shape(world, carrier, "hub", Mesh::Cylinder, l.hub, {0, 0.15f, 0}, {0.5f, 0.15f, 0.5f});
    Shape(world, carrier, "arm", Mesh::Box, l.steel, {kOrbit * 0.5f, 0.08f, 0}, {kOrbit, 0.08f, 0.2f});
    if (variant == 0)
      Cog(world, carrier, l, {kOrbit, 0, 0}, 1.2f);
    else
      Sweeper(world, carrier, l, {kOrbit, 0, 0}, 1.4f);
    t[variant == 0 ? LevelGenerator1::kLatMovCogSlot : LevelGenerator1::kLatMovCylinderSlot] = &mover;
  }
}

void Walls(World& world, const Looks& l, ObstacleTemplates& t) {
  // Walls, placed at x = 0.8 and sunk 0.31: Wall1 closes the right half and leaves the left
  // open, Wall2 closes both edges and leaves the middle open, each opening as wide as a crowd
  // of sixty.
  GameObject& wall1 = world.CreateTemplate("Wall1");
  Shape(world, wall1, "wall", Mesh::Box, l.wall, {0.95f, 0.75f, 0}, {2.8f, 1.5f, 0.6f});
  Hazard(wall1, Engel::kStill);
  Box(wall1, {0.95f, 0.75f, 0}, {2.8f, 1.5f, 0.8f}, true);
  t[LevelGenerator1::kWall1Slot] = &wall1;
  GameObject& wall2 = world.CreateTemplate("Wall2");
  Hazard(wall2, Engel::kStill);
  for (float x : {-3.3f, 1.7f}) {
    Shape(world, wall2, "wall", Mesh::Box, l.wall, {x, 0.75f, 0}, {1.3f, 1.5f, 0.6f});
    Box(wall2, {x, 0.75f, 0}, {1.3f, 1.5f, 0.8f}, true);
  }
  t[LevelGenerator1::kWall2Slot] = &wall2;
}

void ConeRamps(World& world, const Looks& l, ObstacleTemplates& t) {
  // Ramps over cones throw as hard as those over blades, and the cones stand as far beyond
  // the planks as the blades do, where the flight is highest.
  constexpr float kConesBeyondPlank = kBladesZ + 2.0f;
  GameObject& rampCone = world.CreateTemplate("RampCone");
  RampPlank(world, rampCone, l, 0, kHalfWidth * 2, -2.5f, kBladeThrow);
  ConeRow(world, rampCone, l, {-2.2f, -0.6f, 1.0f, 2.6f}, -2.5f + kConesBeyondPlank);
  t[LevelGenerator1::kRampConeSlot] = &rampCone;
  GameObject& ramp2Cone = world.CreateTemplate("Ramp2Cone");
  RampPlank(world, ramp2Cone, l, -1.6f, 3.0f, -2.5f, kBladeThrow);
  RampPlank(world, ramp2Cone, l, 1.6f, 3.0f, -2.5f, kBladeThrow);
  ConeRow(world, ramp2Cone, l, {-1.6f, 1.6f}, -2.5f + kConesBeyondPlank);
  t[LevelGenerator1::kRamp2ConeSlot] = &ramp2Cone;
}

void Towers(World& world, const Looks& l, ObstacleTemplates& t) {
  t[LevelGenerator1::kTowerSlot] = &TowerTemplate(world, l, "Tower", TowerKind::Plain);
  t[LevelGenerator1::kRoboSlot] = &TowerTemplate(world, l, "Robo", TowerKind::Robot);
  t[LevelGenerator1::kPenguSlot] = &TowerTemplate(world, l, "Pengu", TowerKind::Penguin);
}
}  // namespace


// In this order: the templates are created as the scene has always made them.
ObstacleTemplates ObstacleTemplatesWith(World& world, const Looks& l) {
  ObstacleTemplates t{};
  t[LevelGenerator1::kEnemySlot] = &EnemyGroup(world, l);
  Hammers(world, l, t);
  Wheels(world, l, t);
  Knives(world, l, t);
  BladeRamps(world, l, t);
  DoubleHazards(world, l, t);
  Cones(world, l, t);
  LateralMovers(world, l, t);
  Walls(world, l, t);
  ConeRamps(world, l, t);
  Towers(world, l, t);
  return t;
}

}  // namespace td::content::track
