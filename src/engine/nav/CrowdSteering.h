#pragma once
// Our own steering of the navigation agents, over flat arrays, on a walkable surface a mesh
// library built (NavSurface). The agents' frame (step 7) is a pipeline:
//  1. carry and seek: start from the transform's world position (the parent carried it), steer
//     toward the destination with arrival under the acceleration limit;
//  2. a uniform grid of the start positions, the agents' figures copied out in its order;
//  3. keep apart: toward each neighbour an agent closes at most half the gap this frame, with a
//     sidestep for one heading straight at it; an agent looks at a bounded number of
//     neighbours;
//  4. overlap correction: up to three passes over the close pairs that push overlapping agents
//     apart, stopping after a pass that parted nobody (2 to 4: CrowdSeparation);
//  5. the walkable-surface constraint (inside the agent's polygon: the top's height; outside
//     it: the library's move along the surface), into the arrays;
//  6. the write-back: one pass over the agents that moved, into their transforms and
//     velocities. Stages 2 to 5 read and write no transform, only the arrays.
// Placement: agents enabled since the last frame are pending (their bodies stay out of the
// physics world, also while there is no surface yet) and are placed together before the agents
// move, each on the nearest walkable point within kPlacementReach, or on the nearest free spot
// around it where another agent already stands; an agent off the surface is tried again every
// frame.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/nav/CrowdSeparation.h"
#include "engine/nav/FreeSpotSearch.h"
#include "engine/nav/NavSurface.h"
#include "engine/scene/Math.h"

namespace td {
class NavMeshAgent;
class Rigidbody;
class Transform;
}  // namespace td

namespace td::nav {

class CrowdSteering {
 public:
  // How far (horizontally) an agent may be from the walkable surface to be placed on it.
  static constexpr float kPlacementReach = 1.0f;

  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  size_t agentCount() const { return agent_.size(); }

  // The surface the agents stand on (null: none, the agents wait). Polygons of another surface
  // mean nothing on this one: every agent on the old one finds its polygon again.
  void SetSurface(const NavSurface* surface);
  // Step 7: places the pending agents, then moves every agent on the surface. [Limit: dt >= 0]
  // seconds; with dt = 0 only the placement runs.
  void Move(float dt);
  // See Navigation::FreeSpots.
  int FreeSpots(Vector3 around, float radius, Vector3 ahead, int count, std::vector<Vector3>& spots);

 private:
  enum State : uint8_t { kPending,
                         kOnMesh,
                         kOffMesh };
  // The placement of a parent the agents are carried by: the members of a crowd share one.
  struct ParentFrame {
    const Transform* parent = nullptr;
    Matrix4x4 toWorld, toLocal;
    Quaternion inverseRotation;
  };

  // ---- placement ----
  void SetState(size_t i, State s);
  Rigidbody* BodyOf(size_t i);
  void DriveLateBody(size_t i);
  void PlaceAt(size_t i, Vector3 at, PolyRef ref);
  bool Place(size_t i, Vector3 from);
  void PlacePending();
  FreeSpotSearch SearchAround(float largestRadius);

  // ---- the pipeline's stages ----
  void CarryAndSeek(float dt);
  void ConstrainAll(float dt);
  void Constrain(uint32_t i, float dt);
  void WriteBackAll();
  void WriteBack(uint32_t i);

  void ForgetFrames();
  const ParentFrame& FrameOf(const Transform& parent) {
    return lastFrame_->parent == &parent ? *lastFrame_ : FrameOfAnother(parent);
  }
  const ParentFrame& FrameOfAnother(const Transform& parent);
  bool CarriedByAgent(const Transform& parent) const;
  Vector3 WorldPosition(const Transform& t);

  const NavSurface* surface_ = nullptr;

  // ---- agents, in flat arrays ----
  std::vector<NavMeshAgent*> agent_;
  std::vector<Transform*> transform_;  // the agent's own: it lives as long as the agent
  // The agent's own rigid body, if any: it dies with the agent's object, so it never dangles.
  std::vector<Rigidbody*> body_;
  std::vector<float> px_, py_, pz_;       // last written world position (on the surface)
  std::vector<float> vx_, vz_;            // steering velocity (relative to the carried frame)
  std::vector<float> facingX_, facingZ_;  // the way it was last turned to face (unit, across the ground)
  std::vector<PolyRef> poly_;
  std::vector<uint8_t> state_;  // State
  // No body was there when its state was last set: one added since is not driven yet.
  std::vector<uint8_t> bodyLate_;
  size_t pendingCount_ = 0;

  // ---- per-frame scratch ----
  std::vector<uint32_t> active_, pending_;
  std::vector<float> cx_, cz_, sx_, sz_, rad_;
  std::vector<uint8_t> resting_;
  // What the write-back owes each agent: its position, or its position and a new facing
  // toward (turnX, turnZ).
  enum Written : uint8_t { kUnwritten,
                           kMoved,
                           kTurned };
  std::vector<uint8_t> written_;
  std::vector<float> turnX_, turnZ_;
  // Some agent stands above another in its chain this frame: the write-back goes as the
  // constraint does, so that a rider is placed from where its carrier went (rare).
  bool agentsCarryAgents_ = false;
  float maxRadius_ = 0, maxStep_ = 0;
  CrowdSeparation separation_;
  std::array<ParentFrame, 4> frames_;
  ParentFrame* lastFrame_ = &frames_[0];
  size_t nextFrame_ = 0;
};

}  // namespace td::nav
