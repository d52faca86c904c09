#pragma once
// What a player sees and hears when a gate acts: the gate flashes (GateLook), the count label
// pops, the change ("+12", "x2", "-5", "/2") rises from the crowd for half a second and fades,
// and a gain or a loss cue plays. The leader tells it (GateListener); it only listens.

#include "crowd/GateListener.h"
#include "engine/render/Color.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace td {

class FeedbackSounds;
class LossBursts;

class GateFeedback : public Behaviour<GateFeedback>, public GateListener {
 public:
  TD_COMPONENT(GateFeedback)

  Ref<TextMesh> countLabel;  // "/PlayerOrigin/count"
  Ref<TextMesh> change;      // the rising label, a scene object of its own
  Ref<FeedbackSounds> sounds;
  Ref<LossBursts> losses;
  float riseSeconds = 0.5f;
  float popSeconds = 0.3f;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void GateActed(GameObject& gate, int event, int value) override;

 private:
  void Rise(float dt);
  void Pop(float dt);

  float riseAge_ = -1;  // seconds; < 0: not showing
  float popAge_ = -1;
  Color changeColour_;
};

}  // namespace td
