#pragma once
// Places a run of gate pairs at explicit distances along z under "/RoadOrigi", from its own
// lists rather than the level table.

#include <vector>

#include "level/Data.h"
#include "engine/scene/World.h"

namespace td {

class CheckZoneGenerator : public Behaviour<CheckZoneGenerator> {
 public:
  TD_COMPONENT(CheckZoneGenerator)

  using Islem = Data::Islem;
  using enum Data::Islem;

  std::vector<Islem> EventNoL;
  std::vector<Islem> EventNoR;
  std::vector<int32_t> ValueNoL;
  std::vector<int32_t> ValueNoR;
  Ref<GameObject> CheckZoneTemplate;  // child 0 left gate, child 1 right gate
  int32_t zoneSayisi = 3;             // gate pairs to place; the lists must be this long
  // Distance along z from the previous pair (the first from z = 0), whole units.
  std::vector<int32_t> distanceBetweenZones;

  void Start() override;
  static int32_t ReturnEvent(int32_t islem);
  // Index 0 stays empty: pair n sits at index n.
  const std::vector<Ref<GameObject>>& gatePairs() const { return CheckZones; }

 private:
  std::vector<Ref<GameObject>> CheckZones;
  Ref<GameObject> ZoneOrigi;
  int32_t lastdist = 0;
};

}  // namespace td
