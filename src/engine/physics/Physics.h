#pragma once
// The physics service: rigid bodies and colliders join it while they are active and enabled.
// Without a service in the world (pure-logic tests) colliders and bodies are inert settings.
//
// The components call Add* from OnEnable and Remove* from OnDisable (which also runs when an
// object is deactivated or destroyed), so the service only ever holds live, active components;
// a collider tells its service of every change of its shape, so the service need not read it
// each step to find out.

namespace td {

class Collider;
class Rigidbody;

class Physics {
 public:
  virtual ~Physics() = default;
  virtual void AddCollider(Collider& collider) = 0;
  virtual void RemoveCollider(Collider& collider) = 0;
  // A field of the shape of a collider it holds was set (centre, size, radius, height, axis,
  // trigger flag): the next step sees the collider as it is now.
  virtual void ColliderChanged(Collider& collider) = 0;
  virtual void AddBody(Rigidbody& body) = 0;
  virtual void RemoveBody(Rigidbody& body) = 0;
};

namespace detail {
// A slot number a service keeps in a component; a copy (a clone of a template) starts without
// one, because the clone has not joined any service yet.
struct ServiceSlot {
  int value = -1;
  ServiceSlot() = default;
  ServiceSlot(const ServiceSlot&) {}
  ServiceSlot& operator=(const ServiceSlot&) { return *this; }
};
}  // namespace detail

}  // namespace td
