#include "content/TrackContent.h"

#include "content/TrackParts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/CrowdContent.h"
#include "content/Palette.h"
#include "crowd/CheckZone.h"
#include "content/ConfettiBurst.h"
#include "engine/audio/AudioSource.h"
#include "runend/finish.h"
#include "runend/finishTrigger.h"
#include "hazards/FallPlane.h"
#include "hazards/Ramp.h"
#include "level/LevelGenerator1.h"
#include "engine/nav/Walkable.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td::content {

namespace {

using namespace track;

// Where the next piece begins, seen from a piece's root: the slot rules put the half piece
// 4.28 beyond a plain piece and the end piece 1.4 beyond, and the piece two slots on (after
// the fall gap) starts two slots minus half a piece beyond the plain position.
constexpr float kHalfPieceStart = -(kHalfLength + 4.28f);
constexpr float kHalfPieceGapEnd = 2 * kSlotLength - kHalfLength - 4.28f;
constexpr float kEndPieceStart = -(kHalfLength + 1.4f);
constexpr float kRampStart = 16.0f;
constexpr float kRampLength = 4.0f;
constexpr float kRampRise = 0.9f;
constexpr float kBonusStart = 4.0f;  // the first bonus zone begins this far past the finish line
constexpr int kBonusZones = 10;
// The crowd at the throw from which each factor on is reached: every size a player reaches
// lands a step further, x10 from 250 members on.
constexpr int kZoneFrom[kBonusZones] = {0, 10, 20, 35, 50, 75, 100, 150, 200, 250};
constexpr int kLongestLaidThrow = 2000;    // the x10 band reaches where such a crowd's member lands
constexpr float kThrownFrom = 0.3f;        // where the member touching the finish volume stands
constexpr float kZoneTop = 1.2f;           // a bonus zone's volume, from the road up
constexpr float kLastZoneReach = 2000.0f;  // the last zone's volume, on past its band
constexpr float kLabelEvery = 24.0f;

// Where zone `i` begins, past the finish line: where the member thrown by its first crowd comes
// down to the zones' height, less the reach of a member and a half, for what the physics adds.
float ZoneStart(int i) {
  if (i == 0) return kBonusStart;
  const float troops = i == kBonusZones ? kLongestLaidThrow : static_cast<float>(kZoneFrom[i]) - 1.5f;
  return kThrownFrom + finish::Reach(troops, kZoneTop);
}


// Where a member that left the road is lost (FallPlane): beside both edges, from far below up
// past any flight height, since a member off the mesh may hover under the drag of a landing;
// and below the gaps and the end, up to just under the road's slab, so that a member that
// drops there is gone within about a second while one that made the jump is not.
constexpr float kFallInner = kHalfWidth + 0.45f;  // clear of the rims and of a member on them
constexpr float kFallWidth = 2.4f;                // a mover crosses it; narrow keeps it cheap
constexpr float kFallBelow = -8.0f;
constexpr float kFallUnderRoad = -0.6f;
constexpr float kFallAbove = 4.0f;

void FallVolume(World& world, GameObject& look, const char* name, Vector3 from, Vector3 to) {
  GameObject& volume = Node(world, look, name, (from + to) * 0.5f);
  volume.AddComponent<FallPlane>();
  Box(volume, {0, 0, 0}, to - from, true);
}

void EdgeFalls(World& world, GameObject& look, float zFrom, float zTo) {
  for (float side : {-1.0f, 1.0f}) {
    const float inner = side * kFallInner, outer = side * (kFallInner + kFallWidth);
    FallVolume(world, look, "edgeFall", {std::min(inner, outer), kFallBelow, zFrom},
               {std::max(inner, outer), kFallAbove, zTo});
  }
}

// Under a stretch with no road: the whole width and both edges.
void DropFall(World& world, GameObject& look, float zFrom, float zTo) {
  const float x = kFallInner + kFallWidth;
  FallVolume(world, look, "FallPlane", {-x, kFallBelow, zFrom}, {x, kFallUnderRoad, zTo});
}

// A stretch of road from zFrom to zTo under `look`: slab with solid ground, raised coloured
// rims, its walkable top at y = 0, and the falls beside it.
void Road(World& world, GameObject& look, const Looks& l, float zFrom, float zTo) {
  const float length = zTo - zFrom;
  const float middle = (zFrom + zTo) * 0.5f;
  GameObject& slab = Shape(world, look, "slab", Mesh::Box, l.road, {0, -kSlabDepth * 0.5f, middle}, {kHalfWidth * 2, kSlabDepth, length});
  Box(slab, {0, 0, 0}, {1, 1, 1}, false);
  for (float side : {-1.0f, 1.0f}) {
    GameObject& rim = Shape(world, look, "edge", Mesh::Box, l.edge, {side * (kHalfWidth + 0.14f), -0.1f, middle}, {0.28f, 0.5f, length});
    Box(rim, {0, 0, 0}, {1, 1, 1}, false);
  }
  GameObject& walk = Node(world, look, "walk", {0, 0, middle});
  auto& walkable = walk.AddComponent<Walkable>();
  walkable.center = {0, -0.1f, 0};
  walkable.size = {kHalfWidth * 2, 0.2f, length};
  EdgeFalls(world, look, zFrom, zTo);
}

// A road piece's root and the child that holds what it shows. Only the plain piece is
// mirrored (its scale is the pitch's measure); the look undoes the root's scale.
GameObject& PieceRoot(World& world, const char* name, float scaleZ, GameObject*& look) {
  GameObject& root = world.CreateTemplate(name);
  root.transform().SetLocalScale({1, 1, scaleZ});
  look = &Node(world, root, "look", {0, 0, 0});
  look->transform().SetLocalScale({1, 1, 1 / scaleZ});
  return root;
}

// A fall marker for the leader: a gate volume with no label, spanning the road up to the
// leader's trigger height.
void FallMarker(World& world, GameObject& look, const char* name, float z, int event) {
  GameObject& marker = Node(world, look, name, {0, 0, z});
  marker.SetTag("CheckZone");
  auto& zone = marker.AddComponent<CheckZone>();
  zone.Event = event;
  zone.Value = 0;
  Box(marker, {0, 1.5f, 0}, {kHalfWidth * 2 + 0.6f, 3.2f, 0.4f}, true);
}

GameObject& MakeStart(World& world, const Looks& l) {
  GameObject* look = nullptr;
  GameObject& root = PieceRoot(world, "RoadStart", 1, look);
  Road(world, *look, l, -15.0f, kHalfLength);
  // The crowd stands at z = 0, i.e. 5 beyond the root.
  Shape(world, *look, "startLine", Mesh::Plane, l.startLine, {0, 0.012f, 6.4f}, {kHalfWidth * 2, 1, 0.7f});
  GameObject& backWall = Shape(world, *look, "back", Mesh::Box, l.edge, {0, 0.4f, -15.1f}, {kHalfWidth * 2 + 0.56f, 1.0f, 0.3f});
  Box(backWall, {0, 0, 0}, {1, 1, 1}, false);
  return root;
}

GameObject& MakePlain(World& world, const Looks& l) {
  GameObject* look = nullptr;
  GameObject& root = PieceRoot(world, "Road", kPlainPieceScaleZ, look);
  // The measure of the pitch. It stays switched off: drawn through the mirrored root it would
  // be turned inside out; the look child draws the piece.
  auto& measure = root.AddComponent<MeshRenderer>();
  measure.mesh = Mesh::Box;
  measure.material = l.road;
  measure.SetEnabled(false);
  Road(world, *look, l, -kHalfLength, kHalfLength);
  return root;
}

// The confetti a bonus zone bursts: flakes and, switched on by the zone when the sound setting
// is on, their sound.
GameObject& MakeConfetti(World& world) {
  GameObject& confetti = world.CreateTemplate("konfeti");
  auto& sound = confetti.AddComponent<AudioSource>();
  sound.clip = "confetti";
  sound.SetEnabled(false);
  confetti.AddComponent<ConfettiBurst>();
  return confetti;
}

// Past the finish line a row of bonus zones with rising factors, each laid out where the member
// thrown by the crowds of its factor comes down, so the factor rises with every crowd size a
// player reaches and the camera riding on the member always sees it land on one. A tall
// backstop after the last zone sends a stronger throw still down into it instead of out to sea.
void BonusZones(World& world, GameObject& look, const Looks& l, GameObject& confetti) {
  static const Color kBands[] = {Color::Hex(0xff5a5f), Color::Hex(0xff8a3d), Color::Hex(0xffc23d),
                                 Color::Hex(0xd6e03d), Color::Hex(0x7bd84a), Color::Hex(0x3dd6a0),
                                 Color::Hex(0x3dbce0), Color::Hex(0x4d8cf0), Color::Hex(0x8a6cf0),
                                 Color::Hex(0xd35cf0)};
  for (int i = 0; i < kBonusZones; ++i) {
    const float from = ZoneStart(i), to = ZoneStart(i + 1), depth = to - from - 0.15f;
    const float z = (from + to) * 0.5f;
    auto band = Material::Make(kBands[i]);
    band->unlit = true;
    GameObject& zone = Shape(world, look, "bonus", Mesh::Plane, band, {0, 0.015f, z}, {kHalfWidth * 2, 1, depth});
    Box(zone, {0, kZoneTop * 0.5f, 0}, {1, kZoneTop, 1}, true);
    // Past its band the last zone reaches far up, far on past the backstop and down below the
    // road: the throw of a bigger crowd still flies several units a physics step, through the
    // backstop, and must still end in one, wherever it goes.
    if (i == kBonusZones - 1) {
      const float on = kLastZoneReach / depth, below = kFallBelow;
      Box(zone, {0, (400.0f + below) * 0.5f, 0.5f + on * 0.5f}, {1, 400.0f - below, on}, true);
    }
    auto& trigger = zone.AddComponent<finishTrigger>();
    trigger.bonus = i + 1;
    trigger.konfetiTemplate = confetti;
    // The factor stands at the zone's near end and again along a long zone, so that a member
    // coming down anywhere on it lands beside one.
    for (float at = from + std::min(2.0f, depth * 0.5f); at < to - 1.0f; at += kLabelEvery) {
      GameObject& label = Node(world, look, "bonusLabel", {0, 0.9f, at});
      auto& text = label.AddComponent<TextMesh>();
      text.text = "x" + std::to_string(i + 1);
      text.characterSize = 1.1f;
    }
  }
  const float back = ZoneStart(kBonusZones) + 0.5f;
  GameObject& backstop = Shape(world, look, "backstop", Mesh::Box, l.finishLine, {0, 7, back}, {kHalfWidth * 2 + 0.56f, 14, 0.5f});
  Box(backstop, {0, 0, 0}, {1, 1, 1}, false);
}

GameObject& MakeEnd(World& world, const Looks& l, GameObject& confetti) {
  GameObject* look = nullptr;
  GameObject& root = PieceRoot(world, "RoadEnd", 1, look);
  Road(world, *look, l, kEndPieceStart, FinishRunOut());
  Shape(world, *look, "finishLine", Mesh::Plane, l.finishLine, {0, 0.012f, 0}, {kHalfWidth * 2, 1, 1.0f});
  constexpr float kArchHeight = 4.6f;
  for (float side : {-1.0f, 1.0f})
    Shape(world, *look, "pillar", Mesh::Cylinder, l.arch, {side * (kHalfWidth + 0.5f), kArchHeight * 0.5f, 0},
          {0.5f, kArchHeight * 0.5f, 0.5f});
  Shape(world, *look, "banner", Mesh::Box, l.finishLine, {0, kArchHeight, 0}, {kHalfWidth * 2 + 1.6f, 0.9f, 0.3f});
  // On the banner's face rather than over it: above the arch the word stood in front of the
  // zone labels beyond it as the crowd came near.
  GameObject& label = Node(world, *look, "finishText", {0, kArchHeight, -0.2f});
  auto& text = label.AddComponent<TextMesh>();
  text.text = "FINISH";
  text.characterSize = 0.75f;
  text.color = palette::kGold;
  // The first member over the line is thrown: the volume sits just past it.
  GameObject& line = Node(world, *look, "finish", {0, 0, 0.6f});
  Box(line, {0, 1.5f, 0}, {kHalfWidth * 2, 3, 0.6f}, true);
  line.AddComponent<finish>();
  BonusZones(world, *look, l, confetti);
  DropFall(world, *look, FinishRunOut(), FinishRunOut() + 10.0f);
  return root;
}

GameObject& MakeHalf(World& world, const Looks& l) {
  GameObject* look = nullptr;
  GameObject& root = PieceRoot(world, "RoadHalf", 1, look);
  Road(world, *look, l, kHalfPieceStart, kRampStart + 0.2f);
  // The jump ramp: a plank tilted up towards +z, solid to run on and walkable, with the
  // trigger volume its throw will use just above it.
  const float slopeDegrees = math::Atan2(kRampRise, kRampLength) * math::kRadToDeg;
  const float plank = std::sqrt(kRampLength * kRampLength + kRampRise * kRampRise);
  GameObject& ramp = Shape(world, *look, "ramp", Mesh::Box, l.ramp,
                           {0, kRampRise * 0.5f - 0.12f, kRampStart + kRampLength * 0.5f},
                           {kHalfWidth * 2, 0.24f, plank}, {-slopeDegrees, 0, 0});
  Box(ramp, {0, 0, 0}, {1, 1, 1}, false);
  auto& rampWalk = ramp.AddComponent<Walkable>();
  rampWalk.center = {0, 0, 0};
  rampWalk.size = {1, 1, 1};
  // The throw's volume reaches from the middle of the plank to just past its lip: no member
  // stands on the ramp's top beyond the throw, where the walkable ground ends at the gap, and
  // one put back on it (its agent set down from the air within reach of the lip) is thrown
  // again.
  GameObject& throwZone = Node(world, ramp, "throw", {0, 0, 0});
  throwZone.AddComponent<Ramp>();
  Box(throwZone, {0, 2.0f, 0.2f}, {1, 8.0f, 0.7f}, true);
  for (float side : {-1.0f, 1.0f})
    Shape(world, *look, "rampRail", Mesh::Box, l.edge, {side * (kHalfWidth + 0.14f), kRampRise * 0.5f, kRampStart + kRampLength * 0.5f},
          {0.28f, kRampRise + 0.4f, kRampLength}, {-slopeDegrees, 0, 0});
  // The leader drops the crowd into free fall at the lip and lands it beyond the gap.
  FallMarker(world, *look, "fallStart", kRampStart + kRampLength - 0.3f, gate::kFallStart);
  FallMarker(world, *look, "fallEnd", kHalfPieceGapEnd + 2.5f, gate::kFallEnd);
  // The members who do not make it across drop into the gap; beside the ramp and the gap the
  // edges take whoever strays.
  EdgeFalls(world, *look, kRampStart + 0.2f, kHalfPieceGapEnd);
  DropFall(world, *look, kRampStart + kRampLength, kHalfPieceGapEnd);
  return root;
}


RoadTemplates RoadTemplatesWith(World& world, const Looks& l) {
  RoadTemplates t;
  t.start = &MakeStart(world, l);
  t.plain = &MakePlain(world, l);
  t.end = &MakeEnd(world, l, MakeConfetti(world));
  t.half = &MakeHalf(world, l);
  return t;
}


}  // namespace

RoadTemplates MakeRoadTemplates(World& world) { return RoadTemplatesWith(world, MakeLooks()); }

ObstacleTemplates MakeObstacleTemplates(World& world) { return ObstacleTemplatesWith(world, MakeLooks()); }

GameObject& BuildTrack(World& world, std::shared_ptr<const Data> table, GameObject* gatePairTemplate) {
  GameObject& roadOrigin = world.Create("RoadOrigi");
  // One set of looks for the road and the obstacles: the renderer batches by material, so a
  // second, identical set would draw as batches of its own.
  const Looks looks = MakeLooks();
  const RoadTemplates road = RoadTemplatesWith(world, looks);
  const ObstacleTemplates obstacles = ObstacleTemplatesWith(world, looks);
  GameObject& gates = gatePairTemplate ? *gatePairTemplate : MakeGatePairTemplate(world);

  GameObject& holder = world.Create("LevelGenerator");
  auto& generator = holder.AddComponent<LevelGenerator1>();
  generator.LevelData = std::move(table);
  generator.yolTemplates[LevelGenerator1::kStartPiece] = road.start;
  generator.yolTemplates[LevelGenerator1::kPlainPiece] = road.plain;
  generator.yolTemplates[LevelGenerator1::kEndPiece] = road.end;
  generator.yolTemplates[LevelGenerator1::kHalfPiece] = road.half;
  generator.CheckZoneTemplate = gates;
  for (size_t i = 0; i < obstacles.size(); ++i) generator.EngelTemplates[i] = obstacles[i];
  return roadOrigin;
}

float FinishRunOut() { return ZoneStart(kBonusZones) + 1.0f; }

}  // namespace td::content
