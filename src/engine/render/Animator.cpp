#include "engine/render/Animator.h"

namespace td {

void Animator::Awake() {
  // A golden-ratio spread of the object's slot gives neighbours far-apart phases.
  uint32_t slot = detail::IdOf(gameObject()).index;
  float phase = static_cast<float>(slot) * 0.618034f;
  poseTime_ = phase - static_cast<float>(static_cast<int>(phase));
}

void Animator::Update() { poseTime_ += time().deltaTime() * speed; }

}  // namespace td
