#pragma once
// What the two fight zones share: a troop member entering puts the crowd into the enemy state
// and starts one more routine that pulls the crowd origin towards the centre line at
// `Self::kPullSpeed` units per second, until the crowd has gone 0.35 s without an enemy or tower
// contact ("TowerPassed" back to 1). Routines of several entries add up.
// (A constant of the zone's own class, not a template argument: the browser build's compiler
// takes no float template arguments.)

#include "crowd/Move.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "state/StoredSettings.h"

namespace td {

template <class Self, bool WritesEnemyZone>
class FightZone : public Behaviour<Self> {
 public:
  Ref<GameObject> PlayerOrigin;
  Ref<Move> move;

  void Awake() override {
    if constexpr (WritesEnemyZone) StoredSettings::WriteInt(keys::IsEnemyZone, 0);
    PlayerOrigin = this->world().Find("/PlayerOrigin");
    if (PlayerOrigin) move = PlayerOrigin->template GetComponent<Move>();
  }

  void OnTriggerEnter(Collider& other) override {
    if (!other.gameObject().CompareTag("Agent")) return;
    if constexpr (WritesEnemyZone) StoredSettings::WriteInt(keys::IsEnemyZone, 1);
    if (move) {
      move->EnemyZoneEntered();
      move->time = 0;
    }
    this->StartRoutine(CenterIt());
  }

  Routine CenterIt() {
    if (StoredSettings::ReadInt(keys::TowerPassed) != 0 || !PlayerOrigin) co_return;
    Transform& origin = PlayerOrigin->transform();
    const Vector3 p = origin.position();
    const float step = Self::kPullSpeed * this->world().time().deltaTime();
    if (p.x < -0.05f) origin.SetPosition({p.x + step, p.y, p.z});
    if (p.x > 0.05f) origin.SetPosition({p.x - step, p.y, p.z});
    co_await EndOfFrame();
    // A fresh copy each frame: its first step runs at once.
    this->StartRoutine(CenterIt());
  }
};

}  // namespace td
