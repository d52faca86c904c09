#include "engine/render/MeshData.h"

#include <cmath>

namespace td::render {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  MeshData data;

  uint16_t Add(Vector3 p, Vector3 n) {
    data.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
    return static_cast<uint16_t>(data.vertices.size() - 1);
  }
  // Counter-clockwise seen from outside in a left-handed frame means clockwise on screen
  // after the flip, so faces are wound a, c, b and culling is set to match (Renderer.cpp).
  void Triangle(uint16_t a, uint16_t b, uint16_t c) { data.indices.insert(data.indices.end(), {a, b, c}); }
  // A flat quad with corners in order around the face.
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    uint16_t i = Add(a, n), j = Add(b, n), k = Add(c, n), l = Add(d, n);
    Triangle(i, j, k);
    Triangle(i, k, l);
  }
  // A flat-shaded box with a different half-width at the top (a tapered torso).
  void Box(Vector3 half, float topScale = 1) {
    auto corner = [&](float x, float y, float z) {
      float s = y > 0 ? topScale : 1;
      return Vector3{x * half.x * s, y * half.y, z * half.z * s};
    };
    for (int axis = 0; axis < 3; ++axis)
      for (float sign : {-1.0f, 1.0f}) {
        Vector3 c[4];
        for (int k = 0; k < 4; ++k) {
          float u = (k == 0 || k == 3) ? -1.0f : 1.0f;
          float v = (k < 2) ? -1.0f : 1.0f;
          float p[3];
          p[axis] = sign;
          p[(axis + 1) % 3] = u * sign;
          p[(axis + 2) % 3] = v;
          c[k] = corner(p[0], p[1], p[2]);
        }
        Quad(c[0], c[1], c[2], c[3]);
      }
  }
  // A smooth surface of revolution about y from a profile of (radius, y) rings, bottom up,
  // with a point at each end whose radius is 0.
  void Lathe(const std::vector<Vector2>& profile, int segments, float phaseRadians = 0) {
    std::vector<uint16_t> previous;
    for (size_t r = 0; r < profile.size(); ++r) {
      std::vector<uint16_t> ring;
      float radius = profile[r].x, y = profile[r].y;
      // Normals from the neighbouring rings' slope.
      Vector2 lo = profile[r == 0 ? 0 : r - 1], hi = profile[r + 1 < profile.size() ? r + 1 : r];
      float dr = hi.x - lo.x, dy = hi.y - lo.y;
      for (int s = 0; s < segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments) + phaseRadians;
        Vector3 radial{math::Cos(a), 0, math::Sin(a)};
        Vector3 n = Vector3{radial.x * dy, -dr, radial.z * dy}.normalized();
        ring.push_back(Add({radial.x * radius, y, radial.z * radius}, n));
      }
      // A ring of radius 0 is a pole: one triangle per segment, not a degenerate pair.
      bool fromPole = r > 0 && profile[r - 1].x == 0, toPole = radius == 0;
      if (!previous.empty())
        for (int s = 0; s < segments; ++s) {
          int t = (s + 1) % segments;
          if (!toPole) Triangle(previous[s], ring[s], ring[t]);
          if (!fromPole) Triangle(previous[s], ring[t], previous[t]);
        }
      previous = ring;
    }
  }
  // A flat disc cap at height y facing up (+1) or down (-1).
  void Cap(float radius, float y, float facing, int segments) {
    Vector3 n{0, facing, 0};
    uint16_t center = Add({0, y, 0}, n);
    std::vector<uint16_t> rim;
    for (int s = 0; s < segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      rim.push_back(Add({math::Cos(a) * radius, y, math::Sin(a) * radius}, n));
    }
    for (int s = 0; s < segments; ++s) {
      int t = (s + 1) % segments;
      if (facing > 0)
        Triangle(center, rim[t], rim[s]);
      else
        Triangle(center, rim[s], rim[t]);
    }
  }
};

std::vector<Vector2> SphereProfile(float radius, float centerY, int rings, float fromDeg, float toDeg) {
  std::vector<Vector2> p;
  for (int i = 0; i <= rings; ++i) {
    float a = (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(rings)) * kPi / 180;
    float ring = math::Cos(a) * radius;
    p.push_back({std::fabs(ring) < 1e-5f ? 0.0f : ring, centerY + math::Sin(a) * radius});
  }
  return p;
}

}  // namespace

MeshData BuildMesh(Mesh mesh) {
  Builder b;
  switch (mesh) {
    case Mesh::Box:
      b.Box({0.5f, 0.5f, 0.5f});
      break;
    case Mesh::Cylinder:
      b.Lathe({{0.5f, -1}, {0.5f, 1}}, 16);
      b.Cap(0.5f, 1, 1, 16);
      b.Cap(0.5f, -1, -1, 16);
      break;
    case Mesh::Capsule: {
      auto profile = SphereProfile(0.5f, -0.5f, 4, -90, 0);
      auto top = SphereProfile(0.5f, 0.5f, 4, 0, 90);
      profile.insert(profile.end(), top.begin(), top.end());
      b.Lathe(profile, 12);
      break;
    }
    case Mesh::Sphere:
      b.Lathe(SphereProfile(0.5f, 0, 8, -90, 90), 16);
      break;
    case Mesh::Cone:
      b.Lathe({{0.5f, -0.5f}, {0, 0.5f}}, 16);
      b.Cap(0.5f, -0.5f, -1, 16);
      break;
    case Mesh::Plane:
      b.Quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
      break;
  }
  return std::move(b.data);
}

MeshData BuildPart(Part part) {
  Builder b;
  switch (part) {
    case Part::Body:
      // Shoulders wider than hips.
      b.Box({0.5f, 0.5f, 0.5f}, 1.0f);
      for (auto& v : b.data.vertices)
        if (v.position[1] < 0) {
          v.position[0] *= 0.72f;
          v.position[2] *= 0.8f;
        }
      break;
    case Part::Head:
      b.Lathe(SphereProfile(0.5f, 0, 4, -90, 90), 6);
      break;
    case Part::Limb: {
      // A smooth-shaded square tube without ends: 8 vertices. The vertex work per instance is
      // what a software rasteriser pays for, and four limbs per figure add up.
      float corner = 0.5f * std::sqrt(2.0f);
      b.Lathe({{corner, -0.5f}, {corner, 0.5f}}, 4, kPi * 0.25f);
      break;
    }
  }
  return std::move(b.data);
}

MeshData BuildShadowQuad() { return BuildMesh(Mesh::Plane); }

}  // namespace td::render
