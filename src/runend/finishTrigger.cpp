/*
 * Celebrates the troop members that enter the volume and passes the bonus on once. Each "Agent"
 * contact sets off the dance and vibration again, while isfinished keeps later contacts from
 * starting another waiter.
 */
#include "runend/finishTrigger.h"

#include "menu/VibrateIt.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "runend/GameOver.h"
#include "state/StoredSettings.h"

namespace td {

namespace {
constexpr int kBonusVibrationMs = 30;
}  // namespace

void finishTrigger::OnTriggerEnter(Collider& other) {
  GameObject& member = other.gameObject();
  if (!member.CompareTag("Agent")) return;
  const Vector3 p = transform().position();
  // Without a template only the confetti and its sound are left out; the dance, vibration and
  // bonus still follow.
  if (konfetiTemplate) {
    const Quaternion up = Quaternion::Euler(-90, 0, 0);
    GameObject& left = world().Instantiate(*konfetiTemplate, {p.x - 1.5f, p.y + 0.5f, p.z}, up);
    world().Instantiate(*konfetiTemplate, {p.x + 1.5f, p.y + 0.5f, p.z}, up);
    // Only the first burst is heard: two at once would only be louder.
    if (StoredSettings::ReadInt(keys::isSound) == 1)
      if (auto* sound = left.GetComponent<AudioSource>()) {
        sound->volume = 0.4f;
        sound->SetEnabled(true);
      }
  }
  if (auto* animator = member.GetComponent<Animator>()) {
    animator->SetBool("isRunning", false);
    animator->SetBool("isPunching", false);
    animator->SetBool("isDancing", true);
  }
  VibrateIt::Instance(world()).Vibrate(kBonusVibrationMs);
  if (!isfinished) StartRoutine(waiter());
}

Routine finishTrigger::waiter() {
  // Raised ahead of the wait, so a member arriving during the 1.7 s finds it set and starts no
  // second award.
  isfinished = true;
  co_await WaitSeconds(1.7f);
  GameOver::Instance(world()).Finished(bonus);
}

}  // namespace td
