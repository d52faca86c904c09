#pragma once
// The navigation service: Recast builds the mesh from the Walkable boxes, Detour answers the
// surface queries, and our own steering (engine/nav/CrowdSteering.h) moves the agents on it.
//
// Implements:
//  - a single-tile mesh for the set of active walkables and their placement (checked once a
//    frame, before the agents move, and before every question); the meshes of the last few
//    layouts are kept, so a reloaded level (a retry) finds its mesh built; heights on it come
//    from the walkable boxes' top faces, so agents stand exactly on the road;
//  - the two questions the steering asks a mesh library (nav::NavSurface): the nearest
//    polygon, and a move along the surface that slides along its edges;
//  - the agents' frame (step 7), placement and free spots, handed to the steering.
// Leaves out:
//  - path finding around holes: agents move straight toward their destination and slide along
//    the mesh edges (the track is a straight road);
//  - off-mesh links, areas and costs; agents of other services (physics objects) are not
//    avoided.

#include <memory>

#include "engine/nav/Navigation.h"
#include "engine/scene/World.h"

class dtNavMesh;

namespace td::nav {
class NavSurface;
}

namespace td {

class DetourNavigation final : public Navigation, public FrameSystem {
 public:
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
  // Our copy of the current layout's surface (null without one), for tests and benchmarks.
  const nav::NavSurface* surface() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace td
