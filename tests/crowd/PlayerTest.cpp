// The crowd's size: starting troops, the gates' arithmetic through real contacts of the leader,
// the gate lock, falls, the count label and the half-width.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "crowd/Agent.h"
#include "crowd/CheckZone.h"
#include "engine/nav/NavMeshAgent.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

class PlayerRun : public ::testing::Test, public CrowdLevel {};

// The leader starts at z = 0 and runs at 6.65 units per second.
constexpr float kGateZ = 8;
// About 1.2 seconds, valid only while the crowd runs at full speed from the start.
constexpr float kSecondsToGate = kGateZ / 6.65f;

// Every case runs a fresh level into one gate, so the arithmetic is checked together with the
// contact, the label, the lock and the order in which members leave.
TEST(Player, GateArithmeticThroughTheLeadersContact) {
  struct Case {
    const char* name;
    int troops, event, value, expected;
  };
  // A division works out troops / value x (value - 1) as the number to go: /3 on 10 gives 6.67, so
  // six leave and four stay. A divisor above the crowd size does not follow the plain quotient: /5
  // on 3 keeps all three, /20 and /1000 on 10 keep four. Subtraction leaves at least one member,
  // so -10 and -15 both end at 1.
  const Case cases[] = {
      {"+5 on 10", 10, 1, 5, 15},
      {"x3 on 10", 10, 2, 3, 30},
      {"x1 on 10", 10, 2, 1, 10},
      {"/3 on 10", 10, 3, 3, 4},
      {"/2 on 10", 10, 3, 2, 5},
      {"/10 on 10", 10, 3, 10, 1},
      {"/1 on 10", 10, 3, 1, 10},
      {"/5 on 3", 3, 3, 5, 3},
      {"/20 on 10", 10, 3, 20, 4},
      {"-4 on 10", 10, 4, 4, 6},
      {"-10 on 10", 10, 4, 10, 1},
      {"-15 on 10", 10, 4, 15, 1},
      {"+0 on 10", 10, 1, 0, 10},
      {"-0 on 10", 10, 4, 0, 10},
      {"/0 on 10", 10, 3, 0, 10},
      {"/-2 on 10", 10, 3, -2, 10},
      {"/20 on 30", 30, 3, 20, 2},
      {"x0 on 10", 10, 2, 0, 10},
      {"+-3 on 10", 10, 1, -3, 10},
      {"x-3 on 10", 10, 2, -3, 10},
      {"-(-3) on 10", 10, 4, -3, 10},
      // 10 x (-2147483647) wraps round to +10 in 32 bits: still a gate below 1.
      {"x-2147483646 on 10", 10, 2, -2147483646, 10},
      {"/1000 on 10", 10, 3, 1000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrowdLevel f;
    f.Build(c.troops);
    f.GateAt(kGateZ, c.event, c.value);
    f.KeepCrowdLeft();
    // The Refs are taken before the gate acts, so that afterwards each one tells whether that very
    // member is still alive.
    std::vector<Ref<GameObject>> before;
    for (int i = 0; i < f.troops(); ++i) before.push_back(f.member(i));
    // The extra half second covers the delay of the count label and the time the gate lock stays
    // closed.
    f.Seconds(kSecondsToGate + 0.5f);
    EXPECT_EQ(f.troops(), c.expected);
    EXPECT_EQ(f.label(), std::to_string(c.expected));
    EXPECT_TRUE(f.player->isCheckZone == false) << "the lock opens again";
    if (c.event == 3 || c.event == 4) {
      // Removal goes oldest first: the survivors are the newest members.
      int survivors = 0;
      for (size_t i = 0; i < before.size(); ++i) {
        const bool alive = static_cast<bool>(before[i]);
        if (alive) ++survivors;
        // With /3 on 10 four are expected, so members 0 to 5 must be gone and 6 to 9 alive.
        EXPECT_EQ(alive, i >= before.size() - static_cast<size_t>(c.expected)) << "member " << i;
      }
      EXPECT_EQ(survivors, c.expected);
    }
  }
}

TEST(Player, OnlyTheFirstOfTwoGatesTouchedWithinTheLockActsButBothVibrate) {
  struct Case {
    float secondsApart;
    int expected;
  };
  // Both gates add 5 to a crowd of 10. At 0.1 s apart the second meets the closed lock and the
  // count stops at 15; at 0.25 s the lock is open again and it reaches 20.
  for (const Case c : {Case{0.1f, 15}, Case{0.25f, 20}}) {
    SCOPED_TRACE(c.secondsApart);
    CrowdLevel f;
    f.Build(10);
    f.GateAt(kGateZ, 1, 5);
    // The time between the gates is turned into a distance at full speed: 0.1 s becomes 0.665
    // units.
    f.GateAt(kGateZ + c.secondsApart * 6.65f, 1, 5);
    f.KeepCrowdLeft();
    f.Seconds(kSecondsToGate + 1.0f);
    EXPECT_EQ(f.troops(), c.expected);
    int gateVibrations = 0;
    // Only the gates' own vibration of 28 is counted, so that no other kind can make up the
    // number.
    for (int ms : f.device.vibrations()) gateVibrations += ms == 28;
    EXPECT_EQ(gateVibrations, 2);
  }
}

TEST_F(PlayerRun, FallStartWhileLockedStillDropsTheCrowd) {
  Build(10);
  GateAt(kGateZ, 1, 5);
  // The fall marker comes 0.3 units, about 0.045 s, after the gate, well inside the lock. A count
  // of 15 proves that the gate acted and closed the lock before the marker was reached.
  GateAt(kGateZ + 0.3f, 5, 0);
  KeepCrowdLeft();
  Seconds(kSecondsToGate + 0.12f);
  ASSERT_EQ(troops(), 15);
  for (int i = 0; i < troops(); ++i) {
    EXPECT_TRUE(member(i).GetComponent<Agent>()->isfall);
    // A falling member's agent has to be off, since an enabled agent would go on steering it over
    // the walkable ground.
    EXPECT_FALSE(member(i).GetComponent<NavMeshAgent>()->enabled());
  }
}

TEST_F(PlayerRun, StartingTroopsStandOffsetFromTheLeaderAndAnUpgradeAddsOneTheLabelShowsAFrameLater) {
  Build(3);
  ASSERT_EQ(troops(), 3);
  const float leaderX = player->transform().position().x;
  // Each starting member stands 0.0015 further to the side than the one before, so no two share
  // the same x.
  const float offsets[] = {0, 0.0015f, 0.003f};
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(member(i).transform().position().x - leaderX, offsets[i]);
  EXPECT_EQ(label(), "3");
  EXPECT_EQ(world.time().timeScale(), 1);

  StoredSettings::WriteInt(keys::TroopLevel, 4);
  player->AddNewCharacter();
  ASSERT_EQ(troops(), 4);
  // The upgrade's offset uses the new count: 4 x 0.45 x 0.01 = 0.018.
  EXPECT_FLOAT_EQ(member(3).transform().position().x - leaderX, 4 * 0.45f * 0.01f);
  EXPECT_EQ(label(), "3");
  Frames(2);  // the call came between frames: the next one is the frame it came in
  EXPECT_EQ(label(), "4") << "without waiting for the leader's next contact";
}

// Two members lost in one frame (two enemy trades, a tower taking two): each count still holds
// the other one, until the frame ends.
class TwoLosses : public Behaviour<TwoLosses> {
 public:
  TD_COMPONENT(TwoLosses)
  bool armed = false;
  void Update() override {
    if (!armed) return;
    // Disarmed before acting, so the losses happen in one single frame.
    armed = false;
    Transform& origin = world().Find("/PlayerOrigin")->transform();
    Player* player = world().Find("/PlayerOrigin/Player")->GetComponent<Player>();
    for (int i = 0; i < 2; ++i) {
      // A destroyed member stays among the children until the frame ends, so the indices 2 and 3
      // reach two different members, and each RefreshCount leaves out only one of them.
      world().Destroy(origin.GetChild(2 + i).gameObject());
      player->RefreshCount();
    }
  }
};

TEST_F(PlayerRun, AfterTwoLossesInOneFrameTheLabelIsRightInTheNextFrame) {
  Build(5, [](World& w) { w.Create("losses").AddComponent<TwoLosses>(); });
  Frames(1);
  world.FindComponent<TwoLosses>()->armed = true;
  Frames(1);
  EXPECT_EQ(label(), "4") << "each loss counted the other one still there";
  Frames(1);
  EXPECT_EQ(troops(), 3);
  EXPECT_EQ(label(), "3");
}

// The gate multiplies 100 by 10, so 900 members appear at once, at the indices from 100 up. They
// must know the leader and Move from the start, because they follow the one and report to the
// other.
TEST_F(PlayerRun, AGateThatAddsAThousandPlacesThemApartAndBehindTheLeaderHandingThemTheCrowd) {
  Build(100);
  GateAt(60, 2, 10);
  KeepCrowdLeft();
  Seconds(60 / 6.65f + 0.1f);
  ASSERT_EQ(troops(), 1000);
  const Vector3 leader = player->transform().position();
  int behind = 0;
  for (int i = 100; i < 1000; ++i) {
    behind += member(i).transform().position().z < leader.z;
    ASSERT_EQ(member(i).GetComponent<Agent>()->player.get(), &player->transform());
    ASSERT_EQ(member(i).GetComponent<Agent>()->Move.get(), move);
  }
  // Most of the 900 have to be behind the leader, but some may stand level with it or ahead.
  EXPECT_GT(behind, 800);
  Seconds(1);
  std::vector<Vector3> at;
  for (int i = 0; i < troops(); ++i) at.push_back(member(i).transform().position());
  // Sorting by z lets the inner loop stop as soon as the gap in z alone reaches two radii. No
  // later member can be closer, which spares most of the roughly 500,000 pairs.
  std::sort(at.begin(), at.end(), [](Vector3 a, Vector3 b) { return a.z < b.z; });
  const float twoRadii = 2 * member(0).GetComponent<NavMeshAgent>()->radius;
  float closest = 1e9f;
  for (size_t i = 0; i < at.size(); ++i)
    for (size_t j = i + 1; j < at.size() && at[j].z - at[i].z < twoRadii; ++j)
      closest = std::min(closest, Vector3::Distance(at[i], at[j]));
  // Neighbours may overlap by a tenth of two radii, as agents in a dense crowd press together a
  // little.
  EXPECT_GE(closest, 0.9f * twoRadii);
}

// At 60 frames per second the label changes on the sixth frame after the gate, 0.1 s, and the
// half-width is there by the twelfth, 0.2 s.
TEST_F(PlayerRun, CountLabelFollowsAContactAfterATenthAndTheHalfWidthAfterAFifth) {
  Build(10);
  GateAt(kGateZ, 1, 5);
  KeepCrowdLeft();
  // Step frame by frame until the gate has acted.
  int frames = 0;
  while (troops() == 10 && frames < 200) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(troops(), 15);
  EXPECT_EQ(label(), "10") << "right after a gate the label shows the old count";
  // Cleared by hand, so that the later value can only come from a new measurement and not from one
  // made at the start.
  move->PlayerLastDistance = 0;
  Frames(5);
  EXPECT_EQ(label(), "10");
  Frames(1);
  EXPECT_EQ(label(), "15");
  EXPECT_EQ(move->PlayerLastDistance, 0);
  Frames(6);
  EXPECT_GE(move->PlayerLastDistance, 0.8f) << "the half-width is handed to Move, never below 0.8";
  EXPECT_FALSE(player->isCheckZone);
}

// Codes without a sign of their own, here 6 and 7, get a plus. The operand keeps its own minus, so
// adding -3 reads "+-3".
TEST(GateLabel, PrefixThenOperand) {
  struct Case {
    int event, value;
    const char* text;
  };
  const Case cases[] = {{1, 10, "+10"}, {2, 3, "x3"}, {3, 2, "/2"}, {4, 5, "-5"}, {6, 0, "+0"}, {7, 4, "+4"}, {1, -3, "+-3"}};
  for (const Case& c : cases) EXPECT_EQ(CheckZone::Label(c.event, c.value), c.text);
}

// The gate has no child to carry a label, which must do no harm when it is set up. Code 7 changes
// no troops, so the single vibration of 28 is the only trace of the contact.
TEST_F(PlayerRun, AGateWithoutChildrenShowsNothingAndAContactWithCodeSevenStillVibrates) {
  Build(10, [](World& w) {
    GameObject& bare = w.Create("bare");
    bare.SetTag("CheckZone");
    bare.AddComponent<CheckZone>().Event = 7;
    bare.transform().SetPosition({-1.6f, 1, kGateZ});
    auto& box = bare.AddComponent<BoxCollider>();
    box.SetSize({3, 4, 0.3f});
    box.SetTrigger(true);
  });
  KeepCrowdLeft();
  Seconds(kSecondsToGate + 0.5f);
  EXPECT_EQ(troops(), 10);
  ASSERT_EQ(device.vibrations().size(), 1u);
  EXPECT_EQ(device.vibrations()[0], 28);
}

// The speed drops in steps as the crowd grows, and the pairs 28 and 29, 98 and 99 stand on either
// side of two of them. These are the player's own values, not Move's: for 28 members Move gives
// 3.5, this gives 3.0.
TEST(Player, CatchUpSpeedAfterAFallFollowsTheCrowdSize) {
  struct Case {
    int troops;
    float speed;
  };
  for (const Case c : {Case{28, 3.0f}, Case{29, 2.3f}, Case{98, 1.5f}, Case{99, 1.1f}, Case{149, 0.7f}}) {
    CrowdLevel f;
    f.Build(c.troops);
    EXPECT_FLOAT_EQ(f.player->OptimalCatchSpeed(), c.speed) << c.troops;
  }
}

}  // namespace
}  // namespace td::test
