/*
 * Moves the crowd origin each frame and switches between slowed and full speed. Contacts enter
 * through SlowedByContact or EnemyZoneEntered, which block steering; SpeedUp lifts the block once
 * time has reached the delay. The members' own agent speeds are set separately, from tables looked
 * up by the origin's child count.
 */
#include "crowd/Move.h"

#include "crowd/Crowd.h"
#include "engine/nav/NavMeshAgent.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
constexpr float kFullSpeed = 6.65f;
constexpr float kSpeedUpDelay = 0.35f;

constexpr crowd::SpeedTable kCatchSpeed{3.5f, 2.8f, 1.6f, 0.9f, 0.5f};
constexpr crowd::SpeedTable kSlowCatchSpeed{0.9f, 0.55f, 0.35f, 0.15f, 0.05f};
}  // namespace

void Move::Start() { PlayerOrigin = transform(); }

void Move::Update() {
  // Steer writes x first, and the position is read afterwards, so the forward step keeps the
  // sideways move. SpeedUp comes last, so a restored runSpeed counts from the next frame.
  Steer();
  Vector3 p = PlayerOrigin->position();
  p.z = p.z + runSpeed * world().time().deltaTime();
  PlayerOrigin->SetPosition(p);
  SpeedUp();
  // CatchIt sets isSpeedUped, so it does not run again while that flag stays set.
  if (isSpeedup && !isSpeedUped) CatchIt();
}

void Move::Steer() {
  const Input& input = Input::Of(world());
  if (input.touchCount() == 0 || isEnemyZone) return;
  touch = input.GetTouch(0);
  if (touch.phase != TouchPhase::Moved) return;
  const float dx = touch.deltaPosition.x;
  // With distance 3.15 and a half-width of 0.8 the origin may reach 2.35 either side.
  const float limit = distance - PlayerLastDistance;
  float x = PlayerOrigin->position().x;
  if (x > limit) {
    // Beyond the right limit only a drag back towards the centre moves the crowd.
    if (static_cast<double>(dx) < -0.01) SetOriginX(x + dx * speedModifier);
    x = PlayerOrigin->position().x;
    // A drag back from 3.3 to 3.25 is still past 3.18, so the origin snaps to the limit.
    if (x > distance + 0.03f) SetOriginX(limit);
  } else if (x < -limit) {
    if (static_cast<double>(dx) > 0.01) SetOriginX(x + dx * speedModifier);
    x = PlayerOrigin->position().x;
    if (x < -0.03f - distance) SetOriginX(-limit);
  } else {
    SetOriginX(x + dx * speedModifier);
  }
}

void Move::SetOriginX(float x) {
  Vector3 p = origin().position();
  p.x = x;
  origin().SetPosition(p);
}

void Move::SpeedUp() {
  time = time + world().time().deltaTime();
  if (time >= kSpeedUpDelay) {
    isEnemyZone = false;
    runSpeed = kFullSpeed;
    StoredSettings::WriteInt(keys::TowerPassed, 1);
    isSpeedup = true;
    if (!istimeup) {
      timx = 0;
      istimeup = true;
    }
  } else {
    isSpeedup = false;
    istimeup = false;
  }
}

void Move::CatchIt() {
  isCatching = true;
  SetMembersSpeed(OptimalCatchSpeed());
  isSpeedUped = true;
}

void Move::EnemyZoneEntered() {
  isEnemyZone = true;
  StoredSettings::WriteInt(keys::TowerPassed, 0);
}

void Move::SlowedByContact(float slowSpeed) {
  runSpeed = slowSpeed;
  EnemyZoneEntered();
  // Restarting the count makes the slowdown last: with time already at 0.35 or more, the next
  // SpeedUp would restore full speed and steering at once.
  time = 0;
}

// Clamps at once, without waiting for a drag, because a crowd that has widened can put a resting
// origin past its new limit.
void Move::CheckAgent() {
  const float x = origin().position().x;
  if (x > distance - PlayerLastDistance) {
    SetOriginX(distance - PlayerLastDistance);
  } else if (x < PlayerLastDistance - distance) {
    SetOriginX(PlayerLastDistance - distance);
  }
}

void Move::CatchIt2() { SetMembersSpeed(OptimalCatchSpeed()); }

void Move::CatchIt3() { SetMembersSpeed(OptimalCatchSpeedSlow()); }

float Move::OptimalCatchSpeed() const { return kCatchSpeed.For(origin().childCount()); }

float Move::OptimalCatchSpeedSlow() const { return kSlowCatchSpeed.For(origin().childCount()); }

// Before the run starts PlayerOrigin is not set yet (Start runs at the start), but obstacles
// and the leader may already call in: the component sits on the crowd origin itself.
Transform& Move::origin() const { return PlayerOrigin ? *PlayerOrigin : transform(); }

void Move::SetMembersSpeed(float speed) {
  crowd::ForEachMember(origin(), [speed](GameObject& member) {
    if (auto* agent = member.GetComponent<NavMeshAgent>()) agent->speed = speed;
  });
}

}  // namespace td
