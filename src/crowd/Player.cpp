#include "crowd/Player.h"

#include <algorithm>
#include <string>
#include <vector>

#include "crowd/Agent.h"
#include "crowd/CheckZone.h"
#include "crowd/Crowd.h"
#include "crowd/GateArithmetic.h"
#include "crowd/GateListener.h"
#include "crowd/Move.h"
#include "menu/VibrateIt.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "runend/GameOver.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
constexpr int kGateVibrationMs = 28;
constexpr crowd::SpeedTable kFallCatchSpeed{3.0f, 2.3f, 1.5f, 1.1f, 0.7f};

}  // namespace

int Player::troopCount() const { return crowd::TroopCount(*PlayerOrigin); }

void Player::SetLabel(int count) {
  if (TotalAgentText) TotalAgentText->text = std::to_string(count);
}

void Player::Awake() {
  const int n = StoredSettings::ReadInt(keys::TroopLevel);
  for (int i = 0; i < n; ++i) PlaceMember(static_cast<float>(i) * 0.15f * 0.01f, false);
  SetLabel(troopCount());
  world().time().SetTimeScale(1);
}

// The offsets only keep new members from starting on exactly the same spot.
void Player::PlaceMember(float d, bool withWaiter) {
  if (!PlayerTemplate || !PlayerOrigin) return;
  const Vector3 leader = transform().position();
  CloneMember({leader.x + d, leader.y, leader.z + d}, withWaiter);
}

// The clone is handed the leader and the crowd's Move, which its Agent would otherwise look
// up by name in the whole scene, once per member.
void Player::CloneMember(Vector3 at, bool withWaiter) {
  GameObject& clone = world().Instantiate(*PlayerTemplate, at, Quaternion::identity());
  clone.transform().SetParent(PlayerOrigin.get(), true);
  if (auto* member = clone.GetComponent<Agent>()) {
    member->player = transform();
    member->Move = PlayerOrigin->gameObject().GetComponent<Move>();
  }
  if (withWaiter) StartRoutine(waiter(clone.GetComponent<NavMeshAgent>()));
}

// Members made by a gate stand on free spots of the road around the crowd, nearest the leader
// first and rather behind it than ahead: cloned on the leader's spot, thousands of them would
// stand on one point and take many frames to part. Without navigation (or without room) a
// member falls back to the small offset from the leader, k x 0.05 x 0.01.
void Player::PlaceGateMembers(int count) {
  if (!PlayerTemplate || !PlayerOrigin || count <= 0) return;
  const Vector3 leader = transform().position();
  std::vector<Vector3> spots;
  const auto* memberAgent = PlayerTemplate->GetComponent<NavMeshAgent>();
  if (auto* nav = world().Service<Navigation>(); nav && memberAgent)
    nav->FreeSpots(leader, memberAgent->radius, Vector3::forward(), count, spots);
  for (int k = 0; k < count; ++k) {
    const float d = static_cast<float>(k) * 0.05f * 0.01f;
    CloneMember(static_cast<size_t>(k) < spots.size() ? spots[static_cast<size_t>(k)] : Vector3{leader.x + d, leader.y, leader.z + d}, true);
  }
}

void Player::AddNewCharacter() {
  const int t = StoredSettings::ReadInt(keys::TroopLevel);
  PlaceMember(static_cast<float>(t) * 0.45f * 0.01f, false);
  RefreshLabelNextFrame();
}

void Player::OnTriggerEnter(Collider& other) {
  lastDistance = 0;
  GameObject& gate = other.gameObject();
  if (gate.CompareTag("CheckZone")) {
    OrigiCount = static_cast<float>(troopCount());
    const CheckZone* zone = gate.GetComponent<CheckZone>();
    const int e = zone ? zone->Event : 0;
    const int v = zone ? zone->Value : 0;
    if (e >= gate::kAdd && e <= gate::kSubtract) {
      // Of the two gates of a pair, which stand side by side, at most one acts.
      if (!isCheckZone) {
        ApplyOperation(e, v);
        if (auto* listener = world().Service<GateListener>()) listener->GateActed(gate, e, v);
      }
      isCheckZone = true;
    } else if (e == gate::kFallStart) {
      StartRoutine(FallWait());
    } else if (e == gate::kFallEnd) {
      StartRoutine(FallExit());
    }
    OrigiCount = static_cast<float>(troopCount());
    VibrateIt::Instance(world()).Vibrate(kGateVibrationMs);
  }
  StartRoutine(CountRefresh());
}

void Player::ApplyOperation(int event, int value) {
  const gate::Outcome o = gate::Apply(event, value, troopCount());
  if (event == gate::kMultiply) multiply = o.figure;
  if (event == gate::kDivide) divide = o.figure;
  PlaceGateMembers(o.added);
  RemoveOldest(o.removed);
}

// Removal goes by child position, oldest first. Children destroyed earlier in this loop are
// still in place until the end of the frame, so the positions do not shift under the loop.
void Player::RemoveOldest(int count) {
  const int end = std::min(crowd::kNonMembers + count, PlayerOrigin->childCount());
  for (int p = crowd::kNonMembers; p < end; ++p) world().Destroy(PlayerOrigin->GetChild(p).gameObject());
}

void Player::RefreshCount() {
  SetLabel(crowd::CountWithoutTheLost(*PlayerOrigin));
  OrigiCount = static_cast<float>(troopCount());
  RefreshLabelNextFrame();
  GameOver::Instance(world()).GameOvers();
}

void Player::RefreshLabelNextFrame() {
  if (labelCatchUpPending_) return;
  labelCatchUpPending_ = true;
  StartRoutine(LabelCatchUp());
}

// Past the end of the frame the call came in, whenever in the frame that was: only there do
// the members destroyed in it leave the crowd.
Routine Player::LabelCatchUp() {
  co_await EndOfFrame();
  co_await NextFrame();
  labelCatchUpPending_ = false;
  SetLabel(troopCount());
}

void Player::PoleRefresh() {
  lastDistance = 0.8f;
  DetectRightPole();
}

void Player::DetectRightPole() {
  crowd::MeasureHalfWidth(*PlayerOrigin, transform().position().x, betweenCenter, lastDistance);
  if (!move) return;
  move->PlayerLastDistance = lastDistance;
  move->CheckAgent();
}

float Player::OptimalCatchSpeed() const { return kFallCatchSpeed.For(PlayerOrigin->childCount()); }

Routine Player::waiter(Ref<NavMeshAgent> agent) {
  co_await WaitSeconds(0.8f);
  if (agent && !(moves && moves->isCatching)) agent->speed = 0.3f;
}

Routine Player::CountRefresh() {
  co_await WaitSeconds(0.1f);
  SetLabel(troopCount());
  OrigiCount = static_cast<float>(troopCount());
  co_await WaitSeconds(0.1f);
  lastDistance = 0.8f;
  DetectRightPole();
  isCheckZone = false;
}

Routine Player::FallWait() {
  crowd::ForEachMember(*PlayerOrigin, [](GameObject& member) {
    if (auto* agent = member.GetComponent<Agent>()) agent->isfall = true;
    if (auto* nav = member.GetComponent<NavMeshAgent>()) nav->SetEnabled(false);
  });
  co_await WaitSeconds(0.1f);
  crowd::ForEachMember(*PlayerOrigin, [](GameObject& member) {
    if (auto* body = member.GetComponent<Rigidbody>()) body->drag = 0.001f;
  });
}

Routine Player::FallExit() {
  const float catchSpeed = OptimalCatchSpeed();
  crowd::ForEachMember(*PlayerOrigin, [catchSpeed](GameObject& member) {
    auto* nav = member.GetComponent<NavMeshAgent>();
    auto* agent = member.GetComponent<Agent>();
    // A member still in a ramp's throw (its Agent off) is handed back by the throw when its
    // flight ends: set down now, above the ramp, it would stand where the throw cannot find
    // it again.
    const bool thrown = agent && !agent->enabled();
    if (nav && !thrown) nav->SetEnabled(true);
    if (agent) agent->isfall = false;
    if (auto* body = member.GetComponent<Rigidbody>()) body->drag = 100;
    if (nav) nav->speed = catchSpeed;
  });
  co_await WaitSeconds(1.2f);
  crowd::ForEachMember(*PlayerOrigin, [](GameObject& member) {
    if (auto* nav = member.GetComponent<NavMeshAgent>()) nav->speed = 0.3f;
  });
  lastDistance = 0.8f;
  DetectRightPole();
}

}  // namespace td
