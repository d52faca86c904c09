#pragma once
// A tower across the track: every troop member that touches it is consumed, the power label
// counts down and the tower sinks by a fixed step, until it has sunk below the depth of its kind
// and vanishes with its label (and its electric effect, for the robot and penguin kinds).

#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td {

class Move;
class Towerpower;

class Tower : public Behaviour<Tower> {
 public:
  TD_COMPONENT(Tower)

  float Length = 9.3f;  // sinking measure of a plain tower
  float LengthRobot = 4.42f;
  float LengthPengu = 3.52f;
  int Power = 50;
  float DecreasePerAgent = 0;  // how far the tower sinks per consumed member
  Ref<TextMesh> count;
  Ref<Transform> player;
  Ref<td::Move> Move;  // the crowd origin's Move (the field keeps the class's name)
  Ref<Towerpower> towerpower;
  bool isRobot = false;
  bool isPengu = false;
  Ref<GameObject> electric;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void HideIfSunk(float height);
  void ShowPower();
};

}  // namespace td
