#pragma once
// A troop member: heads for the leader every frame, runs once the run has started, and trades
// itself for an enemy member on contact. One that has found no walkable ground for seconds
// with its agent on is lost, as in a fall.

#include "engine/scene/World.h"

namespace td {

class Animator;
class Move;
class NavMeshAgent;
class Player;

class Agent : public Behaviour<Agent> {
 public:
  TD_COMPONENT(Agent)

  Ref<Transform> player;
  Ref<NavMeshAgent> meshAgent;
  Ref<td::Move> Move;  // the crowd origin's Move (the field keeps the class's name)
  Ref<Animator> animator;
  bool isfall = false;
  bool isRunAnimOpened = false;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  void StartPrep();

 private:
  // Whether the member has stood off the walkable ground for too long with its agent on.
  bool Stranded();
  Player* leader() const;
  float offGroundSeconds_ = 0;
};

}  // namespace td
