#include "platform/nav/DetourNavigation.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/Walkable.h"
#include "platform/physics/Rigidbody.h"

namespace td {

namespace {

// Voxel sizes of the mesh build (units): fine enough that the erosion by an agent's radius of
// 0.25 is exact, coarse enough that a 1000-unit track builds in a fraction of a second.
constexpr float kCellSize = 0.125f;
constexpr float kCellHeight = 0.1f;
constexpr float kErodeRadius = 0.25f;
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentClimb = 0.4f;
constexpr int kMaxVisited = 16;
// A transform that jumped further than this since the last frame was moved by game code:
// place it anew instead of sliding it along the surface.
constexpr float kTeleportDistance = 3.0f;
// Neighbours closer than their radii plus kBlockMargin (units) stop approaching each other;
// the grid's cells are kGridMargin wider than two radii so that a pair that closes in within
// one frame is still found in neighbouring cells.
constexpr float kBlockMargin = 0.04f;
constexpr float kGridMargin = 0.2f;

struct Plane {
  Vector3 point;
  Vector3 normal{0, 1, 0};
  float HeightAt(float x, float z) const {
    return point.y - (normal.x * (x - point.x) + normal.z * (z - point.z)) / normal.y;
  }
};

struct PolyInfo {
  float x[DT_VERTS_PER_POLYGON], z[DT_VERTS_PER_POLYGON];
  int count = 0;
  Plane plane;
  // Convex and wound consistently: inside means on one side of every edge.
  bool Contains(float px, float pz) const {
    bool pos = false, neg = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
      const float cross = (x[i] - x[j]) * (pz - z[j]) - (z[i] - z[j]) * (px - x[j]);
      pos |= cross > 0;
      neg |= cross < 0;
      if (pos && neg) return false;
    }
    return true;
  }
};

struct WalkableBox {
  Matrix4x4 toWorld, toLocal;
  Vector3 center, size;
};

}  // namespace

struct DetourNavigation::Impl {
  std::vector<Walkable*> walkables;
  std::vector<float> signature;
  bool walkablesChanged = true;

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  std::vector<PolyInfo> polys;
  dtPolyRef polyBase = 0;

  // ---- agents, in flat arrays ----
  std::vector<NavMeshAgent*> agent;
  // The agent's own rigid body, if any: it dies with the agent's object, so it never dangles.
  std::vector<Rigidbody*> body;
  std::vector<float> px, py, pz;  // last written world position (on the mesh)
  std::vector<float> vx, vz;      // steering velocity (relative to the carried frame)
  std::vector<dtPolyRef> poly;
  std::vector<uint8_t> onMesh;
  // Per-frame scratch.
  std::vector<uint32_t> active;
  std::vector<float> cx, cz, sx, sz, rad;
  std::vector<uint32_t> bucketStart, bucketFill, entries, entryBucket;
  std::vector<std::pair<uint32_t, uint32_t>> near;
  // The placement of the last parent seen: the members of a crowd share one, and nothing
  // moves it while the agents move.
  struct ParentFrame {
    const Transform* parent = nullptr;
    Matrix4x4 toWorld, toLocal;
    Quaternion inverseRotation;
  } frame;
  float gridCell = 1, gridMinX = 0, gridMinZ = 0;
  int gridX = 1, gridZ = 1;

  Impl() { filter.setIncludeFlags(0xffff); }
  ~Impl() { FreeMesh(); }

  void FreeMesh() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    polys.clear();
  }

  // ---- the mesh ----

  std::vector<WalkableBox> Boxes() const {
    std::vector<WalkableBox> boxes;
    for (Walkable* w : walkables) {
      WalkableBox b;
      b.toWorld = w->transform().localToWorldMatrix();
      b.toLocal = b.toWorld.inverseAffine();
      b.center = w->center;
      b.size = w->size;
      boxes.push_back(b);
    }
    return boxes;
  }

  bool SignatureChanged() {
    std::vector<float> now;
    now.reserve(walkables.size() * 22);
    for (Walkable* w : walkables) {
      const Matrix4x4 m = w->transform().localToWorldMatrix();
      now.insert(now.end(), m.m, m.m + 16);
      for (float f : {w->center.x, w->center.y, w->center.z, w->size.x, w->size.y, w->size.z}) now.push_back(f);
    }
    if (now == signature) return false;
    signature.swap(now);
    return true;
  }

  void UpdateMesh() {
    const bool moved = SignatureChanged();
    if (!walkablesChanged && !moved) return;
    walkablesChanged = false;
    Build(Boxes());
    // Polygon references of the old mesh mean nothing now: find every agent's polygon again.
    for (size_t i = 0; i < agent.size(); ++i)
      if (onMesh[i]) Place(i, {px[i], py[i], pz[i]});
  }

  static Plane TopPlaneOf(const WalkableBox& b) {
    Plane p;
    p.point = b.toWorld.MultiplyPoint(b.center + Vector3{0, b.size.y * 0.5f, 0});
    const Vector3 up = b.toWorld.MultiplyVector(Vector3::up()).normalized();
    if (up.y > 0.1f) p.normal = up;
    return p;
  }

  void Build(const std::vector<WalkableBox>& boxes) {
    FreeMesh();
    if (boxes.empty()) return;
    // The top face of every box, two triangles wound so that Recast sees them facing up.
    std::vector<float> verts;
    std::vector<int> tris;
    for (const WalkableBox& b : boxes) {
      const Vector3 h = b.size * 0.5f;
      const int base = static_cast<int>(verts.size() / 3);
      for (Vector3 corner : {Vector3{-h.x, h.y, -h.z}, Vector3{h.x, h.y, -h.z}, Vector3{h.x, h.y, h.z}, Vector3{-h.x, h.y, h.z}}) {
        const Vector3 w = b.toWorld.MultiplyPoint(b.center + corner);
        verts.insert(verts.end(), {w.x, w.y, w.z});
      }
      for (int t : {0, 1, 2, 0, 2, 3}) tris.push_back(base + t);
      auto vertex = [&](int k) { return Vector3{verts[3 * k], verts[3 * k + 1], verts[3 * k + 2]}; };
      const Vector3 n = Vector3::Cross(vertex(base + 1) - vertex(base), vertex(base + 2) - vertex(base));
      if (n.y < 0) {
        std::swap(tris[tris.size() - 5], tris[tris.size() - 4]);
        std::swap(tris[tris.size() - 2], tris[tris.size() - 1]);
      }
    }
    const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tris.size() / 3);

    rcConfig cfg{};
    cfg.cs = kCellSize;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = 50;
    cfg.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(kAgentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(kErodeRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmin[0] -= 1;
    cfg.bmin[1] -= 1;
    cfg.bmin[2] -= 1;
    cfg.bmax[0] += 1;
    cfg.bmax[1] += kAgentHeight + 1;
    cfg.bmax[2] += 1;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    bool ok = rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    if (ok) {
      rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
      ok = rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb);
    }
    if (ok) {
      rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
      ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
           rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) &&
           rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
           rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
           rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
           rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    }
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (ok && pmesh->npolys > 0) {
      for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
      dtNavMeshCreateParams params{};
      params.verts = pmesh->verts;
      params.vertCount = pmesh->nverts;
      params.polys = pmesh->polys;
      params.polyAreas = pmesh->areas;
      params.polyFlags = pmesh->flags;
      params.polyCount = pmesh->npolys;
      params.nvp = pmesh->nvp;
      params.detailMeshes = dmesh->meshes;
      params.detailVerts = dmesh->verts;
      params.detailVertsCount = dmesh->nverts;
      params.detailTris = dmesh->tris;
      params.detailTriCount = dmesh->ntris;
      params.walkableHeight = kAgentHeight;
      params.walkableRadius = kErodeRadius;
      params.walkableClimb = kAgentClimb;
      rcVcopy(params.bmin, pmesh->bmin);
      rcVcopy(params.bmax, pmesh->bmax);
      params.cs = cfg.cs;
      params.ch = cfg.ch;
      params.buildBvTree = true;
      ok = dtCreateNavMeshData(&params, &data, &dataSize);
    } else {
      ok = false;
    }
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    if (!ok) {
      std::fprintf(stderr, "troopdash: navigation mesh: the walkable boxes gave no walkable surface\n");
      return;
    }
    mesh = dtAllocNavMesh();
    query = dtAllocNavMeshQuery();
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA)) || dtStatusFailed(query->init(mesh, 2048))) {
      std::fprintf(stderr, "troopdash: navigation mesh: Detour refused the built mesh\n");
      FreeMesh();
      return;
    }
    CachePolygons(boxes);
  }

  // Per polygon: its outline for the inside test, and the plane of the walkable top it lies on.
  void CachePolygons(const std::vector<WalkableBox>& boxes) {
    const dtNavMesh& m = *mesh;
    const dtMeshTile* tile = m.getTile(0);
    polyBase = m.getPolyRefBase(tile);
    polys.assign(static_cast<size_t>(tile->header->polyCount), PolyInfo{});
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& src = tile->polys[p];
      PolyInfo& info = polys[static_cast<size_t>(p)];
      info.count = src.vertCount;
      Vector3 centroid;
      for (int k = 0; k < src.vertCount; ++k) {
        const float* v = &tile->verts[src.verts[k] * 3];
        info.x[k] = v[0];
        info.z[k] = v[2];
        centroid += Vector3{v[0], v[1], v[2]};
      }
      if (src.vertCount > 0) centroid = centroid / static_cast<float>(src.vertCount);
      info.plane.point = centroid;
      float best = 1.0f;  // a box top further than this from the polygon is another surface
      for (const WalkableBox& b : boxes) {
        const Vector3 local = b.toLocal.MultiplyPoint(centroid) - b.center;
        if (std::fabs(local.x) > b.size.x * 0.5f + 0.01f || std::fabs(local.z) > b.size.z * 0.5f + 0.01f) continue;
        const Plane top = TopPlaneOf(b);
        const float gap = std::fabs(top.HeightAt(centroid.x, centroid.z) - centroid.y);
        if (gap < best) {
          best = gap;
          info.plane = top;
        }
      }
    }
  }

  const PolyInfo* Info(dtPolyRef ref) const {
    if (!mesh || ref == 0) return nullptr;
    const unsigned index = mesh->decodePolyIdPoly(ref);
    return index < polys.size() ? &polys[index] : nullptr;
  }

  float HeightAt(dtPolyRef ref, float x, float z, float fallback) const {
    const PolyInfo* info = Info(ref);
    return info ? info->plane.HeightAt(x, z) : fallback;
  }

  bool Nearest(Vector3 p, float reach, float height, dtPolyRef& ref, Vector3& hit) const {
    if (!query) return false;
    const float center[3] = {p.x, p.y, p.z};
    const float extents[3] = {reach, height, reach};
    float nearest[3];
    ref = 0;
    if (dtStatusFailed(query->findNearestPoly(center, extents, &filter, &ref, nearest)) || ref == 0) return false;
    // Inside the polygon the nearest point is the point itself; Detour's detail mesh would
    // nudge it by a voxel's rounding.
    const PolyInfo* info = Info(ref);
    if (info && info->Contains(p.x, p.z)) {
      nearest[0] = p.x;
      nearest[2] = p.z;
    }
    hit = {nearest[0], HeightAt(ref, nearest[0], nearest[2], nearest[1]), nearest[2]};
    return true;
  }

  // ---- agents ----

  void SetOnMesh(size_t i, bool on) {
    onMesh[i] = on;
    agent[i]->onNavMesh_ = on;
    if (!on) agent[i]->velocity_ = {};
    if (Rigidbody* b = BodyOf(i)) b->SetDrivenByAgent(on);
  }

  // Looked up again while missing: a body may be added after the agent.
  Rigidbody* BodyOf(size_t i) {
    if (!body[i]) body[i] = agent[i]->GetComponent<Rigidbody>();
    return body[i];
  }

  // Puts agent i on the nearest walkable point, or leaves it off the mesh where it is.
  bool Place(size_t i, Vector3 from) {
    dtPolyRef ref;
    Vector3 hit;
    if (!Nearest(from, DetourNavigation::kPlacementReach, DetourNavigation::kPlacementHeight, ref, hit)) {
      SetOnMesh(i, false);
      return false;
    }
    poly[i] = ref;
    px[i] = hit.x;
    py[i] = hit.y;
    pz[i] = hit.z;
    agent[i]->transform().SetPosition(hit);
    SetOnMesh(i, true);
    return true;
  }

  void AddAgent(NavMeshAgent& a) {
    if (a.slot_.value >= 0) return;
    a.slot_.value = static_cast<int>(agent.size());
    agent.push_back(&a);
    body.push_back(a.GetComponent<Rigidbody>());
    px.push_back(0);
    py.push_back(0);
    pz.push_back(0);
    vx.push_back(0);
    vz.push_back(0);
    poly.push_back(0);
    onMesh.push_back(0);
    a.velocity_ = {};
    // Placed at once when the mesh is current; otherwise once it has been rebuilt this frame.
    // Until then the agent keeps its body from falling: it owns the position from enabling on.
    if (!walkablesChanged) {
      Place(agent.size() - 1, a.transform().position());
    } else if (Rigidbody* b = body.back()) {
      b->SetDrivenByAgent(true);
    }
  }

  void RemoveAgent(NavMeshAgent& a) {
    const int slot = a.slot_.value;
    if (slot < 0 || slot >= static_cast<int>(agent.size()) || agent[slot] != &a) return;
    const size_t i = static_cast<size_t>(slot), last = agent.size() - 1;
    auto drop = [&](auto& v) {
      v[i] = v[last];
      v.pop_back();
    };
    drop(agent);
    drop(body);
    drop(px);
    drop(py);
    drop(pz);
    drop(vx);
    drop(vz);
    drop(poly);
    drop(onMesh);
    if (i != last) agent[i]->slot_.value = slot;
    a.slot_.value = -1;
  }

  const ParentFrame& FrameOf(const Transform& parent) {
    if (frame.parent != &parent) {
      frame.parent = &parent;
      frame.toWorld = parent.localToWorldMatrix();
      frame.toLocal = frame.toWorld.inverseAffine();
      frame.inverseRotation = parent.rotation().inverse();
    }
    return frame;
  }
  Vector3 WorldPosition(const Transform& t) {
    return t.parent() ? FrameOf(*t.parent()).toWorld.MultiplyPoint(t.localPosition()) : t.localPosition();
  }

  void Move(float dt) {
    frame.parent = nullptr;
    UpdateMesh();
    if (!query || dt <= 0) return;
    const size_t n = agent.size();
    active.clear();
    cx.resize(n);
    cz.resize(n);
    sx.resize(n);
    sz.resize(n);
    rad.resize(n);
    float maxRadius = 0.05f;

    // 1. Carry and seek: start from where the parent took the transform, steer toward the
    //    destination with arrival, within the acceleration limit.
    for (size_t i = 0; i < n; ++i) {
      NavMeshAgent& a = *agent[i];
      Vector3 start = WorldPosition(a.transform());
      if (!onMesh[i]) {
        if (!Place(i, start)) continue;  // still far from the mesh: physics keeps it
        start = {px[i], py[i], pz[i]};
      } else if (std::fabs(start.x - px[i]) + std::fabs(start.z - pz[i]) > kTeleportDistance) {
        if (!Place(i, start)) continue;
        start = {px[i], py[i], pz[i]};
      } else if (Rigidbody* b = BodyOf(i); b && !b->drivenByAgent()) {
        b->SetDrivenByAgent(true);  // a body added after the agent was placed
      }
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
      float dvx = wantX - vx[i], dvz = wantZ - vz[i];
      const float dv = std::sqrt(dvx * dvx + dvz * dvz), maxDv = accel * dt;
      if (dv > maxDv) {
        dvx *= maxDv / dv;
        dvz *= maxDv / dv;
      }
      vx[i] += dvx;
      vz[i] += dvz;
      sx[i] = start.x;
      sz[i] = start.z;
      rad[i] = std::max(0.01f, a.radius);
      maxRadius = std::max(maxRadius, rad[i]);
      active.push_back(static_cast<uint32_t>(i));
    }

    // 2. Separation over a uniform grid of the start positions: neighbours closer than their
    //    radii plus kBlockMargin stop approaching each other (each loses the part of its velocity
    //    that points at the other), so a crowd pressing on its leader builds up no pressure;
    //    then overlap-correction passes push every overlapping pair apart, each
    //    by half the overlap, positions updated in place.
    BuildGrid(2 * maxRadius + kGridMargin);
    near.clear();
    VisitPairs([&](uint32_t i, uint32_t j) {
      float nx = sx[j] - sx[i], nz = sz[j] - sz[i];
      const float d2 = nx * nx + nz * nz, gridReach = rad[i] + rad[j] + kGridMargin;
      if (d2 >= gridReach * gridReach) return;
      near.push_back({i, j});  // may overlap once both have moved: the correction looks again
      const float reach = rad[i] + rad[j] + kBlockMargin;
      if (d2 >= reach * reach || d2 < 1e-10f) return;
      const float d = std::sqrt(d2);
      nx /= d;
      nz /= d;
      // Each agent gives up only its own motion toward the other: no push is handed on
      // through a crowd, so the agents behind do not squeeze the ones in front. Half of what it
      // gives up turns into a sidestep, so that agents queued behind one another walk round
      // instead of waiting in a line (members cloned on one diagonal would otherwise stay on it).
      const float towardJ = vx[i] * nx + vz[i] * nz;
      if (towardJ > 0) Sidestep(i, nx, nz, towardJ);
      const float towardI = -(vx[j] * nx + vz[j] * nz);
      if (towardI > 0) Sidestep(j, -nx, -nz, towardI);
    });
    for (uint32_t i : active) {
      cx[i] = sx[i] + vx[i] * dt;
      cz[i] = sz[i] + vz[i] * dt;
    }
    // Two passes: the sidesteps can push an agent into a third one that a single pass, done
    // pair by pair, has already settled.
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& [i, j] : near) Correct(i, j);

    // 3. Surface constraint and write-back.
    for (uint32_t i : active) Constrain(i, dt);
  }


  // Removes agent i's velocity along the unit vector (nx, nz) towards a neighbour, `toward`
  // units per second of it. An agent heading almost straight at its neighbour would be left
  // with nothing and wait behind it for ever (members cloned on one diagonal would stay on
  // it): that one turns half of it into a sidestep, to a side fixed by its index.
  void Sidestep(uint32_t i, float nx, float nz, float toward) {
    vx[i] -= nx * toward;
    vz[i] -= nz * toward;
    const float sideways = std::fabs(nx * vz[i] - nz * vx[i]);
    if (sideways > 0.2f * toward) return;
    const float side = (i & 1u) ? 0.5f : -0.5f;
    vx[i] -= nz * side * toward;
    vz[i] += nx * side * toward;
  }

  // A dense grid over the agents' bounding rectangle, filled by counting: no hashing, and the
  // agents come out ordered by cell, x fastest, so neighbours sit close together.
  void BuildGrid(float cell) {
    const size_t m = active.size();
    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;
    for (uint32_t i : active) {
      minX = std::min(minX, sx[i]);
      maxX = std::max(maxX, sx[i]);
      minZ = std::min(minZ, sz[i]);
      maxZ = std::max(maxZ, sz[i]);
    }
    if (m == 0) minX = minZ = maxX = maxZ = 0;
    // Agents spread far apart would need a huge grid: coarser cells keep it near 4 per agent.
    const float area = (maxX - minX + cell) * (maxZ - minZ + cell);
    const float cap = 4.0f * static_cast<float>(m) + 4096.0f;
    if (area / (cell * cell) > cap) cell = std::sqrt(area / cap);
    gridCell = cell;
    gridMinX = minX;
    gridMinZ = minZ;
    gridX = static_cast<int>((maxX - minX) / cell) + 1;
    gridZ = static_cast<int>((maxZ - minZ) / cell) + 1;
    const size_t cells = static_cast<size_t>(gridX) * static_cast<size_t>(gridZ);
    bucketStart.assign(cells + 1, 0);
    entryBucket.resize(m);
    entries.resize(m);
    for (size_t k = 0; k < m; ++k) {
      entryBucket[k] = CellIndex(sx[active[k]], sz[active[k]]);
      ++bucketStart[entryBucket[k] + 1];
    }
    for (size_t c = 0; c < cells; ++c) bucketStart[c + 1] += bucketStart[c];
    bucketFill.assign(bucketStart.begin(), bucketStart.end() - 1);
    for (size_t k = 0; k < m; ++k) entries[bucketFill[entryBucket[k]]++] = active[k];
  }

  uint32_t CellIndex(float x, float z) const {
    const int cx = std::min(gridX - 1, static_cast<int>((x - gridMinX) / gridCell));
    const int cz = std::min(gridZ - 1, static_cast<int>((z - gridMinZ) / gridCell));
    return static_cast<uint32_t>(cz * gridX + cx);
  }

  // Every pair of agents in neighbouring cells once: an agent meets the later agents of its
  // own cell and every agent of the four cells ahead of it (the other four cells meet it from
  // their side).
  template <class Visit>
  void VisitPairs(Visit&& visit) {
    static constexpr int kAhead[4][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}};
    const size_t m = active.size();
    for (uint32_t e = 0; e < m; ++e) {
      const uint32_t i = entries[e];
      const uint32_t own = CellIndex(sx[i], sz[i]);
      for (uint32_t f = e + 1; f < bucketStart[own + 1]; ++f) visit(i, entries[f]);
      const int gx = static_cast<int>(own % static_cast<uint32_t>(gridX));
      const int gz = static_cast<int>(own / static_cast<uint32_t>(gridX));
      for (const auto& o : kAhead) {
        const int x = gx + o[0], z = gz + o[1];
        if (x < 0 || x >= gridX || z < 0 || z >= gridZ) continue;
        const uint32_t b = static_cast<uint32_t>(z * gridX + x);
        for (uint32_t f = bucketStart[b]; f < bucketStart[b + 1]; ++f) visit(i, entries[f]);
      }
    }
  }

  void Correct(uint32_t i, uint32_t j) {
    float dx = cx[j] - cx[i], dz = cz[j] - cz[i];
    const float reach = rad[i] + rad[j];
    const float d2 = dx * dx + dz * dz;
    if (d2 >= reach * reach) return;
    float d = std::sqrt(d2);
    if (d < 1e-5f) {
      // Two agents on one spot: part them along a direction fixed by their slots.
      const float angle = static_cast<float>((i * 7919u + j * 104729u) % 6283u) * 0.001f;
      dx = std::cos(angle);
      dz = std::sin(angle);
    } else {
      dx /= d;
      dz /= d;
    }
    const float push = (reach - d) * 0.5f;
    cx[i] -= dx * push;
    cz[i] -= dz * push;
    cx[j] += dx * push;
    cz[j] += dz * push;
  }

  void Constrain(uint32_t i, float dt) {
    float x = cx[i], z = cz[i];
    const PolyInfo* info = Info(poly[i]);
    float y;
    if (info && info->Contains(x, z)) {
      y = info->plane.HeightAt(x, z);
    } else {
      const float startPos[3] = {px[i], py[i], pz[i]};
      const float endPos[3] = {x, py[i], z};
      float result[3];
      dtPolyRef visited[kMaxVisited];
      int visitedCount = 0;
      if (dtStatusSucceed(query->moveAlongSurface(poly[i], startPos, endPos, &filter, result, visited,
                                                  &visitedCount, kMaxVisited)) &&
          visitedCount > 0) {
        poly[i] = visited[visitedCount - 1];
        x = result[0];
        z = result[2];
      } else {
        x = px[i];
        z = pz[i];
      }
      y = HeightAt(poly[i], x, z, py[i]);
    }
    NavMeshAgent& a = *agent[i];
    // Keep only the part of the steering velocity the agent really achieved: a blocked agent
    // has to speed up again instead of pressing into its neighbours, and a push by a
    // neighbour never turns into speed of its own.
    const float v2 = vx[i] * vx[i] + vz[i] * vz[i];
    if (v2 > 1e-8f) {
      const float achieved = ((x - sx[i]) * vx[i] + (z - sz[i]) * vz[i]) / (v2 * dt);
      const float keep = std::clamp(achieved, 0.0f, 1.0f);
      vx[i] *= keep;
      vz[i] *= keep;
    }
    a.velocity_ = {vx[i], 0, vz[i]};
    const float mx = x - px[i], mz = z - pz[i];
    Transform& t = a.transform();
    const Transform* parent = t.parent();
    const ParentFrame* f = parent ? &FrameOf(*parent) : nullptr;
    t.SetLocalPosition(f ? f->toLocal.MultiplyPoint({x, y, z}) : Vector3{x, y, z});
    // Face the way the agent goes over the ground (carry included), once it really goes.
    if (mx * mx + mz * mz > 0.25f * dt * dt) {
      const Quaternion facing = Quaternion::LookRotation({mx, 0, mz});
      t.SetLocalRotation(f ? (f->inverseRotation * facing).normalized() : facing);
    }
    if (frame.parent == &t) frame.parent = nullptr;  // an agent carrying agents has just moved
    px[i] = x;
    py[i] = y;
    pz[i] = z;
  }
};

DetourNavigation::DetourNavigation() : impl_(std::make_unique<Impl>()) {}
DetourNavigation::~DetourNavigation() = default;

void DetourNavigation::AddAgent(NavMeshAgent& agent) { impl_->AddAgent(agent); }
void DetourNavigation::RemoveAgent(NavMeshAgent& agent) { impl_->RemoveAgent(agent); }

void DetourNavigation::AddWalkable(Walkable& walkable) {
  if (walkable.slot_.value >= 0) return;
  walkable.slot_.value = static_cast<int>(impl_->walkables.size());
  impl_->walkables.push_back(&walkable);
  impl_->walkablesChanged = true;
}

void DetourNavigation::RemoveWalkable(Walkable& walkable) {
  auto& list = impl_->walkables;
  const int slot = walkable.slot_.value;
  if (slot < 0 || slot >= static_cast<int>(list.size()) || list[slot] != &walkable) return;
  list[slot] = list.back();
  list.pop_back();
  if (slot < static_cast<int>(list.size())) list[slot]->slot_.value = slot;
  walkable.slot_.value = -1;
  impl_->walkablesChanged = true;
}

bool DetourNavigation::SamplePosition(Vector3 point, float maxDistance, Vector3& hit) {
  impl_->UpdateMesh();
  dtPolyRef ref;
  return impl_->Nearest(point, maxDistance, maxDistance, ref, hit);
}

void DetourNavigation::MoveAgents(World&, float dt) { impl_->Move(dt); }
void DetourNavigation::UpdateMesh() { impl_->UpdateMesh(); }
int DetourNavigation::polygonCount() const { return static_cast<int>(impl_->polys.size()); }
int DetourNavigation::agentCount() const { return static_cast<int>(impl_->agent.size()); }

}  // namespace td
