#pragma once
// A navigation agent. While enabled and on the mesh it owns its object's position: it is
// carried by its parent (each frame starts from the transform's world position), steers toward
// its destination at up to `speed`, keeps `radius` plus the neighbour's radius from other
// agents and never leaves the walkable surface. Enabling places it on the nearest walkable
// point; far from the mesh it stays off it and does not move (physics owns the object then).

#include "engine/nav/Navigation.h"
#include "engine/scene/Component.h"

namespace td {

namespace nav {
class CrowdSteering;
}

class NavMeshAgent : public Behaviour<NavMeshAgent> {
 public:
  TD_COMPONENT(NavMeshAgent)
  float speed = 3.5f;       // units per second [Limit: >= 0]
  float radius = 0.25f;     // units [Limit: > 0]
  float acceleration = 40;  // units per second squared [Limit: > 0]

  // Until the first destination is set the agent only keeps its place among its neighbours.
  void SetDestination(Vector3 worldPoint) {
    destination_ = worldPoint;
    hasDestination_ = true;
  }
  Vector3 destination() const { return destination_; }
  bool isOnNavMesh() const { return onNavMesh_; }
  // Steering velocity relative to the carried frame, units per second.
  Vector3 velocity() const { return velocity_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class nav::CrowdSteering;
  Vector3 destination_;
  Vector3 velocity_;
  bool hasDestination_ = false;
  bool onNavMesh_ = false;
  detail::ServiceSlot slot_;
};

}  // namespace td
