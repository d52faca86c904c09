/*
 * Looks up fixed boxes, as centre and full size, that must match the vertices BuildMesh makes.
 */
#include "engine/render/MeshRenderer.h"

namespace td {

Bounds MeshBounds(Mesh mesh) {
  switch (mesh) {
    case Mesh::Box:
    case Mesh::Sphere:
    case Mesh::Cone:
      return {{0, 0, 0}, {1, 1, 1}};
    case Mesh::Cylinder:
    case Mesh::Capsule:
      return {{0, 0, 0}, {1, 2, 1}};
    case Mesh::Plane:
      return {{0, 0, 0}, {1, 0, 1}};
  }
  // Reached only by a value outside the enum.
  return {{0, 0, 0}, {1, 1, 1}};
}

}  // namespace td
