/*
 * Walks the list of kinds once at start and clones the matching template for each at the running
 * sum of the distances. The static lookups turn a kind into a template index, an offset and a
 * rotation. Enemy entries also draw from a second list with its own counter, so the lists must
 * keep the same track order.
 */
#include "level/ObstacleGenerator.h"

#include "hazards/RedAgent.h"

namespace td {

namespace {

struct Placement {
  float x, y;
  float rotationX, rotationY;  // degrees
};

constexpr std::array<Placement, ObstacleGenerator::kTemplates> kPlacements{{
    {0, 0, 0, 0},          // Enemy
    {-3.8f, 0.8f, 0, 0},   // Hammer1
    {3.5f, 0.1f, 0, 180},  // Hammer2
    {0, 0.2f, 0, 0},       // cogWheel
    {0, 0, 0, 0},          // CylinderWheel
    {-3.8f, 0.4f, 90, 0},  // knifeVert
    {3.6f, 0.4f, 0, 180},  // knifeHoriz
    {0, 0.4f, 0, 0},       // rotateKnife
    {0, 0, 0, 0},          // Ramp3blade
    {0, 0, 0, 0},          // Ramp3blade2
}};

// Kind 0 counts as unknown: the zeros the lookups then answer equal its own row, and anything out
// of range shares its template.
bool Known(int32_t engel) { return engel >= 1 && engel < ObstacleGenerator::kTemplates; }

}  // namespace

int ObstacleGenerator::ReturnEngel(int32_t engel) { return Known(engel) ? engel : 0; }
Vector2 ObstacleGenerator::ReturnEngelPosition(int32_t engel) {
  if (!Known(engel)) return {0, 0};
  return {kPlacements[static_cast<size_t>(engel)].x, kPlacements[static_cast<size_t>(engel)].y};
}
float ObstacleGenerator::ReturnEngelRotationx(int32_t engel) {
  return Known(engel) ? kPlacements[static_cast<size_t>(engel)].rotationX : 0;
}
float ObstacleGenerator::ReturnEngelRotationy(int32_t engel) {
  return Known(engel) ? kPlacements[static_cast<size_t>(engel)].rotationY : 0;
}

void ObstacleGenerator::Start() {
  EngelOrigi = world().Find("/RoadOrigi");
  EngelSayısı = static_cast<int32_t>(EventNoL.size());
  Engeller.assign(EventNoL.size(), Ref<GameObject>());
  for (int i = 0; i < EngelSayısı; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (at >= distanceBetweenObstacles.size()) return;  // a short list ends the run here
    const int32_t c = EventNoL[at];
    // Added before the template is tested, so an empty template still takes up its distance: 10,
    // 15, 20 give z = 10, 25, 45 even if the second is empty.
    lastdist += distanceBetweenObstacles[at];
    GameObject* original = EngelTemplates[static_cast<size_t>(ReturnEngel(c))].get();
    if (!original) continue;
    const Vector2 offset = ReturnEngelPosition(c);
    GameObject& clone = world().Instantiate(*original, {offset.x, offset.y, static_cast<float>(lastdist)},
                                            Quaternion::Euler(ReturnEngelRotationx(c), ReturnEngelRotationy(c), 0));
    Engeller[at] = clone;
    if (GameObject* parent = EngelOrigi.get()) clone.transform().SetParent(&parent->transform(), true);
    // An Enemy without an amount left keeps the one its template carries.
    if (c == Enemy && static_cast<size_t>(enemycount) < enemyamounts.size()) {
      if (auto* group = clone.GetComponent<RedAgent>()) group->EnemyAmount = enemyamounts[static_cast<size_t>(enemycount)];
      ++enemycount;
    }
  }
}

}  // namespace td
