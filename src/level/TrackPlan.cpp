/*
 * Turns one record into slot kinds and the slots that take gates and obstacles, without touching a
 * scene.
 */
#include "level/TrackPlan.h"

namespace td {

bool IsTowerLike(int32_t engel) { return engel == Data::Tower || engel == Data::Robo || engel == Data::Pengu; }

TrackPlan PlanTrack(const Data::Levels& r) {
  TrackPlan plan;
  const size_t gatesAsked = r.EventNoL.size();
  const size_t obstaclesAsked = r.EngelNo.size();
  for (int i = 0; i < r.yolSayisi; ++i) {
    using Slot = TrackPlan::Slot;
    Slot slot = Slot::Plain;
    if (i == 0)
      slot = Slot::Start;
    else if (i == r.yolSayisi - 1)
      slot = Slot::End;
    else if (r.isFallPart && i == r.fallpart)
      slot = Slot::Half;
    else if (r.isFallPart && i == r.fallpart + 1)
      slot = Slot::Empty;
    else if (r.isFallPart2 && i == r.fallpart2)
      slot = Slot::Half;
    else if (r.isFallPart2 && i == r.fallpart2 + 1)
      slot = Slot::Empty;
    // Recorded before the filter below, so slots keeps one entry per index.
    plan.slots.push_back(slot);
    if (slot != Slot::Plain) continue;
    // Even plain slots take gates, odd ones from 3 take obstacles: ten slots without falls give
    // gates at 2, 4, 6, 8 and obstacles at 3, 5, 7.
    if (i % 2 == 0 && plan.gateSlots.size() < gatesAsked) {
      plan.gateSlots.push_back(i);
    } else if (i % 2 == 1 && i >= 3 && plan.obstacleSlots.size() < obstaclesAsked) {
      // The count placed so far is the index of the next entry; the size test above keeps it in
      // range.
      const int32_t c = r.EngelNo[plan.obstacleSlots.size()];
      plan.obstacleSlots.push_back(i);
      if (IsTowerLike(c))
        ++plan.towersPlaced;
      else if (c == Data::Enemy)
        ++plan.enemiesPlaced;
    }
  }
  return plan;
}

}  // namespace td
