#pragma once
// Losses you can see: a troop member caught by an obstacle, traded in a fight, spent on a tower
// or fallen leaves a small burst of pieces in its colour where it stood, and an enemy lost in a
// fight bursts in red; each loss also patters softly (FeedbackSounds, rate-limited).
//
// It watches rather than being told: every pass it notes the members of the crowd and of the
// enemy groups, and a member seen destroyed (it is still a child until the end of the frame), or
// gone since the last pass, is a loss. Members a gate takes are not: the gate shows its own
// change (GateFeedback calls IgnoreLossesThisFrame).
//
// With neither a particle pool nor audio (headless) the pass does nothing at all.

#include <unordered_set>
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/World.h"

namespace td {

class FeedbackSounds;

class LossBursts : public Behaviour<LossBursts> {
 public:
  TD_COMPONENT(LossBursts)

  Ref<Transform> origin;  // the crowd origin "/PlayerOrigin"
  Ref<FeedbackSounds> sounds;
  int piecesPerLoss = 7;

  void LateUpdate() override;
  void IgnoreLossesThisFrame();

 private:
  struct Watched {
    Ref<GameObject> object;
    uint64_t key = 0;
    Vector3 lastSeen;
    Color color;
    bool enemy = false;
  };
  void Notice(GameObject& member, bool enemy);
  void NoticeNewMembers();
  static uint64_t Key(const GameObject& object);

  std::vector<Watched> watched_;
  std::unordered_set<uint64_t> known_;
  std::vector<Ref<Transform>> groups_;  // the enemy groups' nodes
  bool groupsFound_ = false;
  uint64_t ignoredFrame_ = 0;
};

}  // namespace td
