// Towers: the sink step, vanishing by depth, and the cost to the crowd.

#include <gtest/gtest.h>

#include "hazards/Tower.h"
#include "hazards/Towerpower.h"
#include "engine/physics/Collider.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

class Towers : public ::testing::Test, public CrowdLevel {
 protected:
  // The parts are wired by hand. The power sits on the root, while the Tower component, and with
  // it the contacts, belongs to the body. All of it has to be set before the first frame, after
  // which the label already shows the power.
  static Tower& TowerAt(World& w, int power, bool robot, bool penguin) {
    GameObject& root = w.Create("tower");
    root.AddComponent<Towerpower>().Power = power;
    GameObject& body = w.Create("body", &root);
    GameObject& label = w.Create("power", &root);
    GameObject& spark = w.Create("electric", &root);
    auto& tower = body.AddComponent<Tower>();
    tower.towerpower = root.GetComponent<Towerpower>();
    tower.count = label.AddComponent<TextMesh>();
    tower.electric = spark;
    tower.isRobot = robot;
    tower.isPengu = penguin;
    return tower;
  }
  GameObject& body() { return *world.Find("/tower/body"); }
  // The frame after the contact lets the consumed member be removed, so a second call with index 0
  // takes the next member.
  void Consume(int memberIndex) {
    world.SendTriggerEnter(body(), *member(memberIndex).GetComponent<Collider>());
    Frames(1);
  }
};

// What makes a tower vanish is how far it has sunk, not its power: from a power of 10 a plain one
// goes at -2 and a robot at 4. A tower that is both robot and penguin behaves as a robot.
TEST_F(Towers, SinkStepAndTheContactThatMakesEachKindVanish) {
  struct Case {
    const char* name;
    bool robot, penguin;
    float step;
    int vanishesOn;
    bool electricGoes;
  };
  const Case cases[] = {
      {"plain", false, false, 0.3069f, 12, false},
      {"robot", true, false, 0.14586f, 6, true},
      {"penguin", false, true, 0.11616f, 10, true},
      {"robot and penguin", true, true, 0.14586f, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrowdLevel f;
    Tower* tower = nullptr;
    // Fourteen members are enough for the slowest case, which takes twelve contacts.
    f.Build(14, [&](World& w) { tower = &TowerAt(w, 10, c.robot, c.penguin); });
    f.move->SetEnabled(false);
    f.Frames(1);
    EXPECT_NEAR(tower->DecreasePerAgent, c.step, 1e-5f);
    GameObject& body = *f.world.Find("/tower/body");
    int contact = 0;
    // No frame runs inside this loop, so consumed members keep their places and the contact count
    // can serve as the index. The bound stops the loop if the tower fails to vanish.
    while (body.activeSelf() && contact < 14) {
      f.world.SendTriggerEnter(body, *f.member(contact).GetComponent<Collider>());
      ++contact;
    }
    EXPECT_EQ(contact, c.vanishesOn);
    EXPECT_FALSE(f.world.Find("/tower/power")->activeSelf());
    EXPECT_EQ(f.world.Find("/tower/electric")->activeSelf(), !c.electricGoes);
    EXPECT_EQ(tower->Power, 10 - c.vanishesOn) << "the power counts down past zero";
    // Removal is complete after a frame; a plain tower leaves 14 - 12 = 2 troops.
    f.Frames(1);
    EXPECT_EQ(f.troops(), 14 - c.vanishesOn);
  }
}

TEST_F(Towers, EachConsumedMemberSlowsTheCrowdAndTheLastOneEndsTheRun) {
  Build(2, [](World& w) { TowerAt(w, 10, false, false); });
  move->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(world.Find("/tower/power")->GetComponent<TextMesh>()->text, "10");
  Consume(0);
  EXPECT_EQ(world.Find("/tower/power")->GetComponent<TextMesh>()->text, "9");
  // One consumed member is enough to lower the run speed and to raise the enemy zone flag.
  EXPECT_FLOAT_EQ(move->runSpeed, 1.2f);
  EXPECT_TRUE(move->isEnemyZone);
  EXPECT_EQ(label(), "1");
  EXPECT_EQ(world.time().timeScale(), 1);
  // This takes the second and last member, which stops the clock.
  Consume(0);
  EXPECT_EQ(world.time().timeScale(), 0);
  EXPECT_EQ(device.vibrations(), (std::vector<int>{10, 10}));
}

}  // namespace
}  // namespace td::test
