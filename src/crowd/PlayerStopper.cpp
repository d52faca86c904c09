/*
 * Starts a separate delayed switch-off for each Agent contact, and tests stopper only after the
 * wait.
 */
#include "crowd/PlayerStopper.h"

#include "engine/physics/Collider.h"

namespace td {

void PlayerStopper::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag("Agent")) StartRoutine(wait());
}

Routine PlayerStopper::wait() {
  co_await WaitSeconds(0.12f);
  if (stopper) stopper->SetActive(false);
}

}  // namespace td
