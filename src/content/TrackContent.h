#pragma once
// The level's track as the level designers prepare it: the four road piece templates, the 23
// obstacle templates the track generator picks from, and the generator itself wired to them
// and to the level table.
//
// Slot pitch: the plain piece's root carries a unit box scaled by kPlainPieceScaleZ along z,
// so the generator measures 1 x (-21.82) + 1.57 = -20.25 per slot; pieces overlap by 1.57 so
// the road has no seams. The pieces' visible parts sit under a child that undoes the root's
// mirroring, so everything drawn has a positive scale.

#include <array>
#include <memory>

#include "level/Data.h"
#include "level/LevelGenerator1.h"

namespace td {

class GameObject;
class World;

namespace content {

inline constexpr float kPieceLength = 21.82f;
inline constexpr float kPlainPieceScaleZ = -kPieceLength;

struct RoadTemplates {
  GameObject* start = nullptr;  // start line; the crowd stands on it at z = 0
  GameObject* plain = nullptr;
  GameObject* end = nullptr;   // finish arch and the run-out after it
  GameObject* half = nullptr;  // road, jump ramp, fall gap with its fall plane
};

RoadTemplates MakeRoadTemplates(World& world);
// How far the end piece's road runs on past the finish line: over every bonus zone, to where
// the throw of the biggest crowd the zones are laid out for comes down.
float FinishRunOut();
// Index 0 an enemy group, 1-19 obstacles and ramps, 20-22 towers (Tower, Robo, Pengu).
// By slot of the track builder's EngelTemplates.
using ObstacleTemplates = std::array<GameObject*, LevelGenerator1::kEngelTemplates>;
ObstacleTemplates MakeObstacleTemplates(World& world);

// "/RoadOrigi" and "/LevelGenerator" (LevelGenerator1 with every template and the table). The
// track itself appears when the generator first runs. `gatePairTemplate` may be null: then
// the crowd content's gate pair is made here.
GameObject& BuildTrack(World& world, std::shared_ptr<const Data> table, GameObject* gatePairTemplate = nullptr);

}  // namespace content
}  // namespace td
