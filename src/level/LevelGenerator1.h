#pragma once
// Builds the current level's track in one pass when it first runs: road pieces slot by slot,
// a gate pair on every even plain slot from slot 2, an obstacle entry on every odd plain slot
// from slot 3, all under "/RoadOrigi". It writes the record's numbers (gate operations and
// operands, enemy group sizes, tower powers) into each fresh clone before the clone first runs,
// so the clones start with them. It does nothing after the pass.
//
// The track runs towards +z: the plain road template is scaled negatively along z, which makes
// the slot pitch negative and -i x pitch grow with i.

#include <array>
#include <memory>
#include <vector>

#include "level/Data.h"
#include "engine/scene/World.h"

namespace td {

class LevelGenerator1 : public Behaviour<LevelGenerator1> {
 public:
  TD_COMPONENT(LevelGenerator1)

  // The slots of yolTemplates; the plain piece's root mesh and scale give the pitch.
  enum RoadSlot : int { kStartPiece = 0,
                        kPlainPiece,
                        kEndPiece,
                        kHalfPiece,
                        kRoadTemplates };
  // The slots of EngelTemplates, as ReturnEngel picks them for the kinds of Data::Engels: the
  // cone row serves LeftCone and RightCone, one wheel and one sweeper serve the middle and
  // either side.
  enum EngelSlot : int {
    kEnemySlot = 0,
    kHammer1Slot,
    kHammer2Slot,
    kCogWheelSlot,
    kCylinderWheelSlot,
    kKnifeVertSlot,
    kKnifeHorizSlot,
    kRotateKnifeSlot,
    kRamp3bladeSlot,
    kRamp3blade2Slot,
    kDoubleCogWheelSlot,
    kDoubleCylinderSlot,
    kConesSlot,
    kCenterConeSlot,
    kLatMovCogSlot,
    kLatMovCylinderSlot,
    kWall1Slot,
    kWall2Slot,
    kRampConeSlot,
    kRamp2ConeSlot,
    kTowerSlot,
    kRoboSlot,
    kPenguSlot,
    kEngelTemplates
  };

  std::shared_ptr<const Data> LevelData;
  std::array<Ref<GameObject>, kRoadTemplates> yolTemplates;
  // Two children, each with a CheckZone: child 0 the left gate, child 1 the right.
  Ref<GameObject> CheckZoneTemplate;
  // Chosen by ReturnEngel; the enemy slot carries a RedAgent, the last three a Towerpower.
  std::array<Ref<GameObject>, kEngelTemplates> EngelTemplates;

  void Start() override;

  // Gate event code (crowd/CheckZone.h) of an operation; anything unknown adds.
  static int32_t ReturnEvent(int32_t islem);
  static int ReturnEngel(int32_t engel);
  // (x, y) offset of the clone from the slot's centre line.
  static Vector2 ReturnEngelPosition(int32_t engel);
  static float ReturnEngelRotationx(int32_t engel);
  static float ReturnEngelRotationy(int32_t engel);
  // The stored level when the table has it; else a level that exists (the menu's 12..N-1
  // cycle above the table, 0 below it), with one line on stderr. -1 for an empty table.
  static int PlayableLevel(int stored, int recordCount);

  // What the pass placed (for tools and tests).
  float pitch() const { return yolUzunluk; }
  const std::vector<Ref<GameObject>>& roadPieces() const { return yollar; }
  const std::vector<Ref<GameObject>>& gatePairs() const { return CheckZones; }
  const std::vector<Ref<GameObject>>& obstacles() const { return Engeller; }
  // What the record asked for in obstacle slot k (k below obstacles().size()).
  Data::Engels obstacleKind(size_t k) const { return (*EngelNo)[k]; }

 private:
  GameObject* Place(const Ref<GameObject>& original, Vector3 position, Quaternion rotation);
  void PlaceRoad(int slot, int templateIndex, float z);
  void PlaceGatePair(int k);
  void PlaceObstacle(int k);

  Ref<GameObject> RoadOrigi;
  float yolUzunluk = 0;
  float yoldist = 0;
  std::vector<Ref<GameObject>> yollar;
  bool isFallPart = false;
  bool isFallPart2 = false;
  int32_t fallpart = 6;
  int32_t fallpart2 = 6;
  // The record's lists, shared with the table (which outlives the scene's use of it).
  const std::vector<Data::Islem>* EventNoL = nullptr;
  const std::vector<Data::Islem>* EventNoR = nullptr;
  const std::vector<int32_t>* ValueNoL = nullptr;
  const std::vector<int32_t>* ValueNoR = nullptr;
  const std::vector<Data::Engels>* EngelNo = nullptr;
  const std::vector<int32_t>* enemyamounts = nullptr;
  const std::vector<int32_t>* toweramounts = nullptr;
  int32_t zonecounter = 0;
  int32_t engelcounter = 0;
  int32_t enemycount = 0;
  int32_t towercount = 0;
  std::vector<Ref<GameObject>> CheckZones;
  std::vector<Ref<GameObject>> Engeller;
  int32_t zoneSayisi = 3;
  int32_t EngelSayısı = 3;
  int32_t lastdist = 0;
  int32_t lastdistx = 0;
  int32_t yolSayisi = 10;
};

}  // namespace td
