#include "platform/detour/DetourNavigation.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <queue>
#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/PointGrid.h"
#include "engine/nav/Walkable.h"
#include "engine/physics/Rigidbody.h"

namespace td {

namespace {

// Voxel sizes of the mesh build (units): the erosion by an agent's radius of 0.25 is one whole
// cell, and a 1000-unit track builds in a few milliseconds.
constexpr float kCellSize = 0.25f;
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
constexpr float kGridMargin = 0.2f;
// Neighbour work is bounded: an agent looks at no more than this many agents around it, so a
// crowd stacked on one spot costs no more per agent than a spread one.
constexpr int kMaxNeighbours = 32;
// Overlapping agents are parted this much beyond touching (a factor of the two radii).
constexpr float kPartSlack = 1.05f;
// An agent whose transform is within this (units) of where it was written last has not been
// moved by its parent or by game code since.
constexpr float kRestTolerance = 1e-4f;
// An agent turns to face its way over the ground when that way has turned by more than the
// angle of this cosine (about a degree).
constexpr float kFacingCosine = 0.99985f;
// Free spots lie on a triangular lattice this much wider than two radii; the search gives up
// beyond kMaxSpotDistance (units) from where it started.
constexpr float kSpotSpacing = 1.1f;
constexpr float kMaxSpotDistance = 400;
// A free spot straight ahead counts as 1 + kAheadCost times as far as one behind: a crowd on
// a narrow road grows mostly behind its leader, not into what lies ahead.
constexpr float kAheadCost = 7;
// Built meshes kept for reuse: a retry, and going back and forth between two levels, lay out
// road that was seen before.
constexpr size_t kCachedLayouts = 4;

struct Plane {
  Vector3 point;
  Vector3 normal{0, 1, 0};
  float HeightAt(float x, float z) const {
    return point.y - (normal.x * (x - point.x) + normal.z * (z - point.z)) / normal.y;
  }
};

struct PolyInfo {
  float x[DT_VERTS_PER_POLYGON], z[DT_VERTS_PER_POLYGON];
  // Edge k runs from vertex k to the next; a wall is an edge with no polygon beyond it.
  bool wall[DT_VERTS_PER_POLYGON] = {};
  float winding = 1;  // the sign of the cross products of the points inside
  int count = 0;
  Plane plane;
  // A polygon over more than one walkable top (the road running into a ramp) has them all in
  // the mesh's surfaces, firstSurface on; a point takes the highest top whose box it lies over.
  uint32_t firstSurface = 0, surfaceCount = 0;
  // The wall that (px, pz) lies more than a millimetre beyond (off the surface there; an agent
  // slid along a wall stands on it, give or take the rounding), or -1.
  int WallBeyond(float px, float pz) const {
    for (int i = 0, j = count - 1; i < count; j = i++) {
      if (!wall[j]) continue;
      const float ex = x[i] - x[j], ez = z[i] - z[j];
      const float cross = ex * (pz - z[j]) - ez * (px - x[j]);
      if (cross * winding < -1e-3f * std::sqrt(ex * ex + ez * ez)) return j;
    }
    return -1;
  }
  // The unit direction of edge k.
  void EdgeDirection(int k, float& dx, float& dz) const {
    const int next = (k + 1) % count;
    dx = x[next] - x[k];
    dz = z[next] - z[k];
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0) {
      dx /= length;
      dz /= length;
    }
  }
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

// One walkable top under a polygon, with the box it is the top of.
struct Surface {
  Plane plane;
  Matrix4x4 toLocal;
  Vector3 center, half;
};

// Walkable tops further than this (units) from a polygon's points are other surfaces; a point
// this close to a box's outline across the ground is over the box.
constexpr float kSurfaceGap = 1.0f;
constexpr float kOutlineSlack = 0.01f;

// What decides a walkable's part of the mesh: its world matrix, centre and size.
constexpr size_t kLayoutFloats = 22;

// A mesh built for one layout of walkables.
struct BuiltMesh {
  std::vector<float> layout;  // every walkable's kLayoutFloats, walkables in sorted order
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  std::vector<PolyInfo> polys;
  std::vector<Surface> surfaces;
  BuiltMesh() = default;
  BuiltMesh(const BuiltMesh&) = delete;
  BuiltMesh& operator=(const BuiltMesh&) = delete;
  ~BuiltMesh() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

enum AgentState : uint8_t { kPending, kOnMesh, kOffMesh };

}  // namespace

struct DetourNavigation::Impl {
  std::vector<Walkable*> walkables;
  bool walkablesChanged = true;

  // The meshes built so far, most recently used first; `current` is the one in use (none
  // without walkables). mesh, query and polys are the current one's.
  std::vector<std::unique_ptr<BuiltMesh>> layouts;
  BuiltMesh* current = nullptr;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  const std::vector<PolyInfo>* polys = nullptr;
  const std::vector<Surface>* surfaces = nullptr;
  dtQueryFilter filter;
  int builds = 0;

  // ---- agents, in flat arrays ----
  std::vector<NavMeshAgent*> agent;
  // The agent's own rigid body, if any: it dies with the agent's object, so it never dangles.
  std::vector<Rigidbody*> body;
  std::vector<float> px, py, pz;  // last written world position (on the mesh)
  std::vector<float> vx, vz;      // steering velocity (relative to the carried frame)
  std::vector<float> fx, fz;      // the way it was last turned to face (unit, across the ground)
  std::vector<dtPolyRef> poly;
  std::vector<uint8_t> state;     // AgentState
  size_t pendingCount = 0;
  // Per-frame scratch.
  std::vector<uint32_t> active, pending;
  std::vector<float> cx, cz, sx, sz, rad;
  std::vector<uint8_t> resting;
  nav::PointGrid grid;
  // The same in the grid's order, by place: agent index, start position, radius, resting, and
  // the position being corrected.
  std::vector<uint32_t> gi;
  std::vector<float> gx, gz, gr, gcx, gcz;
  std::vector<uint8_t> gRest;
  // The pairs of grid places the overlap correction looks at, in its order.
  struct ClosePair {
    uint32_t e, f;
  };
  std::vector<ClosePair> closePairs;
  // The placement of the last parent seen: the members of a crowd share one, and nothing
  // moves it while the agents move.
  struct ParentFrame {
    const Transform* parent = nullptr;
    Matrix4x4 toWorld, toLocal;
    Quaternion inverseRotation;
  } frame;

  Impl() { filter.setIncludeFlags(0xffff); }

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

  static void AppendLayout(const WalkableBox& b, std::vector<float>& out) {
    out.insert(out.end(), b.toWorld.m, b.toWorld.m + 16);
    for (float f : {b.center.x, b.center.y, b.center.z, b.size.x, b.size.y, b.size.z}) out.push_back(f);
  }

  // True when a walkable moved, turned or changed its box since the last look.
  bool WalkablesMoved() {
    bool moved = false;
    for (Walkable* w : walkables) {
      const Transform& t = w->transform();
      if (w->center == w->seenCenter_ && w->size == w->seenSize_ && w->seen_.Same(t)) continue;
      w->seen_.Remember(t);
      w->seenCenter_ = w->center;
      w->seenSize_ = w->size;
      moved = true;
    }
    return moved;
  }

  // The same walkables in any order give the same layout: a reloaded scene adds its road
  // pieces in another order than the one that left.
  static std::vector<float> LayoutOf(const std::vector<WalkableBox>& boxes) {
    std::vector<std::vector<float>> each(boxes.size());
    for (size_t k = 0; k < boxes.size(); ++k) AppendLayout(boxes[k], each[k]);
    std::sort(each.begin(), each.end());
    std::vector<float> layout;
    layout.reserve(boxes.size() * kLayoutFloats);
    for (const auto& e : each) layout.insert(layout.end(), e.begin(), e.end());
    return layout;
  }

  void UpdateMesh() {
    const bool moved = WalkablesMoved();
    if (!walkablesChanged && !moved) return;
    walkablesChanged = false;
    UseLayout(Boxes());
    // Polygon references of the old mesh mean nothing now: find every agent's polygon again.
    for (size_t i = 0; i < agent.size(); ++i)
      if (state[i] == kOnMesh) Place(i, {px[i], py[i], pz[i]});
  }

  // The mesh of this layout: the one built before for it, or a new one.
  void UseLayout(const std::vector<WalkableBox>& boxes) {
    current = nullptr;
    if (!boxes.empty()) {
      std::vector<float> layout = LayoutOf(boxes);
      auto seen = std::find_if(layouts.begin(), layouts.end(), [&](const auto& m) { return m->layout == layout; });
      if (seen == layouts.end()) {
        auto built = Build(boxes);
        built->layout = std::move(layout);
        layouts.insert(layouts.begin(), std::move(built));
        if (layouts.size() > kCachedLayouts) layouts.pop_back();
      } else {
        std::rotate(layouts.begin(), seen, seen + 1);
      }
      current = layouts.front().get();
    }
    mesh = current ? current->mesh : nullptr;
    query = current ? current->query : nullptr;
    polys = current ? &current->polys : nullptr;
    surfaces = current ? &current->surfaces : nullptr;
  }

  static Plane TopPlaneOf(const WalkableBox& b) {
    Plane p;
    p.point = b.toWorld.MultiplyPoint(b.center + Vector3{0, b.size.y * 0.5f, 0});
    const Vector3 up = b.toWorld.MultiplyVector(Vector3::up()).normalized();
    if (up.y > 0.1f) p.normal = up;
    return p;
  }

  // A mesh for the boxes; without a walkable surface (or refused by Detour) it has no query,
  // which is kept too, so that the same layout is not tried again.
  std::unique_ptr<BuiltMesh> Build(const std::vector<WalkableBox>& boxes) {
    ++builds;
    auto built = std::make_unique<BuiltMesh>();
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

    // Areas in cells, from sizes in square units.
    auto cells = [](float squareUnits) { return static_cast<int>(squareUnits / (kCellSize * kCellSize)); };
    rcConfig cfg{};
    cfg.cs = kCellSize;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = 50;
    cfg.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(kAgentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(kErodeRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = cells(1);
    cfg.mergeRegionArea = cells(6.25f);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Heights come from the walkable boxes' planes (CachePolygons), never from the detail
    // mesh: it needs hardly any samples of its own.
    cfg.detailSampleDist = 64;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // Across and along, the cells lie symmetrically about the middle of the walkables, so a
    // road centred on x = 0 loses as much at either edge.
    for (int axis : {0, 2}) {
      const float middle = (cfg.bmin[axis] + cfg.bmax[axis]) * 0.5f;
      const float half = std::ceil(((cfg.bmax[axis] - cfg.bmin[axis]) * 0.5f + 1) / cfg.cs) * cfg.cs;
      cfg.bmin[axis] = middle - half;
      cfg.bmax[axis] = middle + half;
    }
    cfg.bmin[1] -= 1;
    cfg.bmax[1] += kAgentHeight + 1;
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
      return built;
    }
    built->mesh = dtAllocNavMesh();
    built->query = dtAllocNavMeshQuery();
    if (dtStatusFailed(built->mesh->init(data, dataSize, DT_TILE_FREE_DATA)) ||
        dtStatusFailed(built->query->init(built->mesh, 2048))) {
      std::fprintf(stderr, "troopdash: navigation mesh: Detour refused the built mesh\n");
      dtFreeNavMeshQuery(built->query);
      dtFreeNavMesh(built->mesh);
      built->query = nullptr;
      built->mesh = nullptr;
      return built;
    }
    CachePolygons(*built, boxes);
    return built;
  }

  // Per polygon: its outline for the inside test, and the plane of the walkable top it lies on.
  static void CachePolygons(BuiltMesh& built, const std::vector<WalkableBox>& boxes) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(built.mesh)->getTile(0);
    built.polys.assign(static_cast<size_t>(tile->header->polyCount), PolyInfo{});
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& src = tile->polys[p];
      PolyInfo& info = built.polys[static_cast<size_t>(p)];
      info.count = src.vertCount;
      Vector3 centroid;
      for (int k = 0; k < src.vertCount; ++k) {
        const float* v = &tile->verts[src.verts[k] * 3];
        info.x[k] = v[0];
        info.z[k] = v[2];
        centroid += Vector3{v[0], v[1], v[2]};
      }
      if (src.vertCount > 0) centroid = centroid / static_cast<float>(src.vertCount);
      float area = 0;
      for (int i = 0, j = src.vertCount - 1; i < src.vertCount; j = i++) {
        info.wall[j] = src.neis[j] == 0;
        area += (info.x[i] - info.x[j]) * (centroid.z - info.z[j]) - (info.z[i] - info.z[j]) * (centroid.x - info.x[j]);
      }
      info.winding = area < 0 ? -1.0f : 1.0f;
      info.plane.point = centroid;
      float best = kSurfaceGap;
      const uint32_t first = static_cast<uint32_t>(built.surfaces.size());
      for (const WalkableBox& b : boxes) {
        const Plane top = TopPlaneOf(b);
        const Vector3 half = b.size * 0.5f;
        if (OverBox(b.toLocal, b.center, half, centroid)) {
          const float gap = std::fabs(top.HeightAt(centroid.x, centroid.z) - centroid.y);
          if (gap < best) {
            best = gap;
            info.plane = top;
          }
        }
        // Every top the polygon reaches over, by its centroid or a corner.
        bool under = false;
        for (int k = -1; k < src.vertCount && !under; ++k) {
          const Vector3 at = k < 0 ? centroid : Vector3{info.x[k], tile->verts[src.verts[k] * 3 + 1], info.z[k]};
          under = OverBox(b.toLocal, b.center, half, at) && std::fabs(top.HeightAt(at.x, at.z) - at.y) < kSurfaceGap;
        }
        if (under) built.surfaces.push_back({top, b.toLocal, b.center, half});
      }
      const uint32_t found = static_cast<uint32_t>(built.surfaces.size()) - first;
      if (found > 1) {
        info.firstSurface = first;
        info.surfaceCount = found;
      } else {
        built.surfaces.resize(first);
      }
    }
  }

  // True when `p` lies over the box (centre and half size in its own space) across the ground.
  static bool OverBox(const Matrix4x4& toLocal, Vector3 center, Vector3 half, Vector3 p) {
    const Vector3 local = toLocal.MultiplyPoint(p) - center;
    return std::fabs(local.x) <= half.x + kOutlineSlack && std::fabs(local.z) <= half.z + kOutlineSlack;
  }

  // The height of the walkable surface at (x, z) inside the polygon.
  float SurfaceHeight(const PolyInfo& info, float x, float z) const {
    if (info.surfaceCount == 0) return info.plane.HeightAt(x, z);
    float best = -1e30f;
    for (uint32_t k = 0; k < info.surfaceCount; ++k) {
      const Surface& top = (*surfaces)[info.firstSurface + k];
      const float y = top.plane.HeightAt(x, z);
      if (y > best && OverBox(top.toLocal, top.center, top.half, {x, y, z})) best = y;
    }
    return best > -1e30f ? best : info.plane.HeightAt(x, z);
  }

  const PolyInfo* Info(dtPolyRef ref) const {
    if (!mesh || ref == 0) return nullptr;
    const unsigned index = mesh->decodePolyIdPoly(ref);
    return index < polys->size() ? &(*polys)[index] : nullptr;
  }

  float HeightAt(dtPolyRef ref, float x, float z, float fallback) const {
    const PolyInfo* info = Info(ref);
    return info ? SurfaceHeight(*info, x, z) : fallback;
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

  // True when (x, z) lies inside a polygon of the mesh near height y: `ref` and `y` become
  // that polygon and the surface's height there. The polygon of the previous question is tried
  // first, so a run of questions along the road mostly costs an inside test each.
  bool OnSurface(float x, float z, float& y, dtPolyRef& ref) const {
    if (const PolyInfo* info = Info(ref); info && info->Contains(x, z)) {
      y = SurfaceHeight(*info, x, z);
      return true;
    }
    const float center[3] = {x, y, z};
    const float extents[3] = {0.05f, DetourNavigation::kPlacementHeight, 0.05f};
    float nearest[3];
    dtPolyRef found = 0;
    if (dtStatusFailed(query->findNearestPoly(center, extents, &filter, &found, nearest)) || found == 0) return false;
    const PolyInfo* info = Info(found);
    if (!info || !info->Contains(x, z)) return false;
    ref = found;
    y = SurfaceHeight(*info, x, z);
    return true;
  }

  // ---- free spots ----

  // Hands out spots where nothing stands: clear of every agent on the mesh (as they stand when
  // the search starts) and of every spot handed out by this search. The candidates lie on a
  // triangular lattice fixed in the world, in rows across x; they are visited nearest first
  // from a centre through a queue that holds, per row and side, the next spot outward, so the
  // work is the spots handed out plus the occupied ones passed over. A side of a row ends at
  // its first spot off the surface.
  struct SpotSearch {
    struct Candidate {
      float metric;
      int row, column, step;  // step: +1 / -1 the side of the row; 0 opens the row
      bool operator>(const Candidate& o) const { return metric > o.metric; }
    };

    Impl& nav;
    std::vector<float> ox, oz, orad;  // the agents on the mesh
    nav::PointGrid occupied;
    nav::PointHash taken;
    float maxRadius = 0;
    // The walk in progress.
    Vector3 center, ahead;
    float radius = 0, spacing = 1, rowStep = 1;
    int centerRow = 0;
    bool started = false;
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> queue;
    dtPolyRef lastRef = 0;
    float lastY = 0;

    SpotSearch(Impl& owner, float largestRadius) : nav(owner), taken(1) {
      maxRadius = largestRadius;
      for (size_t i = 0; i < nav.agent.size(); ++i) {
        if (nav.state[i] != kOnMesh) continue;
        const Vector3 p = nav.WorldPosition(nav.agent[i]->transform());
        ox.push_back(p.x);
        oz.push_back(p.z);
        orad.push_back(std::max(0.01f, nav.agent[i]->radius));
        maxRadius = std::max(maxRadius, orad.back());
      }
      occupied.Build(static_cast<uint32_t>(ox.size()), [&](uint32_t k) { return ox[k]; },
                     [&](uint32_t k) { return oz[k]; }, 2 * maxRadius);
      taken = nav::PointHash(2 * maxRadius);
    }

    // `r` is at most maxRadius, so the grids' cells hold every disc it could touch.
    bool Free(float x, float z, float r) const { return !taken.Overlaps(x, z, r) && FreeOfAgents(x, z, r); }
    bool FreeOfAgents(float x, float z, float r) const {
      bool free = true;
      occupied.ForNear(x, z, [&](uint32_t k) {
        const float dx = ox[k] - x, dz = oz[k] - z, reach = orad[k] + r;
        free = dx * dx + dz * dz >= reach * reach;
        return free;
      });
      return free;
    }
    void Take(Vector3 spot, float r) { taken.Add(spot.x, spot.z, r); }

    float Metric(float x, float z) const {
      const float dx = x - center.x, dz = z - center.z;
      const float length = std::sqrt(dx * dx + dz * dz);
      if (length <= 0) return 0;
      const float forward = (dx * ahead.x + dz * ahead.z) / length;
      return length * (1 + kAheadCost * std::max(0.0f, forward));
    }
    float RowZ(int row) const { return static_cast<float>(row) * rowStep; }
    float ColumnX(int row, int column) const {
      return (static_cast<float>(column) + ((row & 1) ? 0.5f : 0.0f)) * spacing;
    }
    void Push(int row, int column, int step) {
      const float m = step == 0 ? std::fabs(RowZ(row) - center.z) : Metric(ColumnX(row, column), RowZ(row));
      queue.push({m, row, column, step});
    }

    // Starts a walk from `from` unless the one in progress is for the same radius and started
    // close by: then the spots it passed are taken or off the surface, and it goes on.
    void Begin(Vector3 from, float r, Vector3 towards) {
      const float dx = from.x - center.x, dz = from.z - center.z;
      if (started && r == radius && dx * dx + dz * dz < spacing * spacing && towards == ahead) return;
      started = true;
      center = from;
      ahead = towards;
      radius = r;
      spacing = 2 * r * kSpotSpacing;
      rowStep = spacing * 0.8660254f;
      queue = {};
      centerRow = static_cast<int>(std::lround(from.z / rowStep));
      Push(centerRow, 0, 0);
      lastRef = 0;
      lastY = from.y;
    }

    bool Next(Vector3& spot, dtPolyRef& ref) {
      while (!queue.empty()) {
        const Candidate c = queue.top();
        if (c.metric > kMaxSpotDistance) return false;
        queue.pop();
        if (c.step == 0) {
          const int nearest = static_cast<int>(std::lround(center.x / spacing - ((c.row & 1) ? 0.5f : 0.0f)));
          Push(c.row, nearest, +1);
          Push(c.row, nearest - 1, -1);
          if (c.row >= centerRow) Push(c.row + 1, 0, 0);
          if (c.row <= centerRow) Push(c.row - 1, 0, 0);
          continue;
        }
        const float x = ColumnX(c.row, c.column), z = RowZ(c.row);
        float y = lastY;
        dtPolyRef at = lastRef;
        if (!nav.OnSurface(x, z, y, at)) continue;  // this side of the row ends here
        lastRef = at;
        lastY = y;
        Push(c.row, c.column + c.step, c.step);
        if (!Free(x, z, radius)) continue;
        spot = {x, y, z};
        ref = at;
        return true;
      }
      return false;
    }
  };

  int FreeSpots(Vector3 around, float radius, Vector3 ahead, int count, std::vector<Vector3>& spots) {
    UpdateMesh();
    if (!query || count <= 0) return 0;
    radius = std::max(0.01f, radius);
    ahead.y = 0;
    const float length = ahead.magnitude();
    ahead = length > 1e-6f ? ahead / length : Vector3{};
    SpotSearch search(*this, radius);
    search.Begin(around, radius, ahead);
    int found = 0;
    Vector3 spot;
    dtPolyRef ref;
    while (found < count && search.Next(spot, ref)) {
      search.Take(spot, radius);
      spots.push_back(spot);
      ++found;
    }
    return found;
  }

  // ---- agents ----

  void SetState(size_t i, AgentState s) {
    if (state[i] == kPending) --pendingCount;
    state[i] = s;
    if (s == kPending) ++pendingCount;
    const bool on = s == kOnMesh;
    agent[i]->onNavMesh_ = on;
    if (!on) agent[i]->velocity_ = {};
    // A pending agent keeps its body out of the physics world too: it is only waiting for a
    // mesh, and an agent far from the mesh is told apart from it only once there is one.
    if (Rigidbody* b = BodyOf(i)) {
      b->SetDrivenByAgent(s != kOffMesh);
      b->SetAwaitingPlacement(s == kPending);
    }
  }

  // Looked up again while missing: a body may be added after the agent.
  Rigidbody* BodyOf(size_t i) {
    if (!body[i]) body[i] = agent[i]->GetComponent<Rigidbody>();
    return body[i];
  }

  void PlaceAt(size_t i, Vector3 at, dtPolyRef ref) {
    poly[i] = ref;
    px[i] = at.x;
    py[i] = at.y;
    pz[i] = at.z;
    agent[i]->transform().SetPosition(at);
    SetState(i, kOnMesh);
  }

  // Puts agent i on the nearest walkable point, or leaves it off the mesh where it is.
  bool Place(size_t i, Vector3 from) {
    dtPolyRef ref;
    Vector3 hit;
    if (!Nearest(from, DetourNavigation::kPlacementReach, DetourNavigation::kPlacementHeight, ref, hit)) {
      SetState(i, kOffMesh);
      return false;
    }
    PlaceAt(i, hit, ref);
    return true;
  }

  // The agents enabled since the last frame, together: each on the nearest walkable point if
  // nothing stands there, else on the nearest free spot around it, so that members cloned on
  // one spot start side by side instead of on top of one another. Agents enabled one after the
  // other at (nearly) one point are one group: they take the free spots around where the first
  // of them was placed, also those whose own point lies off the road (thousands of members
  // cloned a hair apart along a line reach well beyond its edge).
  void PlacePending() {
    pending.clear();
    float largest = 0.01f;
    for (size_t i = 0; i < agent.size(); ++i)
      if (state[i] == kPending) {
        pending.push_back(static_cast<uint32_t>(i));
        largest = std::max(largest, agent[i]->radius);
      }
    if (pending.empty()) return;
    SpotSearch search(*this, largest);
    Vector3 anchor, previous;
    bool grouped = false;
    for (uint32_t i : pending) {
      const Vector3 wanted = WorldPosition(agent[i]->transform());
      const float r = std::max(0.01f, agent[i]->radius);
      const float join = 0.25f * 2 * r * kSpotSpacing;
      const float gx = wanted.x - previous.x, gz = wanted.z - previous.z;
      grouped = grouped && gx * gx + gz * gz < join * join;
      previous = wanted;
      dtPolyRef ref = 0;
      Vector3 hit;
      const bool near = Nearest(wanted, DetourNavigation::kPlacementReach, DetourNavigation::kPlacementHeight, ref, hit);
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
    }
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
    fx.push_back(0);
    fz.push_back(0);
    poly.push_back(0);
    state.push_back(kOffMesh);
    a.velocity_ = {};
    // Placed with the others enabled in this frame, before the agents move; until then it
    // owns the position (its body does not fall).
    SetState(agent.size() - 1, kPending);
  }

  void RemoveAgent(NavMeshAgent& a) {
    const int slot = a.slot_.value;
    if (slot < 0 || slot >= static_cast<int>(agent.size()) || agent[slot] != &a) return;
    const size_t i = static_cast<size_t>(slot), last = agent.size() - 1;
    if (state[i] == kPending) --pendingCount;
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
    drop(fx);
    drop(fz);
    drop(poly);
    drop(state);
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
    if (!query) return;  // pending agents wait for a mesh
    if (pendingCount > 0) PlacePending();
    if (dt <= 0) return;
    const size_t n = agent.size();
    active.clear();
    cx.resize(n);
    cz.resize(n);
    sx.resize(n);
    sz.resize(n);
    rad.resize(n);
    resting.resize(n);
    float maxRadius = 0.05f, maxStep = 0;

    // 1. Carry and seek: start from where the parent took the transform, steer toward the
    //    destination with arrival, within the acceleration limit.
    for (size_t i = 0; i < n; ++i) {
      NavMeshAgent& a = *agent[i];
      Vector3 start = WorldPosition(a.transform());
      if (state[i] != kOnMesh) {
        if (!Place(i, start)) continue;  // still far from the mesh: physics keeps it
        start = {px[i], py[i], pz[i]};
      } else if (std::fabs(start.x - px[i]) + std::fabs(start.z - pz[i]) > kTeleportDistance) {
        if (!Place(i, start)) continue;
        start = {px[i], py[i], pz[i]};
      } else if (Rigidbody* b = BodyOf(i); b && !b->drivenByAgent()) {
        b->SetDrivenByAgent(true);  // a body added after the agent was placed
      }
      sx[i] = start.x;
      sz[i] = start.z;
      rad[i] = std::max(0.01f, a.radius);
      maxRadius = std::max(maxRadius, rad[i]);
      active.push_back(static_cast<uint32_t>(i));
      // An agent that stands still where it was left, with nowhere to go (an enemy waiting for
      // the crowd), has nothing to steer: it only stands in its neighbours' way.
      resting[i] = (a.speed <= 0 || !a.hasDestination_) && vx[i] == 0 && vz[i] == 0 &&
                   std::fabs(start.x - px[i]) < kRestTolerance && std::fabs(start.z - pz[i]) < kRestTolerance;
      if (resting[i]) continue;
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
      if (std::fabs(vx[i]) < 1e-6f && std::fabs(vz[i]) < 1e-6f) vx[i] = vz[i] = 0;
      maxStep = std::max(maxStep, std::sqrt(vx[i] * vx[i] + vz[i] * vz[i]) * dt);
    }

    // 2. A grid of the start positions, wide enough that a pair closing in within this frame
    //    sits in neighbouring cells; the agents' figures are copied out in the grid's order, so
    //    that neighbours are read from neighbouring memory.
    const uint32_t m = static_cast<uint32_t>(active.size());
    const float reachMargin = std::max(kGridMargin, 2 * maxStep);
    grid.Build(m, [&](uint32_t k) { return sx[active[k]]; }, [&](uint32_t k) { return sz[active[k]]; },
               2 * maxRadius + reachMargin);
    gi.resize(m);
    gx.resize(m);
    gz.resize(m);
    gr.resize(m);
    gcx.resize(m);
    gcz.resize(m);
    gRest.resize(m);
    for (uint32_t e = 0; e < m; ++e) {
      const uint32_t i = active[grid.entry(e)];
      gi[e] = i;
      gx[e] = sx[i];
      gz[e] = sz[i];
      gr[e] = rad[i];
      gRest[e] = resting[i];
    }

    // 3. No agent moves into another: toward each neighbour an agent may close at most half
    //    the gap between them this frame (the neighbour may take the other half). Each agent
    //    changes only its own velocity, from the start positions, so the order does not
    //    matter, no pressure is handed on through a crowd, and a big crowd never compresses.
    struct Neighbour {
      float nx, nz;   // unit vector toward it
      float allowed;  // units per second the agent may close in on it
    };
    Neighbour near[kMaxNeighbours];
    uint32_t close[kMaxNeighbours];
    for (uint32_t e = 0; e < m; ++e) {
      if (gRest[e]) continue;
      const uint32_t i = gi[e];
      // The places within reach first, without a branch on each (which way it goes is
      // anybody's guess), then their figures.
      int seen = 0, count = 0;
      grid.ForNearPlaces(gx[e], gz[e], [&](uint32_t f) {
        if (f == e) return true;
        const float nx = gx[f] - gx[e], nz = gz[f] - gz[e];
        const float d2 = nx * nx + nz * nz, reach = gr[e] + gr[f];
        close[count] = f;
        count += (d2 < (reach + reachMargin) * (reach + reachMargin)) & (d2 > 1e-10f);
        return ++seen < kMaxNeighbours;
      });
      for (int k = 0; k < count; ++k) {
        const uint32_t f = close[k];
        const float nx = gx[f] - gx[e], nz = gz[f] - gz[e];
        const float d = std::sqrt(nx * nx + nz * nz), reach = gr[e] + gr[f];
        near[k] = {nx / d, nz / d, std::max(0.0f, d - reach) * 0.5f / dt};
      }
      for (int k = 0; k < count; ++k) {
        const float toward = vx[i] * near[k].nx + vz[i] * near[k].nz;
        if (toward > near[k].allowed) Sidestep(i, near[k].nx, near[k].nz, toward - near[k].allowed);
      }
      // A sidestep may head for a neighbour already looked at: once more, without sidesteps.
      for (int k = 0; k < count; ++k) {
        const float excess = vx[i] * near[k].nx + vz[i] * near[k].nz - near[k].allowed;
        if (excess > 0) {
          vx[i] -= near[k].nx * excess;
          vz[i] -= near[k].nz * excess;
        }
      }
      // Taking out the motion toward one neighbour adds motion toward one on the other side:
      // what is still too fast toward any of them is slowed as a whole, which keeps every one
      // of the limits at once.
      float scale = 1;
      for (int k = 0; k < count; ++k) {
        const float toward = vx[i] * near[k].nx + vz[i] * near[k].nz;
        if (toward > near[k].allowed) scale = std::min(scale, near[k].allowed / toward);
      }
      vx[i] *= scale;
      vz[i] *= scale;
    }
    for (uint32_t e = 0; e < m; ++e) {
      gcx[e] = gx[e] + vx[gi[e]] * dt;
      gcz[e] = gz[e] + vz[gi[e]] * dt;
    }
    // 4. Overlap correction: what still overlaps (agents placed on one another, sidesteps,
    //    a turn of the carrying parent) is pushed apart, each pair by half the overlap,
    //    positions updated in place. Three passes: a push can move an agent into a third one
    //    that an earlier pass had already settled; a pass that parted nobody leaves nothing for
    //    the next. Every close pair is looked at once a pass, but for two resting agents: they
    //    were parted when they came to rest.
    //    The grid is that of the start positions, so every pass looks at the same pairs in
    //    the same order: the first one notes them for the others.
    closePairs.clear();
    int parted = 0;
    for (uint32_t e = 0; e < m; ++e) {
      int seen = 0;
      grid.ForLaterNearPlaces(e, [&](uint32_t f) {
        if (!gRest[e] || !gRest[f]) {
          closePairs.push_back({e, f});
          parted += Correct(e, f);
        }
        return ++seen < kMaxNeighbours;
      });
    }
    for (int pass = 1; pass < 3 && parted > 0; ++pass) {
      parted = 0;
      for (const ClosePair& p : closePairs) parted += Correct(p.e, p.f);
    }

    // 5. Surface constraint and write-back, for every agent that moved or was pushed.
    for (uint32_t e = 0; e < m; ++e) {
      const uint32_t i = gi[e];
      cx[i] = gcx[e];
      cz[i] = gcz[e];
      if (!gRest[e] || cx[i] != sx[i] || cz[i] != sz[i]) Constrain(i, dt);
    }
  }

  // Removes `toward` units per second of agent i's velocity along the unit vector (nx, nz)
  // towards a neighbour. An agent heading almost straight at its neighbour would be left with
  // nothing and wait behind it for ever (members queued on one line would stay on it): that
  // one turns half of it into a sidestep, to a side fixed by its index.
  void Sidestep(uint32_t i, float nx, float nz, float toward) {
    vx[i] -= nx * toward;
    vz[i] -= nz * toward;
    const float sideways = std::fabs(nx * vz[i] - nz * vx[i]);
    if (sideways > 0.2f * toward) return;
    const float side = (i & 1u) ? 0.5f : -0.5f;
    vx[i] -= nz * side * toward;
    vz[i] += nx * side * toward;
  }

  // Parts the agents at grid places e and f if they overlap; true if it did. Most close pairs
  // do not overlap: that answer is kept small enough to be worked out where it is asked.
  bool Correct(uint32_t e, uint32_t f) {
    const float dx = gcx[f] - gcx[e], dz = gcz[f] - gcz[e];
    const float reach = gr[e] + gr[f];
    const float d2 = dx * dx + dz * dz;
    if (d2 >= reach * reach) return false;
    Part(e, f, dx, dz, d2, reach);
    return true;
  }

  // Pushes apart the overlapping agents at grid places e and f, (dx, dz) from e to f.
  void Part(uint32_t e, uint32_t f, float dx, float dz, float d2, float reach) {
    float d = std::sqrt(d2);
    if (d < 1e-5f) {
      // Two agents on one spot: part them along a direction fixed by their slots.
      const float angle = static_cast<float>((gi[e] * 7919u + gi[f] * 104729u) % 6283u) * 0.001f;
      dx = math::Cos(angle);
      dz = math::Sin(angle);
    } else {
      dx /= d;
      dz /= d;
    }
    // An agent against a wall of the surface gives way only along the wall; the other takes
    // the rest of the push (were both pushed, the surface constraint would put the first back
    // onto the other). A little beyond touching: a pair squeezed from both sides keeps some
    // room to give.
    const float overlap = reach * kPartSlack - d;
    float ex = -dx * overlap * 0.5f, ez = -dz * overlap * 0.5f;
    float fx = dx * overlap * 0.5f, fz = dz * overlap * 0.5f;
    if (AlongWall(e, ex, ez)) {
      fx = dx * overlap + ex;
      fz = dz * overlap + ez;
    } else if (AlongWall(f, fx, fz)) {
      ex = -dx * overlap + fx;
      ez = -dz * overlap + fz;
    }
    gcx[e] += ex;
    gcz[e] += ez;
    gcx[f] += fx;
    gcz[f] += fz;
  }

  // When the agent at grid place e pushed by (px, pz) would go beyond a wall, keeps only the
  // part of the push along that wall and says so.
  bool AlongWall(uint32_t e, float& px, float& pz) const {
    const PolyInfo* info = Info(poly[gi[e]]);
    const int wall = info ? info->WallBeyond(gcx[e] + px, gcz[e] + pz) : -1;
    if (wall < 0) return false;
    float wx, wz;
    info->EdgeDirection(wall, wx, wz);
    const float along = px * wx + pz * wz;
    px = wx * along;
    pz = wz * along;
    return true;
  }

  void Constrain(uint32_t i, float dt) {
    float x = cx[i], z = cz[i];
    const PolyInfo* info = Info(poly[i]);
    float y;
    if (info && info->Contains(x, z)) {
      y = SurfaceHeight(*info, x, z);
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
    // Face the way the agent goes over the ground (carry included), once it really goes; a
    // turn of less than about a degree since the last one is not worth a new rotation.
    const float m2 = mx * mx + mz * mz;
    if (m2 > 0.25f * dt * dt) {
      const float length = std::sqrt(m2), ux = mx / length, uz = mz / length;
      if (ux * fx[i] + uz * fz[i] < kFacingCosine) {
        fx[i] = ux;
        fz[i] = uz;
        const Quaternion facing = Quaternion::LookRotation({mx, 0, mz});
        t.SetLocalRotation(f ? (f->inverseRotation * facing).normalized() : facing);
      }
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

int DetourNavigation::FreeSpots(Vector3 around, float radius, Vector3 ahead, int count, std::vector<Vector3>& spots) {
  return impl_->FreeSpots(around, radius, ahead, count, spots);
}

void DetourNavigation::MoveAgents(World&, float dt) { impl_->Move(dt); }
void DetourNavigation::UpdateMesh() { impl_->UpdateMesh(); }
int DetourNavigation::polygonCount() const { return impl_->polys ? static_cast<int>(impl_->polys->size()) : 0; }
int DetourNavigation::agentCount() const { return static_cast<int>(impl_->agent.size()); }
int DetourNavigation::meshBuilds() const { return impl_->builds; }
const dtNavMesh* DetourNavigation::detourMesh() const { return impl_->mesh; }

}  // namespace td
