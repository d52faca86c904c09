// The finish: the throw of the first member and the bonus zones.

#include <gtest/gtest.h>

#include "crowd/Agent.h"
#include "crowd/CameraFollow.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "runend/GameOver.h"
#include "runend/finish.h"
#include "runend/finishTrigger.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

// Stages a crowd with a finish line and a bonus zone hundreds of units ahead, and hands both of
// them their contacts directly, so no test depends on the crowd running there. BuildFinish has to
// come first, because Touch looks the two objects up by path in the shared world. The tests then
// step frames and read the outcome from the components, the recorded vibrations and the stored
// settings.
class Finish : public ::testing::Test, public CrowdLevel {
 protected:
  void BuildFinish(int troops) {
    Build(troops, [](World& w) {
      content::BuildCamera(w, *w.Find("/PlayerOrigin"));
      GameObject& line = w.Create("finish");
      line.transform().SetPosition({0, 0, 300});  // out of the crowd's way: contacts come from the tests
      line.AddComponent<finish>();
      GameObject& confetti = w.CreateTemplate("konfeti");
      auto& sound = confetti.AddComponent<AudioSource>();
      sound.clip = "confetti";
      // Disabled on the template, so an enabled source found later is a copy that the zone
      // switched on.
      sound.SetEnabled(false);
      GameObject& zone = w.Create("zone");
      zone.transform().SetPosition({0, 0, 320});
      auto& trigger = zone.AddComponent<finishTrigger>();
      trigger.bonus = 3;
      trigger.konfetiTemplate = confetti;
    });
    // The throw must switch this off, so it has to be on beforehand for that check to mean
    // anything.
    move->SetEnabled(true);
    Frames(2);
  }
  void Touch(const char* path, GameObject& member) {
    world.SendTriggerEnter(*world.Find(path), *member.GetComponent<Collider>());
  }
};

TEST_F(Finish, TheFirstMemberIsThrownAlongTheCentreLineWithTheCameraOnIt) {
  BuildFinish(4);
  GameObject& thrown = member(0);
  // Starts off the centre line, so the x of 0 checked below shows that the throw brought the
  // member over.
  thrown.transform().SetPosition({1.2f, 0, 20});
  Touch("/finish", thrown);
  const finish& line = *world.FindComponent<finish>();
  EXPECT_TRUE(line.isThrow);
  EXPECT_EQ(line.ThrowPower, 4);
  EXPECT_FALSE(move->enabled()) << "the crowd stops";
  EXPECT_FALSE(thrown.GetComponent<Agent>()->enabled());
  EXPECT_FALSE(world.Find("/MainCamera")) << "the camera now rides under the member";
  EXPECT_TRUE(world.FindComponent<CameraFollow>(true)->gameObject().transform().IsChildOf(thrown.transform()));
  EXPECT_FALSE(world.FindComponent<CameraFollow>(true)->enabled());
  Frames(2);
  // p = 4 x 0.5 + 20 = 22: one step of (0, 2200, 3850) on mass 2, drag 2, then gravity and drag.
  const Vector3 v = thrown.GetComponent<Rigidbody>()->velocity();
  EXPECT_GT(v.y, 15);
  EXPECT_GT(v.z, 30);
  for (int i = 0; i < 30; ++i) {
    // A sideways speed of 5 is set anew before each frame, yet x has to read 0 after it: the
    // member must be held on the line throughout the flight, not just placed there at the throw.
    thrown.GetComponent<Rigidbody>()->SetVelocity({5, v.y, v.z});  // something pushing it sideways
    Frames(1);
    EXPECT_FLOAT_EQ(thrown.transform().position().x, 0);
  }

  Touch("/finish", member(1));
  EXPECT_TRUE(member(1).GetComponent<Agent>()->enabled()) << "no second throw";
}

TEST_F(Finish, ABonusZoneCelebratesEveryContactAndReportsItsFactorOnce) {
  StoredSettings::WriteInt(keys::isSound, 0);
  BuildFinish(50);
  Touch("/zone", member(0));
  int bursts = 0, sounding = 0;
  for (AudioSource* source : world.FindComponents<AudioSource>(true)) {
    ++bursts;
    sounding += source->enabled();
  }
  // One contact gives two sources: the template itself and its single copy.
  EXPECT_EQ(bursts, 2);
  EXPECT_EQ(sounding, 0) << "no sound while the sound setting is off";
  Animator& dancer = *member(0).GetComponent<Animator>();
  EXPECT_TRUE(dancer.GetBool("isDancing"));
  EXPECT_FALSE(dancer.GetBool("isRunning"));
  EXPECT_EQ(device.vibrations().back(), 30);

  Seconds(1.0f);
  Touch("/zone", member(1));
  EXPECT_FALSE(GameOver::Instance(world).isfinished);
  // This makes 1.75 s since the first contact but 0.75 s since the second, so a delay restarted by
  // the second contact would still be running.
  Seconds(0.75f);
  EXPECT_TRUE(GameOver::Instance(world).isfinished) << "1.7 s after the zone's first contact";
  EXPECT_EQ(StoredSettings::ReadInt(keys::TotalCoins), 500 + GameOver::CoinAward(50, 1, 3));
  Seconds(2);
  EXPECT_EQ(StoredSettings::ReadInt(keys::PlayedSession), 1) << "the zone reported once";
}

TEST_F(Finish, WithSoundOnTheFirstBurstIsHeard) {
  BuildFinish(2);
  Touch("/zone", member(0));
  int sounding = 0;
  for (AudioSource* source : world.FindComponents<AudioSource>(true)) sounding += source->enabled();
  EXPECT_EQ(sounding, 1);
}

// The crate has a collider, so its contacts are valid ones; the triggers must turn it down for not
// being a troop member.
TEST_F(Finish, OnlyTroopMembersCount) {
  BuildFinish(2);
  GameObject& crate = world.Create("crate");
  crate.AddComponent<BoxCollider>();
  world.SendTriggerEnter(*world.Find("/finish"), *crate.GetComponent<Collider>());
  world.SendTriggerEnter(*world.Find("/zone"), *crate.GetComponent<Collider>());
  EXPECT_FALSE(world.FindComponent<finish>()->isThrow);
  EXPECT_FALSE(world.FindComponent<finishTrigger>()->isfinished);
  EXPECT_TRUE(device.vibrations().empty());
}

}  // namespace
}  // namespace td::test
