#pragma once
// Draws one procedural mesh with a material at its object's transform.
//
// Every active, enabled MeshRenderer is collected by the Renderer each frame and drawn in one
// instanced draw per (mesh, material) pair. A renderer without a material draws white.

#include <memory>

#include "engine/render/Material.h"
#include "engine/scene/World.h"

namespace td {

// The unit meshes, all centred on the object's origin (the transform's scale sizes them):
//   Box       1 x 1 x 1
//   Cylinder  diameter 1, height 2 (y), like the default capsule collider
//   Capsule   diameter 1, height 2 (y) including the caps
//   Sphere    diameter 1
//   Cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   Plane     1 x 1 in x and z, facing +y, no thickness
enum class Mesh { Box,
                  Cylinder,
                  Capsule,
                  Sphere,
                  Cone,
                  Plane };

struct Bounds {
  Vector3 center;
  Vector3 size;
};

// The mesh's own local bounding box (before the transform's scale).
Bounds MeshBounds(Mesh mesh);

class MeshRenderer : public Behaviour<MeshRenderer> {
 public:
  TD_COMPONENT(MeshRenderer)
  Mesh mesh = Mesh::Box;
  std::shared_ptr<Material> material;
  // A soft dark disc on the ground under the object (bodies, obstacles that stand).
  bool blobShadow = false;
  // Mixed into this renderer's colour by tint.a (0: none, 1: the tint alone), leaving the shared
  // material alone: a flash on one gate of many. [Limit: a 0..1]
  Color tint{1, 1, 1, 0};

  Bounds meshBounds() const { return MeshBounds(mesh); }
  std::shared_ptr<Material>& sharedMaterial() { return material; }
};

}  // namespace td
