#pragma once
// The level table: one record per level, indexed by the stored "Level". Read by the track
// generator once per level scene; nothing writes to it while the game runs, so the scene holds
// it as a shared, const table.

#include <cstdint>
#include <string_view>
#include <vector>

namespace td {

struct Data {
  // A gate's operation. Values outside 0..3 can reach the generator only through code; it makes
  // them additions.
  enum Islem : int32_t { Toplama = 0,
                         Çarpma = 1,
                         Bölme = 2,
                         Çıkarma = 3 };

  // What stands in one obstacle slot. Several members share a template and differ only in where
  // the generator puts it.
  enum Engels : int32_t {
    Enemy = 0,
    Hammer1,
    Hammer2,
    cogWheel,
    CylinderWheel,
    knifeVert,
    knifeHoriz,
    rotateKnife,
    Ramp3blade,
    Ramp3blade2,
    LCogwheel,
    RCogWheel,
    DoubleCogWheel,
    LCylinder,
    RCylinder,
    DoubleCylinder,
    LeftCone,
    RightCone,
    CenterCone,
    LatMovCog,
    LatMovCylinder,
    Wall1,
    Wall2,
    RampCone,
    Ramp2Cone,
    Tower,
    Robo,
    Pengu,
  };
  static constexpr int kIslemCount = 4;
  static constexpr int kEngelsCount = 28;

  struct Levels {
    // Road Generation
    int32_t yolSayisi = 10;  // road slots, start piece (slot 0) and end piece (last) included
    bool isFallPart = false;
    bool isFallPart2 = false;
    // The designer's mark on a record meant to stop a player who takes what gives more now; the
    // game builds it as any other, the checker's curve reads it.
    bool isPeak = false;
    int32_t fallpart = 6;  // slot of the half piece; the slot after it stays empty
    int32_t fallpart2 = 6;
    // Check Zone Generation: gate pair k uses entry k of all four; EventNoL's length is the
    // number of gate pairs asked for.
    std::vector<int32_t> ValueNoL;
    std::vector<int32_t> ValueNoR;
    std::vector<Islem> EventNoL;
    std::vector<Islem> EventNoR;
    // Obstacle Generation: one amount per placed Enemy entry, one power per placed
    // Tower / Robo / Pengu entry, in EngelNo's order.
    std::vector<int32_t> enemyamounts;
    std::vector<int32_t> toweramounts;
    std::vector<Engels> EngelNo;
  };

  std::vector<Levels> levels;

  // Member names as authors write them ("Çarpma", "LCogwheel"); "" outside the enumeration.
  static std::string_view IslemName(int32_t value);
  static std::string_view EngelsName(int32_t value);
  // -1 for an unknown name.
  static int32_t IslemValue(std::string_view name);
  static int32_t EngelsValue(std::string_view name);
};

}  // namespace td
