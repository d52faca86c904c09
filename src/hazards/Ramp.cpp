#include "hazards/Ramp.h"

#include "crowd/Agent.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace td {

namespace {
void SetRunning(GameObject& member, bool on) {
  if (auto* nav = member.GetComponent<NavMeshAgent>()) nav->SetEnabled(on);
  if (auto* agent = member.GetComponent<Agent>()) agent->SetEnabled(on);
}
}  // namespace

void Ramp::OnTriggerEnter(Collider& other) {
  GameObject& member = other.gameObject();
  if (!member.CompareTag("Agent")) return;
  SetRunning(member, false);
  if (auto* body = member.GetComponent<Rigidbody>()) {
    body->drag = 5;
    body->mass = 3;
    body->AddForce({0, 100 * force, 80 * force});
  }
  if (force > 3) {
    StartRoutine(wait(member));
  } else {
    StartRoutine(waitlow(member));
  }
}

Routine Ramp::wait(Ref<GameObject> member) { return Flight(member, 0.65f, 3.4f); }

Routine Ramp::waitlow(Ref<GameObject> member) { return Flight(member, 1.1f, 4.0f); }

// Each step checks the member still exists: an obstacle or a fall may take it mid-flight.
Routine Ramp::Flight(Ref<GameObject> member, float flightSeconds, float landingSpeed) {
  co_await WaitSeconds(flightSeconds);
  if (member) {
    // A member thrown while the crowd drops freely stays with physics until the drop ends,
    // which hands its agent back: set down now, over the gap, it would be put on the walkable
    // surface behind it, where no way leads on.
    auto* agent = member->GetComponent<Agent>();
    if (agent && agent->isfall) {
      agent->SetEnabled(true);
    } else {
      SetRunning(*member, true);
    }
    if (auto* nav = member->GetComponent<NavMeshAgent>()) nav->speed = landingSpeed;
  }
  co_await WaitSeconds(0.1f);
  if (member) {
    if (auto* body = member->GetComponent<Rigidbody>()) {
      body->drag = 6000;
      body->mass = 10;
    }
    if (auto* nav = member->GetComponent<NavMeshAgent>()) nav->speed = 0.5f;
  }
}

}  // namespace td
