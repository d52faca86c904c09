#pragma once
// The physics service over Bullet (float build).
//
// Implements:
//  - dynamic bodies integrated by Bullet, with our own velocity law (Rigidbody.h), gravity on or
//    off, rotation lock, solid contacts against static scenery and other dynamic bodies;
//  - the carry rule: a dynamic body is still carried by its parent, as every child is; each
//    step starts from its transform's world pose and physics adds the body's own motion;
//  - static scenery (solid colliders without a rigid body) following its transform every step;
//  - the one contact mechanism: after each step, our own contact grid (ContactGrid.h) finds the
//    pairs that began to overlap, and OnTriggerEnter goes to both objects once per overlap.
// Leaves out:
//  - kinematic and agent-driven bodies are not in Bullet: they follow their transforms, take
//    part in contacts, but do not push dynamic bodies (scenery that must push is static);
//  - a dynamic body's solid shape is made of the colliders on its own object only;
//  - no continuous collision detection, no joints, no raycasts.

#include <memory>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"  // and the colliders: the components this service runs
#include "engine/scene/World.h"

namespace td {

class BulletPhysics final : public Physics, public FrameSystem {
 public:
  BulletPhysics();
  ~BulletPhysics() override;
  BulletPhysics(const BulletPhysics&) = delete;
  BulletPhysics& operator=(const BulletPhysics&) = delete;

  // ---- Physics ----
  void AddCollider(Collider& collider) override;
  void RemoveCollider(Collider& collider) override;
  void ColliderChanged(Collider& collider) override;
  void AddBody(Rigidbody& body) override;
  void RemoveBody(Rigidbody& body) override;

  // ---- FrameSystem ----
  void FixedStep(World& world, float dt) override;

  // For tests and the benchmark: pairs currently overlapping, colliders and bodies known.
  int overlappingPairs() const;
  int colliderCount() const;
  int bulletObjectCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace td
