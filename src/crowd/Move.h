#pragma once
// The crowd origin's motion: steering by the finger, forward motion along z, and the speed
// states around fights (slowed while enemies or a tower are touched, full speed again 0.35 s
// after the last contact) with the members' catch-up speeds.

#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace td {

class Move : public Behaviour<Move> {
 public:
  TD_COMPONENT(Move)

  Ref<Transform> PlayerOrigin;
  float runSpeed = 6.65f;        // units per second along z
  float speedModifier = 0.01f;   // sideways units per pixel of finger movement
  float distance = 3.15f;        // road half-width: the largest |x| a member may reach
  float PlayerLastDistance = 0;  // crowd half-width, handed in by the leader
  float time = 0;                // seconds since the last enemy or tower contact
  bool isEnemyZone = false;      // steering off
  bool isSpeedup = false;
  bool istimeup = false;
  float timx = 0;
  bool isCatching = false;
  bool isSpeedUped = false;
  Touch touch{};

  void Start() override;
  void Update() override;

  void SpeedUp();
  void CatchIt();
  void EnemyZoneEntered();
  // A contact that slows the crowd (an enemy member, a tower): runSpeed, the enemy state, and
  // the 0.35 s count towards full speed started again.
  void SlowedByContact(float slowSpeed);
  void CheckAgent();
  void CatchIt2();
  void CatchIt3();
  float OptimalCatchSpeed() const;
  float OptimalCatchSpeedSlow() const;

 private:
  void Steer();
  void SetOriginX(float x);
  void SetMembersSpeed(float speed);
  Transform& origin() const;
};

}  // namespace td
