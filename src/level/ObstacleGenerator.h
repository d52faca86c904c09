#pragma once
// Places a run of obstacles and enemy groups of the first ten kinds at explicit distances
// along z under "/RoadOrigi", from its own lists rather than the level table. It knows no
// towers; its Hammer2 stands 0.1 higher than the track generator's.

#include <array>
#include <vector>

#include "engine/scene/World.h"

namespace td {

class ObstacleGenerator : public Behaviour<ObstacleGenerator> {
 public:
  TD_COMPONENT(ObstacleGenerator)

  enum Engel : int32_t {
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
  };
  static constexpr int kTemplates = 10;

  std::vector<Engel> EventNoL;                             // what to place, in track order
  std::vector<int32_t> enemyamounts;                       // one per Enemy entry
  std::array<Ref<GameObject>, kTemplates> EngelTemplates;  // index = kind; 0 carries a RedAgent
  std::vector<int32_t> distanceBetweenObstacles;           // from the previous one (first from z = 0)

  void Start() override;
  static int ReturnEngel(int32_t engel);
  static Vector2 ReturnEngelPosition(int32_t engel);
  static float ReturnEngelRotationx(int32_t engel);
  static float ReturnEngelRotationy(int32_t engel);
  const std::vector<Ref<GameObject>>& obstacles() const { return Engeller; }
  int32_t count() const { return EngelSayısı; }

 private:
  int32_t EngelSayısı = 3;
  std::vector<Ref<GameObject>> Engeller;
  Ref<GameObject> EngelOrigi;
  int32_t lastdist = 0;
  int32_t enemycount = 0;
};

}  // namespace td
