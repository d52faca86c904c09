#pragma once
// A moving hazard: every frame it turns by one of nine motion kinds chosen per template, and it
// catches every troop member that touches its trigger volume.
//
// Motion kinds (ObstacleType): 1 spin about local y at RotateSpeedcog; 2 at RotateSpeedCyl;
// 3 swing about local z, downward first; 4 the same, upward first; 5 spin about local y
// backwards at RotateKnife; 6 swing about local y, negative first; 7 positive first; 8 and 9
// spin at RotateSpeedCyl - 40. Any other value stands still. The swings read their measure,
// 125.5 x a component of the world orientation quaternion, before the frame's turn and test
// their thresholds on that same measure after it.

#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td {

class Player;

class Engel : public Behaviour<Engel> {
 public:
  TD_COMPONENT(Engel)

  // The motion kinds ObstacleType takes (see above); any other value stands still.
  enum Motion : int {
    kStill = 0,
    kSpin = 1,
    kSpinFast = 2,
    kSwingDown = 3,
    kSwingUp = 4,
    kSpinBack = 5,
    kSwingNegative = 6,
    kSwingPositive = 7,
    kSpinRamp = 8,
    kSpinRamp2 = 9,
  };

  int ObstacleType = kSpin;
  int RotateSpeedcog = 120;  // degrees per second
  int RotateSpeedCyl = 250;
  int HammerSpeed = 130;
  int RotateKnife = 90;
  int HorizontalKnife = 120;
  int VerticalKnife = 130;
  float rotation = 0;  // swing measure of the current frame
  float rotit = 0;     // swing step of the current frame, degrees
  bool isDown = false;
  Ref<TextMesh> TotalAgentText;
  Ref<GameObject> AgentOrigin;
  Ref<td::Player> Player;  // the leader's Player (the field keeps the class's name)
  bool ispole = false;
  bool iscatching = false;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  Routine waiter();
  Routine DetectIt();
  Routine Catch();

 private:
  void Spin(float degreesPerSecond, float dt);
  void SwingDownFirst(float dt);
  void SwingUpFirst(float dt);
  void SwingNegativeFirst(float dt);
  void SwingPositiveFirst(float dt);
  void BackSwing(Vector3 axis);
};

}  // namespace td
