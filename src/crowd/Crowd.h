#pragma once
// Helpers over the crowd origin's children: positions 0 and 1 hold the count label and the
// leader, the troop members follow from position 2, oldest first. Members destroyed this frame
// are still children until its end, so they are still counted and visited here.

#include "engine/scene/Transform.h"
#include "engine/scene/GameObject.h"

namespace td::crowd {

inline constexpr int kNonMembers = 2;

inline int TroopCount(const Transform& origin) { return origin.childCount() - kNonMembers; }

// The count a label shows in the frame one member is lost: the lost member is still a child
// until the frame ends (the child count - 3).
inline int CountWithoutTheLost(const Transform& origin) { return TroopCount(origin) - 1; }

template <class F>
void ForEachMember(const Transform& origin, F&& visit) {
  const int count = origin.childCount();
  for (int p = kNonMembers; p < count; ++p) visit(origin.GetChild(p).gameObject());
}

// The crowd half-width measured from `fromX`: for each member, `betweenCenter` := its lateral
// distance, and `lastDistance` grows to the largest one (it is never lowered here).
inline void MeasureHalfWidth(const Transform& origin, float fromX, float& betweenCenter, float& lastDistance) {
  ForEachMember(origin, [&](GameObject& member) {
    const float d = member.transform().position().x - fromX;
    betweenCenter = d < 0 ? -d : d;
    if (betweenCenter > lastDistance) lastDistance = betweenCenter;
  });
}

// The catch-up speed tables are indexed by the crowd origin's child count (troop count + 2).
struct SpeedTable {
  float upTo30, upTo50, upTo100, upTo150, above150;
  float For(int childCount) const {
    if (childCount <= 30) return upTo30;
    if (childCount <= 50) return upTo50;
    if (childCount <= 100) return upTo100;
    if (childCount <= 150) return upTo150;
    return above150;
  }
};

}  // namespace td::crowd
