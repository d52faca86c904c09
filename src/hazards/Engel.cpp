#include "hazards/Engel.h"

#include <string>

#include "crowd/Crowd.h"
#include "crowd/Move.h"
#include "crowd/Player.h"
#include "menu/VibrateIt.h"
#include "engine/physics/Collider.h"
#include "runend/GameOver.h"

namespace td {

namespace {
constexpr int kCatchVibrationMs = 10;
constexpr float kMeasure = 125.5f;  // about degrees per quaternion component for small turns
constexpr Vector3 kUp{0, 1, 0};
constexpr Vector3 kForward{0, 0, 1};
}  // namespace

void Engel::Start() {
  if (GameObject* count = world().Find("/PlayerOrigin/count")) TotalAgentText = count->GetComponent<TextMesh>();
  AgentOrigin = world().Find("/PlayerOrigin");
  if (GameObject* leader = world().Find("/PlayerOrigin/Player")) Player = leader->GetComponent<td::Player>();
}

void Engel::Update() {
  const float dt = world().time().deltaTime();
  switch (ObstacleType) {
    case kSpin: Spin(static_cast<float>(RotateSpeedcog), dt); break;
    case kSpinFast: Spin(static_cast<float>(RotateSpeedCyl), dt); break;
    case kSwingDown: SwingDownFirst(dt); break;
    case kSwingUp: SwingUpFirst(dt); break;
    case kSpinBack: transform().Rotate(kUp, -dt * static_cast<float>(RotateKnife)); break;
    case kSwingNegative: SwingNegativeFirst(dt); break;
    case kSwingPositive: SwingPositiveFirst(dt); break;
    case kSpinRamp:
    case kSpinRamp2: Spin(static_cast<float>(RotateSpeedCyl - 40), dt); break;
    default: break;
  }
}

void Engel::Spin(float degreesPerSecond, float dt) { transform().Rotate(kUp, dt * degreesPerSecond); }

void Engel::SwingDownFirst(float dt) {
  rotation = kMeasure * transform().rotation().z;
  rotit = dt * static_cast<float>(HammerSpeed);
  if (rotation >= -90 && !isDown) {
    transform().Rotate(kForward, -rotit);
    if (-92 < rotation && rotation < -86) isDown = true;
  } else if (rotation <= 0) {
    transform().Rotate(kForward, rotit);
    if (-2 < rotation && rotation < 2) isDown = false;
  }
}

void Engel::SwingUpFirst(float dt) {
  rotation = kMeasure * transform().rotation().z;
  rotit = dt * static_cast<float>(HammerSpeed);
  if (rotation > -2 && !isDown) {
    transform().Rotate(kForward, rotit);
    if (rotation >= 88) isDown = true;
  } else {
    BackSwing(kForward);
  }
}

void Engel::SwingNegativeFirst(float dt) {
  rotation = kMeasure * transform().rotation().y;
  rotit = dt * static_cast<float>(HorizontalKnife);
  if (isDown) {
    transform().Rotate(kUp, rotit);
    if (rotation >= -85) isDown = false;
  } else {
    transform().Rotate(kUp, -rotit);
    if (rotation < -125) isDown = true;
  }
}

void Engel::SwingPositiveFirst(float dt) {
  rotation = kMeasure * transform().rotation().y;
  rotit = dt * static_cast<float>(VerticalKnife);
  if (rotation > -2 && !isDown) {
    transform().Rotate(kUp, rotit);
    if (rotation >= 65) isDown = true;
  } else {
    BackSwing(kUp);
  }
}

// The back swing of the upward-first kinds ends at a measure of 2 or less. Turning on in that
// same frame can carry the measure below -2, where the forward swing never starts again and the
// obstacle would spin on for ever (one swing in twenty at 60 frames a second); so the frame that
// ends the back swing does not turn.
void Engel::BackSwing(Vector3 axis) {
  if (rotation <= 2) {
    isDown = false;
    return;
  }
  transform().Rotate(axis, -rotit);
}

void Engel::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Agent")) return;
  world().Destroy(other.gameObject());
  // In this order, so the guards are set before the next contact is handled.
  StartRoutine(waiter());
  if (!ispole) StartRoutine(DetectIt());
  if (!iscatching) StartRoutine(Catch());
  VibrateIt::Instance(world()).Vibrate(kCatchVibrationMs);
}

Routine Engel::waiter() {
  co_await WaitSeconds(0.2f);
  if (TotalAgentText && AgentOrigin) TotalAgentText->text = std::to_string(crowd::TroopCount(AgentOrigin->transform()));
  GameOver::Instance(world()).GameOvers();
}

Routine Engel::DetectIt() {
  ispole = true;
  co_await WaitSeconds(0.25f);
  if (Player) Player->PoleRefresh();
  ispole = false;
}

Routine Engel::Catch() {
  iscatching = true;
  co_await WaitSeconds(1.0f);
  Move* move = AgentOrigin ? AgentOrigin->GetComponent<Move>() : nullptr;
  if (move) move->CatchIt2();
  co_await WaitSeconds(1.0f);
  move = AgentOrigin ? AgentOrigin->GetComponent<Move>() : nullptr;
  if (move) move->CatchIt3();
  iscatching = false;
}

}  // namespace td
