/*
 * Lays out gate pairs in one pass at Start. Each turn of the loop clones the template at the
 * running distance, files the clone under its pair number and writes an event code and a value
 * into the gate on each of the first two children. A list that is too short ends the run, whereas
 * a clone with fewer than two children is kept but left as cloned.
 */
#include "level/CheckZoneGenerator.h"

#include "crowd/CheckZone.h"
#include "level/LevelGenerator1.h"

namespace td {

int32_t CheckZoneGenerator::ReturnEvent(int32_t islem) { return LevelGenerator1::ReturnEvent(islem); }

void CheckZoneGenerator::Start() {
  ZoneOrigi = world().Find("/RoadOrigi");
  CheckZones.assign(static_cast<size_t>(zoneSayisi > 0 ? zoneSayisi + 1 : 1), Ref<GameObject>());
  GameObject* original = CheckZoneTemplate.get();
  // The count is read again on every pass, as designers may have expected it to be.
  for (int n = 1; n <= zoneSayisi; ++n) {
    const size_t k = static_cast<size_t>(n - 1);
    // Shorter lists than the count end the run of pairs there.
    if (!original || k >= distanceBetweenZones.size() || k >= EventNoL.size() || k >= ValueNoL.size() ||
        k >= EventNoR.size() || k >= ValueNoR.size())
      return;
    // The gaps add up: distances 20, 30 and 25 put the pairs at z = 20, 50 and 75.
    lastdist += distanceBetweenZones[k];
    GameObject& pair = world().Instantiate(*original, {0, 0.96f, static_cast<float>(lastdist)}, Quaternion::identity());
    if (static_cast<size_t>(n) >= CheckZones.size()) CheckZones.resize(static_cast<size_t>(n) + 1);
    CheckZones[static_cast<size_t>(n)] = pair;
    if (GameObject* parent = ZoneOrigi.get()) pair.transform().SetParent(&parent->transform(), true);
    if (pair.transform().childCount() < 2) continue;
    if (auto* left = pair.transform().GetChild(0).gameObject().GetComponent<CheckZone>()) {
      left->Event = ReturnEvent(EventNoL[k]);
      left->Value = ValueNoL[k];
    }
    if (auto* right = pair.transform().GetChild(1).gameObject().GetComponent<CheckZone>()) {
      right->Event = ReturnEvent(EventNoR[k]);
      right->Value = ValueNoR[k];
    }
  }
}

}  // namespace td
