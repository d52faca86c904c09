#pragma once
// Lays the road pieces of a track from its own settings, by the track generator's slot rules:
// start piece, plain pieces, half pieces with their fall gaps, end piece. No gates, no
// obstacles, no level table.

#include <vector>

#include "engine/scene/World.h"

namespace td {

class RoadGenerator : public Behaviour<RoadGenerator> {
 public:
  TD_COMPONENT(RoadGenerator)

  int32_t yolSayisi = 10;  // [Limit: >= 0] road slots
  bool isFallPart = false;
  int32_t fallpart = 6;
  bool isFallPart2 = false;
  int32_t fallpart2 = 6;
  Ref<GameObject> yolStartTemplate;
  Ref<GameObject> yolTemplate;  // its root mesh and scale give the pitch
  Ref<GameObject> yolEndTemplate;
  Ref<GameObject> yolHalfTemplate;
  Ref<GameObject> RoadOrigi;
  // Replaced at start by one entry per slot; fall gaps stay empty.
  std::vector<Ref<GameObject>> yollar;

  void Start() override;
  float pitch() const { return yolUzunluk; }

 private:
  void Place(int slot, const Ref<GameObject>& original, float z);

  float yolUzunluk = 0;
};

}  // namespace td
