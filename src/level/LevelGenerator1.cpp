/*
 * Clones the road pieces, gate pairs and obstacles of one level record. Start picks the record,
 * keeps pointers into its lists, derives the slot pitch from the plain piece and walks the slots
 * once; each plain slot sets yoldist, from which PlaceGatePair and PlaceObstacle take their own
 * position. Four running counters tell which list entry comes next, so the lists are consumed in
 * track order and slots without a plain piece use up nothing. The static lookups map a record's
 * numbers to event codes, templates, offsets and rotations.
 */
#include "level/LevelGenerator1.h"

#include <array>
#include <iostream>

#include "crowd/CheckZone.h"
#include "hazards/RedAgent.h"
#include "hazards/Towerpower.h"
#include "level/TrackPlan.h"
#include "engine/render/MeshRenderer.h"
#include "state/LevelCycle.h"
#include "state/StoredSettings.h"

namespace td {

namespace {

struct Placement {
  int templateIndex;
  float x, y;
  float rotationX, rotationY;  // degrees
};

// Indexed by Data::Engels. Members that share a template differ only in their offsets;
// RightCone's 0.8 is the authored value, not LeftCone's mirror.
constexpr std::array<Placement, Data::kEngelsCount> kPlacements{{
    {LevelGenerator1::kEnemySlot, 0, 0, 0, 0},               // Enemy
    {LevelGenerator1::kHammer1Slot, -3.8f, 0.8f, 0, 0},      // Hammer1
    {LevelGenerator1::kHammer2Slot, 3.5f, 0, 0, 180},        // Hammer2
    {LevelGenerator1::kCogWheelSlot, 0, 0.2f, 0, 0},         // cogWheel
    {LevelGenerator1::kCylinderWheelSlot, 0, 0, 0, 0},       // CylinderWheel
    {LevelGenerator1::kKnifeVertSlot, -3.8f, 0.4f, 90, 0},   // knifeVert
    {LevelGenerator1::kKnifeHorizSlot, 3.6f, 0.4f, 0, 180},  // knifeHoriz
    {LevelGenerator1::kRotateKnifeSlot, 0, 0.4f, 0, 0},      // rotateKnife
    {LevelGenerator1::kRamp3bladeSlot, 0, 0, 0, 0},          // Ramp3blade
    {LevelGenerator1::kRamp3blade2Slot, 0, 0, 0, 0},         // Ramp3blade2
    {LevelGenerator1::kCogWheelSlot, -2.2f, 0.2f, 0, 0},     // LCogwheel
    {LevelGenerator1::kCogWheelSlot, 2.2f, 0.2f, 0, 0},      // RCogWheel
    {LevelGenerator1::kDoubleCogWheelSlot, 0, 0.2f, 0, 0},   // DoubleCogWheel
    {LevelGenerator1::kCylinderWheelSlot, -2, 0, 0, 0},      // LCylinder
    {LevelGenerator1::kCylinderWheelSlot, 2, 0, 0, 0},       // RCylinder
    {LevelGenerator1::kDoubleCylinderSlot, 0, 0, 0, 0},      // DoubleCylinder
    {LevelGenerator1::kConesSlot, -2.6f, 0.2f, 0, 0},        // LeftCone
    {LevelGenerator1::kConesSlot, 0.8f, 0.2f, 0, 0},         // RightCone
    {LevelGenerator1::kCenterConeSlot, 0, 0.2f, 0, 0},       // CenterCone
    {LevelGenerator1::kLatMovCogSlot, 0, 0.2f, 0, 0},        // LatMovCog
    {LevelGenerator1::kLatMovCylinderSlot, 0, 0.2f, 0, 0},   // LatMovCylinder
    {LevelGenerator1::kWall1Slot, 0.8f, -0.31f, 0, 0},       // Wall1
    {LevelGenerator1::kWall2Slot, 0.8f, -0.31f, 0, 0},       // Wall2
    {LevelGenerator1::kRampConeSlot, 0, 0, 0, 0},            // RampCone
    {LevelGenerator1::kRamp2ConeSlot, 0, 0, 0, 0},           // Ramp2Cone
    {LevelGenerator1::kTowerSlot, 0, 0, 0, 0},               // Tower
    {LevelGenerator1::kRoboSlot, 0, 0, 0, 0},                // Robo
    {LevelGenerator1::kPenguSlot, 0, 0, 0, 180},             // Pengu
}};

// An obstacle number outside the enumeration becomes an enemy group on the centre line. It takes
// no entry from enemyamounts, as PlaceObstacle compares the number itself and not the template, so
// the clone keeps the amount it was cloned with.
constexpr Placement kUnknown{LevelGenerator1::kEnemySlot, 0, 0, 0, 0};

const Placement& PlacementOf(int32_t engel) {
  return engel >= 0 && engel < Data::kEngelsCount ? kPlacements[static_cast<size_t>(engel)] : kUnknown;
}

}  // namespace

int32_t LevelGenerator1::ReturnEvent(int32_t islem) {
  switch (islem) {
    case Data::Çarpma: return gate::kMultiply;
    case Data::Bölme: return gate::kDivide;
    case Data::Çıkarma: return gate::kSubtract;
    default: return gate::kAdd;
  }
}
int LevelGenerator1::ReturnEngel(int32_t engel) { return PlacementOf(engel).templateIndex; }
Vector2 LevelGenerator1::ReturnEngelPosition(int32_t engel) { return {PlacementOf(engel).x, PlacementOf(engel).y}; }
float LevelGenerator1::ReturnEngelRotationx(int32_t engel) { return PlacementOf(engel).rotationX; }
float LevelGenerator1::ReturnEngelRotationy(int32_t engel) { return PlacementOf(engel).rotationY; }

// Start indexes the table with the result without another range test, so an answer that is not
// negative has to be below recordCount. The two messages tell an empty table from a stored level
// that had to be replaced; a stored level that fits is returned silently.
int LevelGenerator1::PlayableLevel(int stored, int recordCount) {
  const int level = levels::Playable(stored, recordCount);
  if (level < 0) {
    std::cerr << "level table: no records, level " << stored << " cannot be built\n";
  } else if (level != stored) {
    std::cerr << "stored level " << stored << " is not in the level table (" << recordCount
              << " records); building level " << level << "\n";
  }
  return level;
}

// A null result means that nothing was placed, and the callers then leave their lists as they are.
GameObject* LevelGenerator1::Place(const Ref<GameObject>& original, Vector3 position, Quaternion rotation) {
  GameObject* source = original.get();
  if (!source) return nullptr;  // a template missing from the scene: nothing to clone
  GameObject& clone = world().Instantiate(*source, position, rotation);
  if (GameObject* parent = RoadOrigi.get()) clone.transform().SetParent(&parent->transform(), true);
  return &clone;
}

void LevelGenerator1::Start() {
  if (!LevelData) return;
  const int level = PlayableLevel(StoredSettings::ReadInt(keys::Level), static_cast<int>(LevelData->levels.size()));
  if (level < 0) return;
  const Data::Levels& R = LevelData->levels[static_cast<size_t>(level)];

  isFallPart = R.isFallPart;
  isFallPart2 = R.isFallPart2;
  fallpart = R.fallpart;
  fallpart2 = R.fallpart2;
  // These point into the shared table and are not copies: LevelData has to be held for as long as
  // obstacleKind may be called.
  ValueNoL = &R.ValueNoL;
  ValueNoR = &R.ValueNoR;
  EventNoL = &R.EventNoL;
  EventNoR = &R.EventNoR;
  enemyamounts = &R.enemyamounts;
  toweramounts = &R.toweramounts;
  EngelNo = &R.EngelNo;

  // Gap slots keep their empty reference, so index i remains slot i. The clamp stops a negative
  // count from turning into a huge size in the cast.
  yollar.assign(static_cast<size_t>(R.yolSayisi > 0 ? R.yolSayisi : 0), Ref<GameObject>());

  // A mesh 10 deep at a z scale of -1 gives a pitch of -10 + 1.57 = -8.43, which puts slot 2 at
  // along = 16.86. Without the template or its mesh the pitch stays 0 and the slots no longer
  // spread along z.
  if (GameObject* plain = yolTemplates[kPlainPiece].get())
    if (auto* mesh = plain->GetComponent<MeshRenderer>())
      yolUzunluk = mesh->meshBounds().size.z * plain->transform().localScale().z + 1.57f;

  RoadOrigi = world().Find("/RoadOrigi");

  // The order of the tests settles clashes: the start and end pieces win over a fall on the same
  // slot. A fall's two slots use up no list entries: with a fall at 6, gate pairs 0 and 1 stand on
  // slots 2 and 4 and pair 2 waits for slot 8.
  for (int i = 0; i < R.yolSayisi; ++i) {
    const float along = static_cast<float>(-i) * yolUzunluk;
    if (i == 0) {
      PlaceRoad(i, kStartPiece, -5.0f);
    } else if (i == R.yolSayisi - 1) {
      PlaceRoad(i, kEndPiece, along - 3.6f);
    } else if (isFallPart && i == fallpart) {
      PlaceRoad(i, kHalfPiece, along - 0.72f);
    } else if (isFallPart && i == fallpart + 1) {
      // the fall gap
    } else if (isFallPart2 && i == fallpart2) {
      PlaceRoad(i, kHalfPiece, along - 0.72f);
    } else if (isFallPart2 && i == fallpart2 + 1) {
      // the second fall gap
    } else {
      yoldist = along - 5.0f;
      PlaceRoad(i, kPlainPiece, yoldist);
      if (i % 2 == 0 && zonecounter < static_cast<int32_t>(EventNoL->size()))
        PlaceGatePair(zonecounter);
      else if (i % 2 == 1 && i >= 3 && engelcounter < static_cast<int32_t>(EngelNo->size()))
        PlaceObstacle(engelcounter);
    }
  }
}

void LevelGenerator1::PlaceRoad(int slot, int templateIndex, float z) {
  GameObject* piece = Place(yolTemplates[static_cast<size_t>(templateIndex)], {0, 0, z}, Quaternion::identity());
  if (piece) yollar[static_cast<size_t>(slot)] = *piece;
}

void LevelGenerator1::PlaceGatePair(int k) {
  zoneSayisi = static_cast<int32_t>(EventNoL->size());
  const size_t at = static_cast<size_t>(k);
  // The record's lists stop the pass where they fall short (the loader refuses such tables).
  if (at >= ValueNoL->size() || at >= EventNoR->size() || at >= ValueNoR->size()) return;
  // The fraction is cut off before the shift: a plain piece at yoldist 11.86 puts its pair at z =
  // 11 - 3 = 8.
  const int32_t Z = static_cast<int32_t>(yoldist) - 3;
  GameObject* pair = Place(CheckZoneTemplate, {0, 0.96f, static_cast<float>(Z)}, Quaternion::identity());
  if (!pair) return;
  if (CheckZones.size() <= at) CheckZones.resize(at + 1);
  CheckZones[at] = *pair;
  if (pair->transform().childCount() >= 2) {
    if (auto* left = pair->transform().GetChild(0).gameObject().GetComponent<CheckZone>()) {
      left->Event = ReturnEvent((*EventNoL)[at]);
      left->Value = (*ValueNoL)[at];
    }
    if (auto* right = pair->transform().GetChild(1).gameObject().GetComponent<CheckZone>()) {
      right->Event = ReturnEvent((*EventNoR)[at]);
      right->Value = (*ValueNoR)[at];
    }
  }
  lastdist = Z;
  // Reached only once the pair is placed; after an earlier return the next even plain slot asks
  // for the same k again.
  zonecounter = k + 1;
}

void LevelGenerator1::PlaceObstacle(int k) {
  EngelSayısı = static_cast<int32_t>(EngelNo->size());
  const size_t at = static_cast<size_t>(k);
  const int32_t c = (*EngelNo)[at];
  const Vector2 offset = ReturnEngelPosition(c);
  const int32_t Z = static_cast<int32_t>(yoldist) - 3;
  const Quaternion rotation = Quaternion::Euler(ReturnEngelRotationx(c), ReturnEngelRotationy(c), 0);
  GameObject* clone = Place(EngelTemplates[static_cast<size_t>(ReturnEngel(c))], {offset.x, offset.y, static_cast<float>(Z)}, rotation);
  if (!clone) return;
  if (Engeller.size() <= at) Engeller.resize(at + 1);
  Engeller[at] = *clone;
  // Tower kinds and enemy groups are counted apart: the entries Tower, Hammer1, Enemy, Robo take
  // toweramounts[0], nothing, enemyamounts[0] and toweramounts[1].
  if (IsTowerLike(c)) {
    if (static_cast<size_t>(towercount) >= toweramounts->size()) return;
    // This has to come before the clone's own Start, as Tower::Start copies the number and derives
    // its sinking step from it.
    if (auto* power = clone->GetComponent<Towerpower>()) power->Power = (*toweramounts)[static_cast<size_t>(towercount)];
    ++towercount;
  } else if (c == Data::Enemy) {
    if (static_cast<size_t>(enemycount) >= enemyamounts->size()) return;
    if (auto* group = clone->GetComponent<RedAgent>()) group->EnemyAmount = (*enemyamounts)[static_cast<size_t>(enemycount)];
    ++enemycount;
  }
  lastdistx = Z;
  engelcounter = k + 1;
}

}  // namespace td
