#include "runend/finish.h"

#include "crowd/Agent.h"
#include "crowd/CameraFollow.h"
#include "crowd/Crowd.h"
#include "crowd/Move.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace td {

namespace {
constexpr float kThrowDrag = 2;
constexpr float kThrowMass = 2;
constexpr float kGravity = -9.81f;  // the physics service's
constexpr float kStep = 0.02f;      // seconds per physics step
constexpr float kThrowLift = 1;     // the member is put this far up as it is thrown

Vector3 ThrowForce(float troops) {
  const float power = troops * 0.5f + 20.0f;
  return {0, 100 * power, 175 * power};
}
}  // namespace

finish::Landing finish::Lands(float troops, float height) {
  const Vector3 force = ThrowForce(troops);
  const float keep = 1.0f / (1.0f + kThrowDrag * kStep);
  float vy = (kGravity + force.y / kThrowMass) * kStep * keep, vz = force.z / kThrowMass * kStep * keep;
  float y = kThrowLift, z = 0;
  // Up to 400 s of flight: more than the largest crowd a level table allows stays up.
  int step = 1;
  for (; step < 20000; ++step) {
    y += vy * kStep;
    z += vz * kStep;
    if (vy < 0 && y <= height) break;
    vy = (vy + kGravity * kStep) * keep;
    vz = vz * keep;
  }
  return {z, static_cast<float>(step) * kStep};
}

void finish::Awake() {
  if (GameObject* origin = world().Find("/PlayerOrigin")) {
    playerOrigin = origin->transform();
    move = origin->GetComponent<Move>();
  }
  camera = Camera::main(world());
  Water = world().Find("/MainCamera/water");
}

void finish::OnTriggerEnter(Collider& other) {
  GameObject& member = other.gameObject();
  if (!member.CompareTag("Agent") || isThrow) return;
  StartRoutine(waterStablyzer());
  rb = member.GetComponent<Rigidbody>();
  // Only physics moves the thrown member from now on.
  if (auto* nav = member.GetComponent<NavMeshAgent>()) nav->SetEnabled(false);
  if (auto* agent = member.GetComponent<Agent>()) agent->SetEnabled(false);
  const Vector3 p = member.transform().position();
  member.transform().SetPosition({0, p.y + 1, p.z});
  if (camera) {
    if (auto* follow = camera->GetComponent<CameraFollow>()) follow->SetEnabled(false);
    camera->transform().SetParent(&member.transform(), true);
  }
  if (move) move->SetEnabled(false);
  ThrowPower = playerOrigin ? crowd::TroopCount(*playerOrigin) : 0;
  if (rb) {
    rb->drag = kThrowDrag;
    rb->mass = kThrowMass;
    rb->AddForce(ThrowForce(static_cast<float>(ThrowPower)));
  }
  StartRoutine(wait(member.transform()));
  isThrow = true;
  if (camera) camera->transform().Translate({0, -1, 4});
  member.transform().SetLocalScale({0.8f, 0.8f, 0.8f});
}

// The development key: once a member flies, F gives it a much harder push.
void finish::Update() {
  if (!isThrow || !Input::Of(world()).GetKeyDown(Key::F) || !rb) return;
  rb->drag = 0.28f;
  rb->mass = 3;
  rb->AddForce({0, 3000, 3000});
}

// Whatever the physics does sideways, the thrown member flies along the centre line.
Routine finish::wait(Ref<Transform> member) {
  while (member) {
    const Vector3 p = member->position();
    member->SetPosition({0, p.y, p.z});
    co_await EndOfFrame();
  }
}

// The water keeps the x and z its parent gives it, held at height 0 and at a fixed tilt.
Routine finish::waterStablyzer() {
  for (;;) {
    if (Water) {
      const Vector3 p = Water->transform().position();
      Water->transform().SetPosition({p.x, 0, p.z});
      Water->transform().SetRotation(Quaternion::Euler(-20, 0, 0));
    }
    co_await EndOfFrame();
  }
}

}  // namespace td
