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
#include <vector>

#include "engine/nav/CrowdSteering.h"
#include "engine/nav/Walkable.h"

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
// Built meshes kept for reuse: a retry, and going back and forth between two levels, lay out
// road that was seen before.
constexpr size_t kCachedLayouts = 4;
// Walkable tops further than this (units) from a polygon's points are other surfaces.
constexpr float kSurfaceGap = 1.0f;
// What decides a walkable's part of the mesh: its world matrix, centre and size.
constexpr size_t kLayoutFloats = 22;

static_assert(DT_VERTS_PER_POLYGON == nav::kMaxPolyVerts, "our copy of a polygon holds Detour's vertices");

struct WalkableBox {
  Matrix4x4 toWorld, toLocal;
  Vector3 center, size;
};

// A mesh built for one layout of walkables: Detour's mesh and query, and our copy of its
// polygons. Our polygon k is Detour's polygon k of the single tile.
class DetourSurface final : public nav::NavSurface {
 public:
  std::vector<float> layout;  // every walkable's kLayoutFloats, walkables in sorted order
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;

  DetourSurface() { filter_.setIncludeFlags(0xffff); }
  DetourSurface(const DetourSurface&) = delete;
  DetourSurface& operator=(const DetourSurface&) = delete;
  ~DetourSurface() override {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  // Once the mesh is in place: the reference of its tile's first polygon.
  void Ready() { base_ = mesh->getPolyRefBase(static_cast<const dtNavMesh*>(mesh)->getTile(0)); }

  bool FindNearestPolygon(const float center[3], const float extents[3], nav::PolyRef& ref,
                          float nearest[3]) const override {
    dtPolyRef found = 0;
    const bool ok = dtStatusSucceed(query->findNearestPoly(center, extents, &filter_, &found, nearest));
    ref = Ours(found);
    return ok && found != 0;
  }

  bool MoveAlongSurface(nav::PolyRef from, const float start[3], const float end[3], float result[3],
                        nav::PolyRef& reached) const override {
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    if (!dtStatusSucceed(query->moveAlongSurface(Theirs(from), start, end, &filter_, result, visited,
                                                 &visitedCount, kMaxVisited)) ||
        visitedCount <= 0)
      return false;
    reached = Ours(visited[visitedCount - 1]);
    return true;
  }

 private:
  nav::PolyRef Ours(dtPolyRef ref) const { return ref == 0 ? 0 : mesh->decodePolyIdPoly(ref) + 1; }
  dtPolyRef Theirs(nav::PolyRef ref) const { return ref == 0 ? 0 : base_ | static_cast<dtPolyRef>(ref - 1); }

  dtQueryFilter filter_;
  dtPolyRef base_ = 0;
};

}  // namespace

struct DetourNavigation::Impl {
  std::vector<Walkable*> walkables;
  bool walkablesChanged = true;
  // The meshes built so far, most recently used first; `current` is the one in use (none
  // without walkables).
  std::vector<std::unique_ptr<DetourSurface>> layouts;
  DetourSurface* current = nullptr;
  int builds = 0;
  nav::CrowdSteering steering;

  // The surface the agents can use: a layout whose build failed has no query.
  const DetourSurface* usable() const { return current && current->query ? current : nullptr; }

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
    steering.SetSurface(current && current->query ? current : nullptr);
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
  }

  static nav::Plane TopPlaneOf(const WalkableBox& b) {
    nav::Plane p;
    p.point = b.toWorld.MultiplyPoint(b.center + Vector3{0, b.size.y * 0.5f, 0});
    const Vector3 up = b.toWorld.MultiplyVector(Vector3::up()).normalized();
    if (up.y > 0.1f) p.normal = up;
    return p;
  }

  // The top face of every box, two triangles wound so that Recast sees them facing up.
  struct TopFaces {
    std::vector<float> verts;
    std::vector<int> tris;
    int VertexCount() const { return static_cast<int>(verts.size() / 3); }
    int TriangleCount() const { return static_cast<int>(tris.size() / 3); }
  };

  static TopFaces TopFacesOf(const std::vector<WalkableBox>& boxes) {
    TopFaces faces;
    std::vector<float>& verts = faces.verts;
    std::vector<int>& tris = faces.tris;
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
    return faces;
  }

  static rcConfig ConfigFor(const TopFaces& faces) {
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
    rcCalcBounds(faces.verts.data(), faces.VertexCount(), cfg.bmin, cfg.bmax);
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
    return cfg;
  }

  // Recast's steps from the triangles to a polygon mesh and its detail mesh.
  static bool BuildPolyMesh(const rcConfig& cfg, const TopFaces& faces, rcPolyMesh& pmesh, rcPolyMeshDetail& dmesh) {
    const int nv = faces.VertexCount(), nt = faces.TriangleCount();
    rcContext ctx(false);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    bool ok = rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    if (ok) {
      rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, faces.verts.data(), nv, faces.tris.data(), nt, areas.data());
      ok = rcRasterizeTriangles(&ctx, faces.verts.data(), nv, faces.tris.data(), areas.data(), nt, *hf, cfg.walkableClimb);
    }
    if (ok) {
      rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
      ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
           rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) &&
           rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
           rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
           rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, pmesh) &&
           rcBuildPolyMeshDetail(&ctx, pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, dmesh);
    }
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    return ok;
  }

  // Detour's tile data for the meshes; false when nothing is walkable or Detour refuses them.
  static bool CreateTileData(const rcConfig& cfg, rcPolyMesh& pmesh, const rcPolyMeshDetail& dmesh, unsigned char*& data,
                             int& dataSize) {
    if (pmesh.npolys <= 0) return false;
    for (int i = 0; i < pmesh.npolys; ++i) pmesh.flags[i] = 1;
    dtNavMeshCreateParams params{};
    params.verts = pmesh.verts;
    params.vertCount = pmesh.nverts;
    params.polys = pmesh.polys;
    params.polyAreas = pmesh.areas;
    params.polyFlags = pmesh.flags;
    params.polyCount = pmesh.npolys;
    params.nvp = pmesh.nvp;
    params.detailMeshes = dmesh.meshes;
    params.detailVerts = dmesh.verts;
    params.detailVertsCount = dmesh.nverts;
    params.detailTris = dmesh.tris;
    params.detailTriCount = dmesh.ntris;
    params.walkableHeight = kAgentHeight;
    params.walkableRadius = kErodeRadius;
    params.walkableClimb = kAgentClimb;
    rcVcopy(params.bmin, pmesh.bmin);
    rcVcopy(params.bmax, pmesh.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    return dtCreateNavMeshData(&params, &data, &dataSize);
  }

  // The mesh and its query over the tile data, which the mesh then owns; on a refusal both are
  // freed and left null.
  static bool InitQuery(DetourSurface& built, unsigned char* data, int dataSize) {
    built.mesh = dtAllocNavMesh();
    built.query = dtAllocNavMeshQuery();
    if (dtStatusFailed(built.mesh->init(data, dataSize, DT_TILE_FREE_DATA)) ||
        dtStatusFailed(built.query->init(built.mesh, 2048))) {
      dtFreeNavMeshQuery(built.query);
      dtFreeNavMesh(built.mesh);
      built.query = nullptr;
      built.mesh = nullptr;
      return false;
    }
    return true;
  }

  // A mesh for the boxes; without a walkable surface (or refused by Detour) it has no query,
  // which is kept too, so that the same layout is not tried again.
  std::unique_ptr<DetourSurface> Build(const std::vector<WalkableBox>& boxes) {
    ++builds;
    auto built = std::make_unique<DetourSurface>();
    const TopFaces faces = TopFacesOf(boxes);
    const rcConfig cfg = ConfigFor(faces);
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    unsigned char* data = nullptr;
    int dataSize = 0;
    const bool ok = BuildPolyMesh(cfg, faces, *pmesh, *dmesh) && CreateTileData(cfg, *pmesh, *dmesh, data, dataSize);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    if (!ok) {
      std::fprintf(stderr, "troopdash: navigation mesh: the walkable boxes gave no walkable surface\n");
      return built;
    }
    if (!InitQuery(*built, data, dataSize)) {
      std::fprintf(stderr, "troopdash: navigation mesh: Detour refused the built mesh\n");
      return built;
    }
    built->Ready();
    CachePolygons(*built, boxes);
    return built;
  }

  // Per polygon: its outline for the inside test, and the plane of the walkable top it lies on.
  static void CachePolygons(DetourSurface& built, const std::vector<WalkableBox>& boxes) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(built.mesh)->getTile(0);
    built.polygons.assign(static_cast<size_t>(tile->header->polyCount), nav::SurfacePolygon{});
    // Detour's nearest-polygon search puts a point over a polygon within the climb of its
    // detail surface at distance 0, and our tops lie within a voxel or two of that surface;
    // with half the climb a point inside our polygon is surely answered with that polygon.
    built.sureOver = 0.5f * kAgentClimb;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& src = tile->polys[p];
      nav::SurfacePolygon& info = built.polygons[static_cast<size_t>(p)];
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
      const uint32_t first = static_cast<uint32_t>(built.tops.size());
      for (const WalkableBox& b : boxes) {
        const nav::Plane top = TopPlaneOf(b);
        const Vector3 half = b.size * 0.5f;
        if (nav::NavSurface::OverBox(b.toLocal, b.center, half, centroid)) {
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
          under = nav::NavSurface::OverBox(b.toLocal, b.center, half, at) && std::fabs(top.HeightAt(at.x, at.z) - at.y) < kSurfaceGap;
        }
        if (under) built.tops.push_back({top, b.toLocal, b.center, half});
      }
      const uint32_t found = static_cast<uint32_t>(built.tops.size()) - first;
      if (found > 1) {
        info.firstTop = first;
        info.topCount = found;
      } else {
        built.tops.resize(first);
      }
    }
  }
};

DetourNavigation::DetourNavigation() : impl_(std::make_unique<Impl>()) {}
DetourNavigation::~DetourNavigation() = default;

void DetourNavigation::AddAgent(NavMeshAgent& agent) { impl_->steering.AddAgent(agent); }
void DetourNavigation::RemoveAgent(NavMeshAgent& agent) { impl_->steering.RemoveAgent(agent); }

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
  const DetourSurface* surface = impl_->usable();
  nav::PolyRef ref;
  return surface && surface->Nearest(point, maxDistance, maxDistance, ref, hit);
}

int DetourNavigation::FreeSpots(Vector3 around, float radius, Vector3 ahead, int count, std::vector<Vector3>& spots) {
  impl_->UpdateMesh();
  return impl_->steering.FreeSpots(around, radius, ahead, count, spots);
}

void DetourNavigation::MoveAgents(World&, float dt) {
  impl_->UpdateMesh();
  impl_->steering.Move(dt);
}

void DetourNavigation::UpdateMesh() { impl_->UpdateMesh(); }
int DetourNavigation::polygonCount() const {
  return impl_->current && impl_->current->mesh ? static_cast<int>(impl_->current->polygons.size()) : 0;
}
int DetourNavigation::agentCount() const { return static_cast<int>(impl_->steering.agentCount()); }
int DetourNavigation::meshBuilds() const { return impl_->builds; }
const dtNavMesh* DetourNavigation::detourMesh() const { return impl_->current ? impl_->current->mesh : nullptr; }

const nav::NavSurface* DetourNavigation::surface() const { return impl_->usable(); }

}  // namespace td
