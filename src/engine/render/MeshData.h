#pragma once
// The renderer's procedural geometry: the unit meshes of MeshRenderer.h and the little
// person's parts, as plain vertex and index arrays (no GL here, so tests can count them).
//
// Everything is low-poly on purpose: thousands of figures go through a software rasteriser
// on the machines we test on, and the vertex work per figure is what costs.

#include <cstdint>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace td::render {

struct Vertex {
  float position[3];
  float normal[3];
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// The little person's parts, unit-sized like the meshes (the pose scales them).
enum class Part { Body,
                  Head,
                  Limb };
inline constexpr int kMeshCount = 6;
inline constexpr int kPartCount = 3;

MeshData BuildMesh(Mesh mesh);
MeshData BuildPart(Part part);
// A unit quad in x and z facing +y (the blob shadow).
MeshData BuildShadowQuad();

}  // namespace td::render
