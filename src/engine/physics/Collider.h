#pragma once
// Colliders: a box, a sphere or a capsule in the object's local space (scaled by its
// transform), solid or a trigger. Several may sit on one object. A collider belongs to the
// rigid body on its own object or on the nearest ancestor; without one it is static scenery
// that still follows its transform (a spinning obstacle is just a rotating object).
//
// The shape's fields are set through setters, which tell the physics service at once: the
// contact pass keeps every collider's description in its own arrays and never reads the
// collider to learn whether it changed.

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

  // Local offset of the shape.
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center) { Set(center_, center); }
  bool isTrigger() const { return isTrigger_; }
  // Switchable at run time: the next physics step treats the collider as the new kind.
  void SetTrigger(bool trigger) { Set(isTrigger_, trigger); }
  // The rigid body on this object or on the nearest ancestor; nullptr for static scenery.
  Rigidbody* attachedRigidbody() const;
  virtual Shape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  Collider(const Collider&) = default;
  // A field of the shape was set: the physics service, if the collider is in one, reads the
  // description again before its next step.
  void Changed();
  template <class Field>
  void Set(Field& field, Field value) {
    field = value;
    Changed();
  }

 private:
  friend class BulletPhysics;
  friend class ContactGrid;
  Vector3 center_;
  bool isTrigger_ = false;
  detail::ServiceSlot slot_;
};

class BoxCollider : public Collider {
 public:
  TD_COMPONENT(BoxCollider)
  // Edge lengths in local units.
  Vector3 size() const { return size_; }
  void SetSize(Vector3 size) { Set(size_, size); }
  Shape shape() const override { return Shape::Box; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<BoxCollider>(*this); }

 private:
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  TD_COMPONENT(SphereCollider)
  float radius() const { return radius_; }
  void SetRadius(float radius) { Set(radius_, radius); }
  Shape shape() const override { return Shape::Sphere; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<SphereCollider>(*this); }

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  TD_COMPONENT(CapsuleCollider)
  float radius() const { return radius_; }
  void SetRadius(float radius) { Set(radius_, radius); }
  // End to end, caps included.
  float height() const { return height_; }
  void SetHeight(float height) { Set(height_, height); }
  // Axis of the capsule: 0 x, 1 y, 2 z.
  int direction() const { return direction_; }
  void SetDirection(int direction) { Set(direction_, direction); }
  Shape shape() const override { return Shape::Capsule; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<CapsuleCollider>(*this); }

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

}  // namespace td
