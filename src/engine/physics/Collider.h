#pragma once
// Colliders: a box, a sphere or a capsule in the object's local space (scaled by its
// transform), solid or a trigger. Several may sit on one object. A collider belongs to the
// rigid body on its own object or on the nearest ancestor; without one it is static scenery
// that still follows its transform (a spinning obstacle is just a rotating object).

#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace td {

class Rigidbody;

class Collider : public Component {
 public:
  enum class Shape { Box,
                     Sphere,
                     Capsule };

  Vector3 center;  // local offset of the shape

  bool isTrigger() const { return isTrigger_; }
  // Switchable at run time: the next physics step treats the collider as the new kind.
  void SetTrigger(bool trigger) { isTrigger_ = trigger; }
  // The rigid body on this object or on the nearest ancestor; nullptr for static scenery.
  Rigidbody* attachedRigidbody() const;
  virtual Shape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  Collider(const Collider&) = default;

 private:
  friend class BulletPhysics;
  friend class ContactGrid;
  bool isTrigger_ = false;
  detail::ServiceSlot slot_;
};

class BoxCollider : public Collider {
 public:
  TD_COMPONENT(BoxCollider)
  Vector3 size{1, 1, 1};
  Shape shape() const override { return Shape::Box; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<BoxCollider>(*this); }
};

class SphereCollider : public Collider {
 public:
  TD_COMPONENT(SphereCollider)
  float radius = 0.5f;
  Shape shape() const override { return Shape::Sphere; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<SphereCollider>(*this); }
};

class CapsuleCollider : public Collider {
 public:
  TD_COMPONENT(CapsuleCollider)
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // axis of the capsule: 0 x, 1 y, 2 z
  Shape shape() const override { return Shape::Capsule; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<CapsuleCollider>(*this); }
};

}  // namespace td
