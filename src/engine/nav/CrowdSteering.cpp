#include "engine/nav/CrowdSteering.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"

namespace td::nav {

namespace {

// A transform that jumped further than this since the last frame was moved by game code:
// place it anew instead of sliding it along the surface.
constexpr float kTeleportDistance = 3.0f;
// An agent whose transform is within this (units) of where it was written last has not been
// moved by its parent or by game code since.
constexpr float kRestTolerance = 1e-4f;
// An agent turns to face its way over the ground when that way has turned by more than the
// angle of this cosine (about a degree).
constexpr float kFacingCosine = 0.99985f;

}  // namespace

void CrowdSteering::SetSurface(const NavSurface* surface) {
  surface_ = surface;
  for (size_t i = 0; i < agent_.size(); ++i)
    if (state_[i] == kOnMesh) Place(i, {px_[i], py_[i], pz_[i]});
}

void CrowdSteering::Move(float dt) {
  ForgetFrames();
  if (!surface_) return;  // pending agents wait for a surface
  if (pendingCount_ > 0) PlacePending();
  if (dt <= 0) return;
  CarryAndSeek(dt);
  separation_.Build(active_, sx_.data(), sz_.data(), rad_.data(), resting_.data(), maxRadius_, maxStep_);
  separation_.KeepApart(vx_.data(), vz_.data(), dt);
  separation_.CorrectOverlaps(surface_, poly_.data());
  ConstrainAll(dt);
  WriteBackAll();
}

// ---- agents and their placement ----

void CrowdSteering::AddAgent(NavMeshAgent& a) {
  if (a.slot_.value >= 0) return;
  a.slot_.value = static_cast<int>(agent_.size());
  agent_.push_back(&a);
  transform_.push_back(&a.transform());
  body_.push_back(a.GetComponent<Rigidbody>());
  px_.push_back(0);
  py_.push_back(0);
  pz_.push_back(0);
  vx_.push_back(0);
  vz_.push_back(0);
  facingX_.push_back(0);
  facingZ_.push_back(0);
  poly_.push_back(0);
  state_.push_back(kOffMesh);
  bodyLate_.push_back(0);
  a.velocity_ = {};
  // Placed with the others enabled in this frame, before the agents move; until then it owns
  // the position (its body does not fall).
  SetState(agent_.size() - 1, kPending);
}

void CrowdSteering::RemoveAgent(NavMeshAgent& a) {
  const int slot = a.slot_.value;
  if (slot < 0 || slot >= static_cast<int>(agent_.size()) || agent_[slot] != &a) return;
  const size_t i = static_cast<size_t>(slot), last = agent_.size() - 1;
  if (state_[i] == kPending) --pendingCount_;
  auto drop = [&](auto& v) {
    v[i] = v[last];
    v.pop_back();
  };
  drop(agent_);
  drop(transform_);
  drop(body_);
  drop(px_);
  drop(py_);
  drop(pz_);
  drop(vx_);
  drop(vz_);
  drop(facingX_);
  drop(facingZ_);
  drop(poly_);
  drop(state_);
  drop(bodyLate_);
  if (i != last) agent_[i]->slot_.value = slot;
  a.slot_.value = -1;
}

void CrowdSteering::SetState(size_t i, State s) {
  if (state_[i] == kPending) --pendingCount_;
  state_[i] = s;
  if (s == kPending) ++pendingCount_;
  const bool on = s == kOnMesh;
  agent_[i]->onNavMesh_ = on;
  if (!on) agent_[i]->velocity_ = {};
  // A pending agent keeps its body out of the physics world too: it is only waiting for a
  // surface, and an agent far from the surface is told apart from it only once there is one.
  Rigidbody* b = BodyOf(i);
  if (b) {
    b->SetDrivenByAgent(s != kOffMesh);
    b->SetAwaitingPlacement(s == kPending);
  }
  bodyLate_[i] = b == nullptr;
}

// A body added after the agent was placed is driven by it from now on. Only such an agent
// looks: nothing but the agent's own states changes whether its body is driven.
void CrowdSteering::DriveLateBody(size_t i) {
  Rigidbody* b = BodyOf(i);
  if (!b) return;
  if (!b->drivenByAgent()) b->SetDrivenByAgent(true);
  bodyLate_[i] = 0;
}

// Looked up again while missing: a body may be added after the agent.
Rigidbody* CrowdSteering::BodyOf(size_t i) {
  if (!body_[i]) body_[i] = agent_[i]->GetComponent<Rigidbody>();
  return body_[i];
}

void CrowdSteering::PlaceAt(size_t i, Vector3 at, PolyRef ref) {
  poly_[i] = ref;
  px_[i] = at.x;
  py_[i] = at.y;
  pz_[i] = at.z;
  agent_[i]->transform().SetPosition(at);
  SetState(i, kOnMesh);
}

// Puts agent i on the nearest walkable point, or leaves it off the surface where it is.
bool CrowdSteering::Place(size_t i, Vector3 from) {
  PolyRef ref;
  Vector3 hit;
  if (!surface_ || !surface_->Nearest(from, kPlacementReach, NavSurface::kPlacementHeight, ref, hit)) {
    SetState(i, kOffMesh);
    return false;
  }
  PlaceAt(i, hit, ref);
  return true;
}

// A search clear of every agent on the surface as it stands now.
FreeSpotSearch CrowdSteering::SearchAround(float largestRadius) {
  Discs occupied;
  float maxRadius = largestRadius;
  for (size_t i = 0; i < agent_.size(); ++i) {
    if (state_[i] != kOnMesh) continue;
    const Vector3 p = WorldPosition(agent_[i]->transform());
    occupied.Add(p.x, p.z, std::max(0.01f, agent_[i]->radius));
    maxRadius = std::max(maxRadius, occupied.radius.back());
  }
  return FreeSpotSearch(*surface_, std::move(occupied), maxRadius);
}

// The agents enabled since the last frame, together: each on the nearest walkable point if
// nothing stands there, else on the nearest free spot around it, so that members cloned on one
// spot start side by side instead of on top of one another. Agents enabled one after the other
// at (nearly) one point are one group: they take the free spots around where the first of them
// was placed, also those whose own point lies off the road (thousands of members cloned a hair
// apart along a line reach well beyond its edge).
void CrowdSteering::PlacePending() {
  pending_.clear();
  float largest = 0.01f;
  for (size_t i = 0; i < agent_.size(); ++i)
    if (state_[i] == kPending) {
      pending_.push_back(static_cast<uint32_t>(i));
      largest = std::max(largest, agent_[i]->radius);
    }
  if (pending_.empty()) return;
  FreeSpotSearch search = SearchAround(largest);
  Vector3 anchor, previous;
  bool grouped = false;
  // Polygons that may hold the next agent's point (NearestFrom makes sure): the one the agent
  // before was placed on, and the one under the point it was cloned at (for a group cloned along
  // a line, the placed spots lie elsewhere).
  PolyRef hint = 0, wantedHint = 0;
  for (uint32_t i : pending_) {
    const Vector3 wanted = WorldPosition(agent_[i]->transform());
    const float r = std::max(0.01f, agent_[i]->radius);
    const float join = 0.25f * 2 * r * FreeSpotSearch::kSpotSpacing;
    const float jx = wanted.x - previous.x, jz = wanted.z - previous.z;
    grouped = grouped && jx * jx + jz * jz < join * join;
    previous = wanted;
    PolyRef ref = 0;
    Vector3 hit;
    const bool near = surface_->NearestFrom(hint, wanted, ref, hit) || surface_->NearestFrom(wantedHint, wanted, ref, hit) ||
                      surface_->Nearest(wanted, kPlacementReach, NavSurface::kPlacementHeight, ref, hit);
    if (near) wantedHint = ref;
    if (!grouped) {
      if (!near) {
        SetState(i, kOffMesh);
        continue;
      }
      anchor = hit;
      grouped = true;
    }
    Vector3 spot = hit;
    if (!near || !search.Free(hit.x, hit.z, r)) {
      search.Begin(anchor, r, Vector3{});
      if (!search.Next(spot, ref)) {
        if (!near) {  // the surface around is full
          SetState(i, kOffMesh);
          continue;
        }
        spot = hit;  // the steering parts them
      }
    }
    search.Take(spot, r);
    PlaceAt(i, spot, ref);
    hint = ref;
  }
}

int CrowdSteering::FreeSpots(Vector3 around, float radius, Vector3 ahead, int count, std::vector<Vector3>& spots) {
  if (!surface_ || count <= 0) return 0;
  radius = std::max(0.01f, radius);
  ahead.y = 0;
  const float length = ahead.magnitude();
  ahead = length > 1e-6f ? ahead / length : Vector3{};
  ForgetFrames();  // the parents may have moved since the agents did
  FreeSpotSearch search = SearchAround(radius);
  search.Begin(around, radius, ahead);
  int found = 0;
  Vector3 spot;
  PolyRef ref;
  while (found < count && search.Next(spot, ref)) {
    search.Take(spot, radius);
    spots.push_back(spot);
    ++found;
  }
  return found;
}

// ---- the pipeline's stages ----

// 1. Carry and seek: start from where the parent took the transform, steer toward the
//    destination with arrival, within the acceleration limit.
void CrowdSteering::CarryAndSeek(float dt) {
  const size_t n = agent_.size();
  active_.clear();
  cx_.resize(n);
  cz_.resize(n);
  sx_.resize(n);
  sz_.resize(n);
  rad_.resize(n);
  resting_.resize(n);
  turnX_.resize(n);
  turnZ_.resize(n);
  written_.assign(n, kUnwritten);
  maxRadius_ = 0.05f;
  maxStep_ = 0;
  for (size_t i = 0; i < n; ++i) {
    NavMeshAgent& a = *agent_[i];
    Vector3 start = WorldPosition(*transform_[i]);
    if (state_[i] != kOnMesh) {
      if (!Place(i, start)) continue;  // still far from the surface: physics keeps it
      start = {px_[i], py_[i], pz_[i]};
    } else if (std::fabs(start.x - px_[i]) + std::fabs(start.z - pz_[i]) > kTeleportDistance) {
      if (!Place(i, start)) continue;
      start = {px_[i], py_[i], pz_[i]};
    } else if (bodyLate_[i]) {
      DriveLateBody(i);
    }
    sx_[i] = start.x;
    sz_[i] = start.z;
    rad_[i] = std::max(0.01f, a.radius);
    maxRadius_ = std::max(maxRadius_, rad_[i]);
    active_.push_back(static_cast<uint32_t>(i));
    // An agent that stands still where it was left, with nowhere to go (an enemy waiting for
    // the crowd), has nothing to steer: it only stands in its neighbours' way.
    resting_[i] = (a.speed <= 0 || !a.hasDestination_) && vx_[i] == 0 && vz_[i] == 0 &&
                  std::fabs(start.x - px_[i]) < kRestTolerance && std::fabs(start.z - pz_[i]) < kRestTolerance;
    if (resting_[i]) continue;
    const float speed = std::max(0.f, a.speed), accel = std::max(1e-3f, a.acceleration);
    const float dx = a.destination_.x - start.x, dz = a.destination_.z - start.z;
    const float dist = std::sqrt(dx * dx + dz * dz);
    const float slowDown = std::max(0.5f, speed * speed / (2 * accel));
    float wantX = 0, wantZ = 0;
    if (a.hasDestination_ && dist > 1e-4f) {
      const float want = speed * std::min(1.0f, dist / slowDown);
      wantX = dx / dist * want;
      wantZ = dz / dist * want;
    }
    float dvx = wantX - vx_[i], dvz = wantZ - vz_[i];
    const float dv = std::sqrt(dvx * dvx + dvz * dvz), maxDv = accel * dt;
    if (dv > maxDv) {
      dvx *= maxDv / dv;
      dvz *= maxDv / dv;
    }
    vx_[i] += dvx;
    vz_[i] += dvz;
    if (std::fabs(vx_[i]) < 1e-6f && std::fabs(vz_[i]) < 1e-6f) vx_[i] = vz_[i] = 0;
    maxStep_ = std::max(maxStep_, std::sqrt(vx_[i] * vx_[i] + vz_[i] * vz_[i]) * dt);
  }
}

// 5. Surface constraint, for every agent that moved or was pushed: the arrays only.
void CrowdSteering::ConstrainAll(float dt) {
  const uint32_t m = separation_.size();
  for (uint32_t e = 0; e < m; ++e) {
    const uint32_t i = separation_.agentAt(e);
    cx_[i] = separation_.correctedX(e);
    cz_[i] = separation_.correctedZ(e);
    if (!separation_.restingAt(e) || cx_[i] != sx_[i] || cz_[i] != sz_[i]) Constrain(i, dt);
  }
}

void CrowdSteering::Constrain(uint32_t i, float dt) {
  float x = cx_[i], z = cz_[i];
  const SurfacePolygon* info = surface_->Info(poly_[i]);
  float y;
  if (info && info->Contains(x, z)) {
    y = surface_->SurfaceHeight(*info, x, z);
  } else {
    const float startPos[3] = {px_[i], py_[i], pz_[i]};
    const float endPos[3] = {x, py_[i], z};
    float result[3];
    PolyRef reached = 0;
    if (surface_->MoveAlongSurface(poly_[i], startPos, endPos, result, reached)) {
      poly_[i] = reached;
      x = result[0];
      z = result[2];
    } else {
      x = px_[i];
      z = pz_[i];
    }
    y = surface_->HeightAt(poly_[i], x, z, py_[i]);
  }
  // Keep only the part of the steering velocity the agent really achieved: a blocked agent has
  // to speed up again instead of pressing into its neighbours, and a push by a neighbour never
  // turns into speed of its own.
  const float v2 = vx_[i] * vx_[i] + vz_[i] * vz_[i];
  if (v2 > 1e-8f) {
    const float achieved = ((x - sx_[i]) * vx_[i] + (z - sz_[i]) * vz_[i]) / (v2 * dt);
    const float keep = std::clamp(achieved, 0.0f, 1.0f);
    vx_[i] *= keep;
    vz_[i] *= keep;
  }
  // Face the way the agent goes over the ground (carry included), once it really goes; a turn
  // of less than about a degree since the last one is not worth a new rotation.
  const float mx = x - px_[i], mz = z - pz_[i];
  const float m2 = mx * mx + mz * mz;
  written_[i] = kMoved;
  if (m2 > 0.25f * dt * dt) {
    const float length = std::sqrt(m2), ux = mx / length, uz = mz / length;
    if (ux * facingX_[i] + uz * facingZ_[i] < kFacingCosine) {
      facingX_[i] = ux;
      facingZ_[i] = uz;
      turnX_[i] = mx;
      turnZ_[i] = mz;
      written_[i] = kTurned;
    }
  }
  px_[i] = x;
  py_[i] = y;
  pz_[i] = z;
  // An agent carrying agents places its riders by where it stands: written at once, so that
  // those constrained after it are placed from where it went.
  if (agentsCarryAgents_) WriteBack(i);
}

// 6. The write-back: every agent the step moved, in one pass over the arrays in the agents'
//    order, into its transform (relative to the parent that carried it) and its velocity.
void CrowdSteering::WriteBackAll() {
  if (agentsCarryAgents_) return;  // written as they went
  for (uint32_t i : active_)
    if (written_[i] != kUnwritten) WriteBack(i);
}

void CrowdSteering::WriteBack(uint32_t i) {
  agent_[i]->velocity_ = {vx_[i], 0, vz_[i]};
  Transform& t = *transform_[i];
  const Transform* parent = t.parent();
  const ParentFrame* f = parent ? &FrameOf(*parent) : nullptr;
  const Vector3 at{px_[i], py_[i], pz_[i]};
  t.SetLocalPosition(f ? f->toLocal.MultiplyPoint(at) : at);
  if (written_[i] == kTurned) {
    const Quaternion facing = Quaternion::LookRotation({turnX_[i], 0, turnZ_[i]});
    t.SetLocalRotation(f ? (f->inverseRotation * facing).normalized() : facing);
  }
  written_[i] = kUnwritten;
  if (lastFrame_->parent == &t) lastFrame_->parent = nullptr;  // an agent carrying agents has just moved
}

void CrowdSteering::ForgetFrames() {
  for (ParentFrame& f : frames_) f.parent = nullptr;
  lastFrame_ = &frames_[0];
  agentsCarryAgents_ = false;
}

// The frame of a parent other than the last one asked for. The frames of the few parents seen
// this frame are kept (the crowd's and each enemy group's, whose members come in any order):
// nothing moves them while the agents move. Once some agent carries agents, only the frame of
// the last parent is kept, and an agent that carries the agents of that frame drops it when it
// moves.
const CrowdSteering::ParentFrame& CrowdSteering::FrameOfAnother(const Transform& parent) {
  if (!agentsCarryAgents_) {
    for (ParentFrame& kept : frames_)
      if (kept.parent == &parent) return *(lastFrame_ = &kept);
    lastFrame_ = &frames_[nextFrame_];
    nextFrame_ = (nextFrame_ + 1) % frames_.size();
  }
  ParentFrame& f = *lastFrame_;
  f.parent = &parent;
  f.toWorld = parent.localToWorldMatrix();
  f.toLocal = f.toWorld.inverseAffine();
  f.inverseRotation = parent.rotation().inverse();
  if (!agentsCarryAgents_) agentsCarryAgents_ = CarriedByAgent(parent);
  return f;
}

// True when an agent of this steering stands anywhere above `parent` in its chain (the parent
// included): moving that agent moves what `parent` carries.
bool CrowdSteering::CarriedByAgent(const Transform& parent) const {
  for (const Transform* at = &parent; at; at = at->parent()) {
    const NavMeshAgent* agent = at->gameObject().GetComponent<NavMeshAgent>();
    if (agent && agent->slot_.value >= 0) return true;
  }
  return false;
}

Vector3 CrowdSteering::WorldPosition(const Transform& t) {
  return t.parent() ? FrameOf(*t.parent()).toWorld.MultiplyPoint(t.localPosition()) : t.localPosition();
}

}  // namespace td::nav
