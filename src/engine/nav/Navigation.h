#pragma once
// The navigation service: a navigation mesh built from the active Walkable boxes and the
// agents that move on it. Agents and walkables join while active and enabled (OnEnable) and
// leave on OnDisable, like the physics components.

#include <vector>

#include "engine/physics/Physics.h"  // detail::ServiceSlot
#include "engine/scene/Math.h"

namespace td {

class NavMeshAgent;
class Walkable;

class Navigation {
 public:
  virtual ~Navigation() = default;
  virtual void AddAgent(NavMeshAgent& agent) = 0;
  virtual void RemoveAgent(NavMeshAgent& agent) = 0;
  virtual void AddWalkable(Walkable& walkable) = 0;
  virtual void RemoveWalkable(Walkable& walkable) = 0;
  // The nearest point of the walkable surface within `maxDistance` (horizontally) of `point`.
  virtual bool SamplePosition(Vector3 point, float maxDistance, Vector3& hit) = 0;
  // Up to `count` points of the walkable surface around `around` where an agent of `radius`
  // (units) [Limit: > 0] stands clear of every agent on the mesh and of the other points,
  // appended to `spots` nearest first. Points in the direction `ahead` (a unit vector across
  // the ground, or zero) count as eight times as far, so that a crowd grows behind itself.
  // Fewer (none without a mesh) when the surface near `around` is full.
  virtual int FreeSpots(Vector3 around, float radius, Vector3 ahead, int count, std::vector<Vector3>& spots) = 0;
};

}  // namespace td
