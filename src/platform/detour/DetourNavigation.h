#pragma once
// The navigation service: Recast builds the mesh from the Walkable boxes, Detour answers the
// surface queries, and our own data-oriented pass steers the agents.
//
// Implements:
//  - a single-tile mesh for the set of active walkables and their placement (checked once a
//    frame, before the agents move); the meshes of the last few layouts are kept, so a
//    reloaded level (a retry) finds its mesh built; heights on it come from the walkable
//    boxes' top faces, so agents stand exactly on the road;
//  - the agents' frame (step 7), as a pipeline over flat arrays: carry (start from the
//    transform's world position), seek with arrival under the acceleration limit, one
//    separation pass over a uniform grid that pushes overlapping neighbours apart, the
//    walkable-surface constraint (inside the agent's polygon: a plane height; outside it:
//    Detour's move along the surface), write back into the transform; an agent looks at a
//    bounded number of neighbours and no list of pairs is kept;
//  - placement: the agents enabled since the last frame are pending (their bodies stay out of
//    the physics world, also while there is no mesh yet) and are placed together before the
//    agents move, each on the nearest walkable point within kPlacementReach, or on the nearest
//    free spot around it where another agent already stands; an agent off the mesh is tried
//    again every frame;
//  - free spots on request (FreeSpots), from the same search.
// Leaves out:
//  - path finding around holes: agents move straight toward their destination and slide along
//    the mesh edges (the track is a straight road);
//  - off-mesh links, areas and costs; agents of other services (physics objects) are not
//    avoided.

#include <memory>

#include "engine/nav/Navigation.h"
#include "engine/scene/World.h"

class dtNavMesh;

namespace td {

class DetourNavigation final : public Navigation, public FrameSystem {
 public:
  // How far (horizontally) an agent may be from the walkable surface to be placed on it, and
  // how far above or below it.
  static constexpr float kPlacementReach = 1.0f;
  static constexpr float kPlacementHeight = 3.0f;

  DetourNavigation();
  ~DetourNavigation() override;
  DetourNavigation(const DetourNavigation&) = delete;
  DetourNavigation& operator=(const DetourNavigation&) = delete;

  // ---- Navigation ----
  void AddAgent(NavMeshAgent& agent) override;
  void RemoveAgent(NavMeshAgent& agent) override;
  void AddWalkable(Walkable& walkable) override;
  void RemoveWalkable(Walkable& walkable) override;
  bool SamplePosition(Vector3 point, float maxDistance, Vector3& hit) override;
  int FreeSpots(Vector3 around, float radius, Vector3 ahead, int count, std::vector<Vector3>& spots) override;

  // ---- FrameSystem ----
  void MoveAgents(World& world, float dt) override;

  // Rebuilds the mesh now if the walkables changed (the frame does it by itself).
  void UpdateMesh();
  int polygonCount() const;
  int agentCount() const;
  // How many meshes were built from walkables so far (a layout seen before is not built again).
  int meshBuilds() const;
  // Detour's mesh of the current layout (null without one), for benchmarks that run Detour's
  // own crowd on the very same surface.
  const dtNavMesh* detourMesh() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace td
