#pragma once
// The GL renderer's insides, shared by its files: Renderer.cpp (set-up and the frame's order),
// SceneBatches.cpp (meshes, figures, bursts and shadows), Labels.cpp (3D text) and
// CanvasDraw.cpp (the font and the canvas).
//
// Each frame every drawn thing becomes one instance record, 80 bytes, in a per-batch list that
// keeps its capacity from frame to frame; all the lists go into one instance buffer, orphaned
// and written once a frame, its storage grown only when a frame needs more. A batch is one
// instanced draw, its attributes pointed at its slice of the buffer (no base-instance or
// base-vertex draw: GLSL ES 3.00 and WebGL 2 have neither).

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshData.h"
#include "engine/render/ParticlePool.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Math.h"

// The font's types, by name only: a header of ours includes no library's.
struct ImFont;
struct ImFontAtlas;
struct ImFontGlyph;
struct ImGuiContext;

namespace td {

class Camera;

namespace gl {

// A MeshRenderer or a burst's piece: its model matrix (columns) and colour.
struct MeshInstance {
  float model[16];
  float color[4];
};

// A little person, posed in figure.vert: the first three rows of its placement (height
// included; the translation in the last column), its material's colour, and `pose` = (pose,
// pose seconds, blob shadow radius, blob shadow alpha). A mesh's blob shadow is a record of the
// same form with the shadow's centre as the translation (shadow.vert reads both).
struct FigureInstance {
  float rows[12];
  float color[4];
  float pose[4];
};

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ibo = 0;
  int indexCount = 0;
  int triangles = 0;
};

template <class Record>
struct Batch {
  int mesh = 0;          // the mesh id (MeshData.h); figure batches draw the figure mesh
  Material look;         // this frame's, copied: its uniforms, whatever becomes of the material
  bool claimed = false;  // by a look this frame
  std::vector<Record> instances;
  size_t firstByte = 0;  // where this frame's records start in the instance buffer
};

// Batches by mesh and look, in the order they first appeared. The colour goes with each
// instance, so materials that differ in nothing else (the bonus zones' ten colours, the two
// gate panels) share a batch and a draw. A batch that drew nothing last frame is dropped, so the
// list follows the scene while each list's capacity stays.
template <class Record>
class BatchList {
 public:
  Batch<Record>& For(int mesh, const Material* material);
  void StartFrame();
  std::vector<Batch<Record>>& all() { return batches_; }

 private:
  static uint64_t Key(int mesh, const Material* material) {
    return (reinterpret_cast<uintptr_t>(material) << 4) ^ static_cast<uint64_t>(mesh);
  }
  size_t BatchOfLook(int mesh, const Material* material);
  std::vector<Batch<Record>> batches_;
  // This frame's materials to their batches, found again every frame (a look may change).
  std::unordered_map<uint64_t, size_t> index_;
};

// One buffer for every instance record of a frame.
class InstanceBuffer {
 public:
  void Create();
  void Destroy();
  unsigned id() const { return id_; }
  // Binds it and hands the driver fresh storage of the same size (it may still be drawing from
  // the old), larger only when `bytes` no longer fits.
  void Orphan(size_t bytes);
  void Write(size_t firstByte, const void* data, size_t bytes);

 private:
  unsigned id_ = 0;
  size_t capacity_ = 0;
};

// Uniform locations (GL ints), looked up once when the programs are linked.
struct SurfaceUniforms {  // mesh.frag's, in the mesh and the figure programs alike
  int viewProjection, lightDir, lightColor, ambient, cameraPos, fogColor, fog, pattern, offset, patternScale,
      second, unlit;
  void Find(unsigned program);
};
struct SkyUniforms {
  int inverseViewProjection, top, horizon;
};
struct TextUniforms {
  int viewProjection, cameraRight, cameraUp, texel;
};

struct TextVertex {
  float center[3];
  float corner[2];
  float uv[2];
  float color[4];
  float onTop;
};

// The six planes of the view volume, pointing inwards, from the view-projection matrix.
struct Frustum {
  float planes[6][4];
  explicit Frustum(const Matrix4x4& viewProjection);
  bool Sees(Vector3 center, float radius) const;
};

}  // namespace gl

struct Renderer::Impl {
  using Clock = std::chrono::steady_clock;

  unsigned meshProgram = 0, figureProgram = 0, skyProgram = 0, shadowProgram = 0, textProgram = 0, canvasProgram = 0;
  gl::SurfaceUniforms meshUniforms{}, figureUniforms{};
  gl::SkyUniforms skyUniforms{};
  int shadowViewProjection = -1;
  gl::TextUniforms textUniforms{};
  int canvasScreen = -1;

  gl::GpuMesh meshes[render::kMeshCount];
  gl::GpuMesh figureMesh, shadowMesh;
  gl::InstanceBuffer instances;
  unsigned skyVao = 0;
  unsigned textVao = 0, textVbo = 0;
  unsigned canvasVao = 0, canvasVbo = 0, canvasIbo = 0;
  unsigned atlasTexture = 0;
  Vector2 atlasSize;

  std::unique_ptr<ImFontAtlas> atlas;
  ImFont* font = nullptr;
  ImGuiContext* imgui = nullptr;

  Material defaultMaterial;
  ParticlePool particles;
  Material particleMaterial;
  gl::BatchList<gl::MeshInstance> meshBatches;
  gl::BatchList<gl::FigureInstance> figureBatches;
  std::vector<gl::FigureInstance> meshShadows;
  size_t meshShadowsFirstByte = 0, figuresFirstByte = 0, figureCount = 0;
  std::vector<gl::TextVertex> text;
  RenderStats* stats = nullptr;  // this frame's

  ~Impl();
  bool Init(std::string& error);
  bool LinkPrograms(std::string& error);
  void Frame(World& world, Vector2 size, RenderStats& frameStats, float particleDt);

  // Renderer.cpp: set-up.
  void UploadMesh(gl::GpuMesh& mesh, const void* vertices, size_t vertexBytes, const std::vector<uint16_t>& indices,
                  int triangles);
  void BuildFigureMesh();
  void SetUpMeshInstances(const gl::GpuMesh& mesh);
  void SetUpFigureInstances(const gl::GpuMesh& mesh, bool shadow);

  // SceneBatches.cpp.
  void CollectMeshes(World& world, const gl::Frustum& view);
  void CollectFigures(World& world, const gl::Frustum& view);
  void CollectParticles();
  void UploadInstances();
  void SetLight(World& world, const Camera& camera);
  void DrawOpaque(const Matrix4x4& viewProjection, bool seeThrough);
  void DrawSky(const Camera& camera, const Matrix4x4& projection);
  void DrawShadows(const Matrix4x4& viewProjection);

  // Labels.cpp.
  void CollectText(World& world);
  void AddGlyph(const ImFontGlyph& g, Vector3 center, float x, float top, float s, Color color, bool onTop);
  void SetUpText();
  void DrawText(const Matrix4x4& viewProjection, const Camera& camera);

  // CanvasDraw.cpp.
  bool BuildFont(std::string& error);
  void SetUpCanvas();
  void DrawCanvas(World& world, Vector2 size);

  // A draw call, timed apart: under a software GL the vertex work runs inside it, and that is
  // the GPU's share of the frame, not ours.
  template <class Draw>
  void TimedDraw(Draw&& draw) {
    const auto start = Clock::now();
    draw();
    stats->drawMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ++stats->drawCalls;
  }
};

}  // namespace td
