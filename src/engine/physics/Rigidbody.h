#pragma once
// A rigid body: the physics service integrates it while it is dynamic (not kinematic and not
// driven by an enabled navigation agent that stands on the mesh). A dynamic body is still
// carried by its parent like every child: when the parent moves or turns between physics steps
// the body's world pose goes with it, and physics adds the body's own motion (velocity, gravity,
// drag, solid contacts) on top. So a troop member thrown by a ramp keeps the crowd's forward
// motion during its flight; under a parent that stands still a body is pure world-space physics.
// A kinematic body follows its transform.
//
// Velocity law of one 0.02 s step, applied by the service itself (not by the solver's damping):
//   v := (v + (gravity + pendingForce / mass) x 0.02) x 1 / (1 + drag x 0.02)
// then the solver resolves solid contacts and moves the body by v x 0.02.

#include "engine/physics/Collider.h"  // bodies and their colliders go together
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace td {

class Rigidbody : public Behaviour<Rigidbody> {
 public:
  TD_COMPONENT(Rigidbody)
  float mass = 1;  // [Limit: > 0]
  float drag = 0;  // per second, see the law above [Limit: >= 0]
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;

  // World-space velocity in units per second.
  Vector3 velocity() const { return velocity_; }
  void SetVelocity(Vector3 v);
  // Acts over the next physics step only: velocity change force / mass x 0.02. Ignored by a
  // body that is not dynamic at that step.
  void AddForce(Vector3 force) { pendingForce_ += force; }

  // True while an enabled navigation agent on this object stands on the mesh and so owns the
  // position; the navigation service sets it.
  bool drivenByAgent() const { return drivenByAgent_; }
  void SetDrivenByAgent(bool driven) { drivenByAgent_ = driven; }
  // Dynamic in the sense of the rule above.
  bool isDynamic() const { return !isKinematic && !drivenByAgent_; }
  // True while the navigation agent on this object waits to be placed on the mesh (enabled
  // before the mesh was there, or in this frame): where the object stands is not yet where it
  // will be, so the body takes part in nothing, no contacts either. The navigation service
  // sets it.
  bool awaitingPlacement() const { return awaitingPlacement_; }
  void SetAwaitingPlacement(bool awaiting) { awaitingPlacement_ = awaiting; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class BulletPhysics;
  Vector3 velocity_;
  Vector3 pendingForce_;
  bool velocitySet_ = false;
  bool drivenByAgent_ = false;
  bool awaitingPlacement_ = false;
  detail::ServiceSlot slot_;
};

}  // namespace td
