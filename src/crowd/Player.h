#pragma once
// The leader: owns the crowd's size. Builds the starting troops, applies the gates'
// arithmetic when it passes through a gate, switches the members into and out of free fall,
// keeps the count label current and measures how far the crowd spreads sideways.

#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td {

class Move;
class NavMeshAgent;

class Player : public Behaviour<Player> {
 public:
  TD_COMPONENT(Player)

  Ref<Transform> PlayerOrigin;
  Ref<TextMesh> TotalAgentText;
  Ref<GameObject> PlayerTemplate;
  Ref<Move> moves;  // only its isCatching flag is read
  Ref<Move> move;   // receives the crowd half-width
  float OrigiCount = 1;
  float divide = 1;
  float multiply = 0;
  bool isCheckZone = false;  // gate lock
  float betweenCenter = 0;
  float lastDistance = 0;

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;

  void AddNewCharacter();
  void RefreshCount();
  // Writes the troop count on the label in the next frame, when the members removed in this
  // frame are gone: several removals in one frame each read a count that still holds the
  // others. Also after a purchase, which does not touch the label itself.
  void RefreshLabelNextFrame();
  // The label at once: a run-end panel must not show a count the crowd no longer has.
  void ShowCount(int count) { SetLabel(count); }
  void PoleRefresh();
  void DetectRightPole();
  float OptimalCatchSpeed() const;

  Routine waiter(Ref<NavMeshAgent> agent);
  Routine CountRefresh();
  Routine FallWait();
  Routine FallExit();

 private:
  Routine LabelCatchUp();
  bool labelCatchUpPending_ = false;
  void PlaceMember(float offset, bool withWaiter);
  void CloneMember(Vector3 at, bool withWaiter);
  void PlaceGateMembers(int count);
  void ApplyOperation(int event, int value);
  void RemoveOldest(int count);
  void SetLabel(int count);
  int troopCount() const;
};

}  // namespace td
