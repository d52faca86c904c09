/*
 * Trades crowd members for tower height. Start fixes the power and the sinking step per member;
 * each contact with an "Agent" then takes one power, refreshes the label, lowers the tower by that
 * step, hides it once it is deep enough, slows the crowd and consumes the member. The step is not
 * worked out again, so Power only feeds the label afterwards.
 */
#include "hazards/Tower.h"

#include <string>

#include "crowd/MemberLoss.h"
#include "crowd/Move.h"
#include "crowd/Player.h"
#include "hazards/Towerpower.h"
#include "engine/physics/Collider.h"

namespace td {

namespace {
constexpr float kTowerCrawlSpeed = 1.2f;
constexpr int kConsumeVibrationMs = 10;
}  // namespace

void Tower::Start() {
  if (GameObject* leader = world().FindByName("Player")) player = leader->transform();
  if (GameObject* origin = world().FindByName("PlayerOrigin")) Move = origin->GetComponent<td::Move>();
  if (towerpower) Power = towerpower->Power;
  const float length = isRobot ? LengthRobot : (isPengu ? LengthPengu : Length);
  // Power must have its final value by now, hence the read from towerpower above. With Length 9.3
  // and Power 50 the step is 9.3 / 50 * 0.33, about 0.061, so 50 members sink the tower by about
  // 3.07.
  DecreasePerAgent = (length / static_cast<float>(Power)) * 0.33f;
  ShowPower();
}

void Tower::ShowPower() {
  if (count) count->text = std::to_string(Power);
}

void Tower::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Agent")) return;
  GameObject& member = other.gameObject();
  Power = Power - 1;
  ShowPower();
  Vector3 p = transform().position();
  p.y = p.y - DecreasePerAgent;
  transform().SetPosition(p);
  HideIfSunk(p.y);
  // These run on the contact that makes the tower vanish too.
  if (Move) Move->SlowedByContact(kTowerCrawlSpeed);
  Player* leader = player ? player->gameObject().GetComponent<Player>() : nullptr;
  crowd::LoseMember(member, crowd::CrowdOf(leader), crowd::Loss::Trade, kConsumeVibrationMs);
}

// It vanishes by depth, not by power: a tower at 0 power still takes members until it is down.
void Tower::HideIfSunk(float h) {
  const bool plainDown = h < -3.63f && !isRobot;
  const bool robotDown = isRobot && h < -0.82f;
  const bool penguinDown = isPengu && h < -1.16f;
  if (!plainDown && !robotDown && !penguinDown) return;
  if (count) count->gameObject().SetActive(false);
  gameObject().SetActive(false);
  if (!plainDown && electric) electric->SetActive(false);
}

}  // namespace td
