// The colour wheel, the troop colour, the settings toggles and the gift.

#include <gtest/gtest.h>

#include "menu/ColorPicker.h"
#include "menu/GiftRew.h"
#include "menu/MainMenu.h"
#include "menu/SpriteColor.h"
#include "engine/device/Random.h"
#include "engine/ui/Image.h"
#include "support/CrowdFixture.h"

namespace td::test {
namespace {

// Tests must call BuildWithWheel before using menu, which is null until then. Random has the fixed
// seed 7, so a spin draws the same numbers on each run.
class Wheel : public ::testing::Test, public CrowdLevel {
 protected:
  // Random is provided before Build so that the level is set up with it in place. The names and
  // nesting matter: wheelAngle and the toggle test find these objects by path, and each toggle
  // needs a child "ex" with an Image as its cross.
  void BuildWithWheel(float restingDegrees) {
    world.Provide<Random>(&random);
    Build(3, [restingDegrees](World& w) {
      GameObject& canvas = content::BuildCanvas(w);
      canvas.AddComponent<MainMenu>();
      GameObject& start = w.Create("Start", &canvas);
      GameObject& holder = w.Create("ColorChange", &start);
      GameObject& wheel = w.Create("MyColorWheel", &holder);
      wheel.transform().SetLocalEulerAngles({0, 0, restingDegrees});
      for (const char* name : {"vibration", "music", "sound"}) {
        GameObject& button = w.Create(name, &start);
        w.Create("ex", &button).AddComponent<Image>();
      }
    });
    menu = world.FindComponent<MainMenu>();
  }
  float wheelAngle() const { return world.Find("/Canvas/Start/ColorChange/MyColorWheel")->transform().localEulerAngles().z; }
  Random random{7};
  MainMenu* menu = nullptr;
};

TEST(WheelSectors, EveryRestingAngleHasItsColour) {
  // The angles are 23 plus multiples of 45, and the colours follow no numeric order around the
  // wheel. A match is exact: 22 and 24 both miss the sector at 23 and give -1.
  const int angles[] = {23, 68, 113, 158, 203, 248, 293, 338};
  const int colours[] = {7, 6, 5, 3, 4, 0, 1, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(MainMenu::SectorColor(angles[i]), colours[i]);
  for (int other : {0, 45, 22, 24, 359}) EXPECT_EQ(MainMenu::SectorColor(other), -1);
}

TEST_F(Wheel, ATurnFromTwentyThreeDegreesStopsOnASectorAndDressesTheCrowd) {
  BuildWithWheel(23);
  menu->isClicked = true;
  menu->SpinReward();
  // The longest spin has 59 steps and takes about 5.95 seconds by the timing formula in the
  // slow-down test, so 8 seconds lets it finish.
  Seconds(8);
  EXPECT_GE(menu->randomvalue, 40);
  EXPECT_LE(menu->randomvalue, 59);
  // randomvalue steps plus the fix-up step, 45 degrees each, from 23.
  const int expectedAngle = (23 + 45 * (menu->randomvalue + 1)) % 360;
  EXPECT_EQ(menu->finalAngle, expectedAngle);
  EXPECT_NEAR(wheelAngle(), expectedAngle, 0.01f);
  EXPECT_EQ(StoredSettings::ReadInt(keys::PlayerColor), MainMenu::SectorColor(expectedAngle));
  EXPECT_FALSE(menu->isClicked) << "the colour button works again";
}

TEST_F(Wheel, AWheelRestingOnAMultipleOf45MatchesNoSector) {
  // The 4 is a marker: steps of 45 from 0 stay on multiples of 45, no sector matches, and the
  // stored colour must remain as it was.
  StoredSettings::WriteInt(keys::PlayerColor, 4);
  BuildWithWheel(0);
  menu->SpinReward();
  Seconds(8);
  EXPECT_EQ(menu->finalAngle % 45, 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::PlayerColor), 4);
}

TEST_F(Wheel, TheStepsSlowDownAtHalfAndAtEightyFivePercent) {
  BuildWithWheel(23);
  menu->SpinReward();
  const int steps = menu->randomvalue;
  const int half = math::RoundToEven(static_cast<float>(steps) * 0.5f), late = math::RoundToEven(static_cast<float>(steps) * 0.85f);
  // The three terms share out all the steps. For 40 steps, half is 20 and late is 34: 21 steps of
  // 0.05, 14 of 0.1 and 5 of 0.3 make 3.95 seconds.
  const float expected = 0.05f * static_cast<float>(half + 1) + 0.1f * static_cast<float>(late - half) + 0.3f * static_cast<float>(steps - late - 1);
  int frames = 0;
  // A zero finalAngle can stand for "still turning" because 23 plus multiples of 45 never comes to
  // 0 modulo 360. The cap of 1000 frames turns an endless spin into a failure.
  while (menu->finalAngle == 0 && frames < 1000) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(static_cast<float>(frames) / 60.0f, expected, 0.02f * static_cast<float>(steps));
}

TEST_F(Wheel, TogglesFlipTheirFlagAndCrossAndLeaveOtherValuesAlone) {
  BuildWithWheel(23);
  Image& soundCross = *world.Find("/Canvas/Start/sound/ex")->GetComponent<Image>();
  EXPECT_FALSE(soundCross.enabled()) << "a new install shows no crosses";
  menu->Sound();
  EXPECT_EQ(StoredSettings::ReadInt(keys::isSound), 0);
  EXPECT_TRUE(soundCross.enabled());
  menu->Sound();
  EXPECT_EQ(StoredSettings::ReadInt(keys::isSound), 1);
  EXPECT_FALSE(soundCross.enabled());

  // A value of 2 is neither on nor off, and the toggle must not turn it into either.
  StoredSettings::WriteInt(keys::isVibration, 2);
  menu->Vibrate();
  EXPECT_EQ(StoredSettings::ReadInt(keys::isVibration), 2);
  menu->Music();
  EXPECT_EQ(StoredSettings::ReadInt(keys::isMusic), 0);
  EXPECT_EQ(StoredSettings::ReadInt(keys::isSound), 1) << "the music button changes only its own flag";
}

TEST_F(Wheel, TheGiftAddsBetween420And779Coins) {
  BuildWithWheel(23);
  auto& gift = world.Find("/Canvas")->AddComponent<GiftRew>();
  for (int i = 0; i < 20; ++i) {
    // Coins pile up over the rounds, so the balance is read anew each time and only the difference
    // is checked.
    const int before = StoredSettings::ReadInt(keys::TotalCoins);
    gift.ShowGiftReward();
    const int amount = StoredSettings::ReadInt(keys::TotalCoins) - before;
    EXPECT_GE(amount, 420);
    EXPECT_LE(amount, 779);
  }
}

TEST_F(Wheel, TheColourButtonDoesNothingWhileAVideoOrATurnIsUnderWay) {
  BuildWithWheel(23);
  StoredSettings::WriteInt(keys::RewardType, 0);
  menu->isClicked = true;
  menu->ChangeColor();
  EXPECT_EQ(StoredSettings::ReadInt(keys::RewardType), 0);
  menu->isClicked = false;
  menu->ChangeColor();
  EXPECT_EQ(StoredSettings::ReadInt(keys::RewardType), 1);
}

TEST(TroopColour, SpriteColoursByIndex) {
  Color c;
  ASSERT_TRUE(SpriteColor::ColorFor(5, c));
  EXPECT_EQ(c, (Color{0.06f, 0.62f, 1, 1}));
  ASSERT_TRUE(SpriteColor::ColorFor(0, c));
  EXPECT_EQ(c, (Color{0.35f, 0.88f, 0, 1}));
  // Valid indexes match the 0 to 7 that SectorColor yields, and its -1 for no sector is refused
  // here too.
  EXPECT_FALSE(SpriteColor::ColorFor(8, c));
  EXPECT_FALSE(SpriteColor::ColorFor(-1, c));
}

}  // namespace
}  // namespace td::test
