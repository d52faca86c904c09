// The GL renderer: sky, instanced meshes and figures, blob shadows, 3D labels, then the canvas.
//
// Each frame the scene is collected into batches keyed by (mesh, material); every batch's
// instances (a model matrix and a colour each) go into one shared instance buffer, and each
// batch is one glDrawElementsInstanced. The instance attributes are re-pointed at the batch's
// slice of the buffer before its draw (GL 3.3 has no base-instance draw).
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/FigurePose.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticlePool.h"
#include "engine/render/TextMesh.h"
#include "platform/sdl/Window.h"
#include "engine/ui/CanvasPainter.h"

namespace td {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The atlas is rasterised large once; canvas text and labels are scaled down from it.
constexpr float kAtlasFontPixels = 56;

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vPattern;
void main() {
  vec3 scale = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
  vec4 world = aModel * vec4(aPosition, 1.0);
  // The inverse transpose of a rotation-and-scale matrix is R * S^-1: n / s^2 through the model.
  vNormal = mat3(aModel) * (aNormal / max(scale * scale, vec3(1e-8)));
  vWorld = world.xyz;
  vColor = aColor;
  // Pattern coordinates: the surface's own position in world-sized units, on the plane the
  // face lies in (top and bottom: x and z; sides: x or z, and y).
  vec3 p = aPosition * scale;
  vec3 n = abs(aNormal);
  vPattern = n.y > 0.5 ? p.xz : (n.x > 0.5 ? p.zy : p.xy);
  gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec2 vPattern;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uPattern;
uniform vec2 uOffset;
uniform float uPatternScale;
uniform vec4 uSecond;
uniform int uUnlit;
out vec4 fragColor;
void main() {
  vec3 base = vColor.rgb;
  vec2 t = vPattern / uPatternScale + uOffset;
  vec3 second = uSecond.a > 0.0 ? uSecond.rgb : base * 0.86;
  if (uPattern == 1) {
    base = mix(base, second, step(0.5, fract(t.y)));
  } else if (uPattern == 2) {
    base = mix(base, second, mod(floor(t.x) + floor(t.y), 2.0));
  } else if (uPattern == 3) {
    float w = sin(t.x * 3.1 + t.y * 1.7) * 0.5 + sin(t.y * 4.3 - t.x * 1.3) * 0.5;
    base = mix(base, uSecond.a > 0.0 ? uSecond.rgb : vec3(1.0), smoothstep(0.55, 0.95, w) * 0.45);
  }
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  // Sky light from above, bounce from below: sides stay readable in the shade.
  float hemi = 0.88 + 0.12 * n.y;
  vec3 lit = uUnlit == 1 ? base : base * (uAmbient * hemi + (1.0 - uAmbient) * diffuse * uLightColor);
  float d = distance(vWorld, uCameraPos);
  float fog = uFog.y > uFog.x ? clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
  fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
}
)";

const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec4 near = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
  float up = clamp(dir.y, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, pow(up, 0.6)), 1.0);
}
)";

const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vAlpha;
void main() {
  vLocal = aPosition.xz * 2.0;
  vAlpha = aColor.a;
  gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

const char* kShadowFragment = R"(#version 330 core
in vec2 vLocal;
in float vAlpha;
out vec4 fragColor;
void main() {
  float r = length(vLocal);
  float a = (1.0 - smoothstep(0.35, 1.0, r)) * vAlpha;
  if (a <= 0.003) discard;
  fragColor = vec4(0.05, 0.08, 0.18, a);
}
)";

const char* kTextVertex = R"(#version 330 core
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aOnTop;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  vec4 clip = uViewProjection * vec4(aCenter + uCameraRight * aCorner.x + uCameraUp * aCorner.y, 1.0);
  if (aOnTop > 0.5) clip.z = -clip.w;
  gl_Position = clip;
}
)";

const char* kTextFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform vec2 uTexel;
out vec4 fragColor;
void main() {
  float a = texture(uAtlas, vUv).a;
  // An outline from the glyph's neighbourhood in the atlas (the glyphs are padded for it).
  float o = 0.0;
  for (int i = 0; i < 8; ++i) {
    float ang = float(i) * 0.7853982;
    o = max(o, texture(uAtlas, vUv + vec2(cos(ang), sin(ang)) * uTexel * 2.5).a);
  }
  vec3 outline = vColor.rgb * 0.18;
  float alpha = max(a, o * 0.85) * vColor.a;
  if (alpha <= 0.01) discard;
  fragColor = vec4(mix(outline, vColor.rgb, a), alpha);
}
)";

const char* kCanvasVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kCanvasFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uAtlas, vUv); }
)";

GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) return 0;
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    return 0;
  }
  return program;
}

struct Instance {
  float model[16];
  float color[4];
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  int triangles = 0;
};

struct Batch {
  int mesh = 0;
  const Material* material = nullptr;
  std::vector<Instance> instances;
};

struct TextVertex {
  float center[3];
  float corner[2];
  float uv[2];
  float color[4];
  float onTop;
};

Instance MakeInstance(const Matrix4x4& m, Color c) {
  Instance i;
  std::memcpy(i.model, m.m, sizeof i.model);
  i.color[0] = c.r;
  i.color[1] = c.g;
  i.color[2] = c.b;
  i.color[3] = c.a;
  return i;
}

// The six planes of the view volume, pointing inwards, from the view-projection matrix.
struct Frustum {
  float planes[6][4];

  explicit Frustum(const Matrix4x4& vp) {
    for (int i = 0; i < 6; ++i) {
      int row = i / 2;
      float sign = i % 2 == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) planes[i][c] = vp.at(3, c) + sign * vp.at(row, c);
      float len = std::sqrt(planes[i][0] * planes[i][0] + planes[i][1] * planes[i][1] + planes[i][2] * planes[i][2]);
      for (float& v : planes[i]) v /= len > 0 ? len : 1;
    }
  }
  bool Sees(Vector3 c, float radius) const {
    for (const auto& p : planes)
      if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
  }
};

// Radius of a sphere round a matrix's unit-mesh bounds (columns are the scaled axes).
float BoundingRadius(const Matrix4x4& m, Bounds b) {
  auto column = [&](int c) { return Vector3{m.at(0, c), m.at(1, c), m.at(2, c)}; };
  Vector3 half = b.size * 0.5f;
  return (column(0) * half.x).magnitude() + (column(1) * half.y).magnitude() + (column(2) * half.z).magnitude();
}

render::Pose PoseOf(const Animator* animator) {
  if (!animator) return render::Pose::Standing;
  if (animator->GetBool("isDancing")) return render::Pose::Dancing;
  if (animator->GetBool("isPunching")) return render::Pose::Punching;
  if (animator->GetBool("isRunning")) return render::Pose::Running;
  return render::Pose::Standing;
}

constexpr Color kSkin{1.0f, 0.80f, 0.64f, 1};

}  // namespace

struct Renderer::Impl {
  GLuint meshProgram = 0, skyProgram = 0, shadowProgram = 0, textProgram = 0, canvasProgram = 0;
  GpuMesh meshes[render::kTotalMeshes];
  GLuint instanceBuffer = 0;
  GLuint skyVao = 0;
  GLuint textVao = 0, textVbo = 0;
  GLuint canvasVao = 0, canvasVbo = 0, canvasIbo = 0;
  GLuint atlasTexture = 0;
  Vector2 atlasSize;

  ImFontAtlas atlas;
  ImFont* font = nullptr;
  ImGuiContext* imgui = nullptr;

  Material defaultMaterial;
  ParticlePool particles;
  Material particleMaterial;
  std::vector<Batch> batches;
  std::unordered_map<uint64_t, size_t> batchIndex;
  std::vector<Instance> shadows;
  std::vector<TextVertex> text;
  std::vector<Instance> upload;
  std::vector<size_t> batchFirst;

  ~Impl() {
    if (imgui) ImGui::DestroyContext(imgui);
    for (GLuint p : {meshProgram, skyProgram, shadowProgram, textProgram, canvasProgram})
      if (p) glDeleteProgram(p);
    for (auto& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    GLuint buffers[] = {instanceBuffer, textVbo, canvasVbo, canvasIbo};
    glDeleteBuffers(4, buffers);
    GLuint arrays[] = {skyVao, textVao, canvasVao};
    glDeleteVertexArrays(3, arrays);
    glDeleteTextures(1, &atlasTexture);
  }

  bool Init(std::string& error) {
    meshProgram = Link(kMeshVertex, kMeshFragment, error);
    skyProgram = meshProgram ? Link(kSkyVertex, kSkyFragment, error) : 0;
    shadowProgram = skyProgram ? Link(kShadowVertex, kShadowFragment, error) : 0;
    textProgram = shadowProgram ? Link(kTextVertex, kTextFragment, error) : 0;
    canvasProgram = textProgram ? Link(kCanvasVertex, kCanvasFragment, error) : 0;
    if (!canvasProgram) return false;

    glGenBuffers(1, &instanceBuffer);
    for (int i = 0; i < render::kTotalMeshes; ++i) {
      render::MeshData data = i < render::kMeshCount        ? render::BuildMesh(static_cast<Mesh>(i))
                              : i < render::kShadowMesh ? render::BuildPart(static_cast<render::Part>(i - render::kPartMeshBase))
                                                        : render::BuildShadowQuad();
      Upload(meshes[i], data);
    }
    glGenVertexArrays(1, &skyVao);
    SetUpText();
    SetUpCanvas();
    return BuildFont(error);
  }

  void Upload(GpuMesh& mesh, const render::MeshData& data) {
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(render::Vertex), data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(render::Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(render::Vertex),
                          reinterpret_cast<void*>(offsetof(render::Vertex, normal)));
    glGenBuffers(1, &mesh.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * sizeof(uint16_t), data.indices.data(), GL_STATIC_DRAW);
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    mesh.triangles = data.triangleCount();
    // The instance attributes: a matrix in four columns and a colour, one per instance.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (int c = 0; c < 5; ++c) {
      glEnableVertexAttribArray(2 + c);
      glVertexAttribDivisor(2 + c, 1);
    }
    glBindVertexArray(0);
  }

  void PointInstances(size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    size_t base = firstInstance * sizeof(Instance);
    for (int c = 0; c < 4; ++c)
      glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + sizeof(float) * 4 * c));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
  }

  void SetUpText() {
    glGenVertexArrays(1, &textVao);
    glBindVertexArray(textVao);
    glGenBuffers(1, &textVbo);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo);
    auto attr = [](int index, int count, size_t offset) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(offset));
    };
    attr(0, 3, offsetof(TextVertex, center));
    attr(1, 2, offsetof(TextVertex, corner));
    attr(2, 2, offsetof(TextVertex, uv));
    attr(3, 4, offsetof(TextVertex, color));
    attr(4, 1, offsetof(TextVertex, onTop));
    glBindVertexArray(0);
  }

  void SetUpCanvas() {
    glGenVertexArrays(1, &canvasVao);
    glBindVertexArray(canvasVao);
    glGenBuffers(1, &canvasVbo);
    glGenBuffers(1, &canvasIbo);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, canvasIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
  }

  bool BuildFont(std::string& error) {
    // Latin with its extensions (the game's words), arrows, geometric shapes (the video mark, the
    // wheel's pointer), and the symbol and dingbat blocks (stars, notes, a hand, ticks and crosses).
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x2190, 0x21FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0};
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    // The label outline samples up to 5.5 texels around a glyph: keep neighbours farther apart.
    atlas.TexGlyphPadding = 8;
    font = atlas.AddFontFromFileTTF(kFontPath, kAtlasFontPixels, &config, ranges);
    if (!font) {
      error = std::string(kFontPath) + ": cannot load the font";
      return false;
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlasTexture)));
    atlasSize = {static_cast<float>(w), static_cast<float>(h)};

    imgui = ImGui::CreateContext(&atlas);
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.FontDefault = font;
    return true;
  }

  // ---- collection ----

  Batch& BatchFor(int mesh, const Material* material) {
    auto [it, fresh] = batchIndex.try_emplace(BatchKey(mesh, material), batches.size());
    if (fresh) batches.push_back({mesh, material, {}});
    return batches[it->second];
  }

  // Batches keep their buffers from frame to frame; one that drew nothing last frame (its
  // material may be gone) is dropped, so the list follows the scene.
  void ForgetUnusedBatches() {
    size_t kept = 0;
    for (Batch& b : batches)
      if (!b.instances.empty()) {
        b.instances.clear();
        if (&batches[kept] != &b) batches[kept] = std::move(b);
        ++kept;
      }
    batches.resize(kept);
    batchIndex.clear();
    for (size_t i = 0; i < batches.size(); ++i) batchIndex[BatchKey(batches[i].mesh, batches[i].material)] = i;
  }

  static uint64_t BatchKey(int mesh, const Material* material) {
    return (reinterpret_cast<uintptr_t>(material) << 4) ^ static_cast<uint64_t>(mesh);
  }

  void AddShadow(Vector3 feet, float radius, float alpha) {
    Matrix4x4 m = Matrix4x4::TRS({feet.x, feet.y + 0.015f, feet.z}, Quaternion::identity(),
                                 {radius * 2, 1, radius * 2});
    shadows.push_back(MakeInstance(m, {0, 0, 0, alpha}));
  }

  void CollectMeshes(World& world, const Frustum& view) {
    for (MeshRenderer* r : world.Tracked<MeshRenderer>()) {
      if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
      const Material* material = r->material ? r->material.get() : &defaultMaterial;
      Matrix4x4 m = r->transform().localToWorldMatrix();
      Bounds bounds = r->meshBounds();
      if (!view.Sees(m.MultiplyPoint(bounds.center), BoundingRadius(m, bounds))) continue;
      Color color = material->color;
      // A flash mixes into this renderer's colour only, not into the material others share.
      if (r->tint.a > 0) color = Color::Lerp(color, r->tint.withAlpha(std::max(color.a, 0.85f)), std::min(r->tint.a, 1.0f));
      BatchFor(static_cast<int>(r->mesh), material).instances.push_back(MakeInstance(m, color));
      if (r->blobShadow) {
        Vector3 s = r->transform().lossyScale();
        Bounds b = r->meshBounds();
        Vector3 p = r->transform().position();
        AddShadow({p.x, p.y - b.size.y * 0.5f * s.y, p.z}, std::max(b.size.x * s.x, b.size.z * s.z) * 0.6f, 0.35f);
      }
    }
  }

  void CollectFigures(World& world, const Frustum& view) {
    for (FigureRenderer* f : world.Tracked<FigureRenderer>()) {
      if (!f->enabled() || !f->gameObject().activeInHierarchy()) continue;
      const Material* material = f->material ? f->material.get() : &defaultMaterial;
      const Animator* animator = f->GetComponent<Animator>();
      Transform& t = f->transform();
      Matrix4x4 m = t.localToWorldMatrix() * Matrix4x4::TRS({}, Quaternion::identity(), {f->height, f->height, f->height});
      // A posed figure stays within a box of 1.2 around its middle (dancing arms included).
      if (!view.Sees(m.MultiplyPoint({0, 0.5f, 0}), BoundingRadius(m, {{}, {1.2f, 1.2f, 1.2f}}))) continue;
      auto parts = render::PoseFigure(PoseOf(animator), animator ? animator->poseTime() : 0);
      Color shades[3] = {material->color, kSkin, material->color.scaled(0.55f)};
      for (const auto& part : parts) {
        int mesh = render::kPartMeshBase + static_cast<int>(part.part);
        BatchFor(mesh, material).instances.push_back(MakeInstance(m * part.local, shades[static_cast<int>(part.shade)]));
      }
      Vector3 scale = t.lossyScale();
      AddShadow(t.position(), 0.3f * f->height * std::max(scale.x, scale.z), 0.42f);
    }
  }

  // Live particles join the batches as one more (box, material) pair: one draw while a burst
  // lasts, nothing at all once it is over.
  void CollectParticles() {
    if (particles.alive() == 0) return;
    Batch& batch = BatchFor(static_cast<int>(Mesh::Box), &particleMaterial);
    for (const ParticlePool::Particle& p : particles.slots()) {
      if (!p.live()) continue;
      const float s = p.sizeNow();
      Matrix4x4 m = Matrix4x4::TRS(p.position, Quaternion::AngleAxis(p.angleDegrees, p.spinAxis), {s, s, s});
      batch.instances.push_back(MakeInstance(m, p.color));
    }
  }

  void CollectText(World& world) {
    for (TextMesh* label : world.Tracked<TextMesh>()) {
      if (!label->enabled() || label->text.empty() || !label->gameObject().activeInHierarchy()) continue;
      Vector3 center = label->transform().position();
      float lineHeight = label->characterSize * label->transform().lossyScale().y * label->displayScale;
      float s = lineHeight / font->FontSize;
      // Lines first, to centre the block on the object.
      std::vector<std::pair<const char*, const char*>> lines;
      const char* begin = label->text.c_str();
      const char* end = begin + label->text.size();
      for (const char* p = begin;;) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        lines.emplace_back(p, nl ? nl : end);
        if (!nl) break;
        p = nl + 1;
      }
      float blockTop = lineHeight * static_cast<float>(lines.size()) * 0.5f;
      for (size_t li = 0; li < lines.size(); ++li) {
        auto [lb, le] = lines[li];
        float width = font->CalcTextSizeA(font->FontSize, 1e9f, 0, lb, le).x * s;
        float x = -width * 0.5f;
        float top = blockTop - lineHeight * static_cast<float>(li);
        for (const char* p = lb; p < le;) {
          unsigned int c = 0;
          int n = ImTextCharFromUtf8(&c, p, le);
          p += n > 0 ? n : 1;
          const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c));
          if (!g) continue;
          if (g->Visible) AddGlyph(*g, center, x, top, s, label->color, label->alwaysOnTop);
          x += g->AdvanceX * s;
        }
      }
    }
  }

  void AddGlyph(const ImFontGlyph& g, Vector3 center, float x, float top, float s, Color color, bool onTop) {
    // The outline reaches past the glyph's box: widen the quad by the padding.
    float pad = 3;
    float x0 = x + (g.X0 - pad) * s, x1 = x + (g.X1 + pad) * s;
    float y0 = top - (g.Y0 - pad) * s, y1 = top - (g.Y1 + pad) * s;
    float du = pad / atlasSize.x, dv = pad / atlasSize.y;
    float u0 = g.U0 - du, u1 = g.U1 + du, v0 = g.V0 - dv, v1 = g.V1 + dv;
    auto vertex = [&](float cx, float cy, float u, float v) {
      text.push_back({{center.x, center.y, center.z}, {cx, cy}, {u, v}, {color.r, color.g, color.b, color.a}, onTop ? 1.0f : 0.0f});
    };
    vertex(x0, y0, u0, v0);
    vertex(x1, y0, u1, v0);
    vertex(x1, y1, u1, v1);
    vertex(x0, y0, u0, v0);
    vertex(x1, y1, u1, v1);
    vertex(x0, y1, u0, v1);
  }

  // ---- drawing ----

  void DrawSky(const Matrix4x4& inverseViewProjection, const Camera& camera, RenderStats& stats) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram);
    glUniformMatrix4fv(glGetUniformLocation(skyProgram, "uInverseViewProjection"), 1, GL_FALSE, inverseViewProjection.m);
    glUniform3f(glGetUniformLocation(skyProgram, "uTop"), camera.skyTop.r, camera.skyTop.g, camera.skyTop.b);
    glUniform3f(glGetUniformLocation(skyProgram, "uHorizon"), camera.skyHorizon.r, camera.skyHorizon.g,
                camera.skyHorizon.b);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  void SetLight(World& world, const Camera& camera) {
    Light* light = nullptr;
    for (Light* l : world.Tracked<Light>())
      if (l->enabled() && l->gameObject().activeInHierarchy()) {
        light = l;
        break;
      }
    Light fallback;
    const Light& use = light ? *light : fallback;
    Vector3 d = use.direction.normalized();
    glUniform3f(glGetUniformLocation(meshProgram, "uLightDir"), d.x, d.y, d.z);
    glUniform3f(glGetUniformLocation(meshProgram, "uLightColor"), use.color.r * use.intensity,
                use.color.g * use.intensity, use.color.b * use.intensity);
    glUniform1f(glGetUniformLocation(meshProgram, "uAmbient"), use.ambient);
    Vector3 eye = camera.transform().position();
    glUniform3f(glGetUniformLocation(meshProgram, "uCameraPos"), eye.x, eye.y, eye.z);
    glUniform3f(glGetUniformLocation(meshProgram, "uFogColor"), camera.skyHorizon.r, camera.skyHorizon.g,
                camera.skyHorizon.b);
    glUniform2f(glGetUniformLocation(meshProgram, "uFog"), camera.fogStart, camera.fogEnd);
  }

  void DrawBatches(const Matrix4x4& viewProjection, RenderStats& stats) {
    upload.clear();
    for (const Batch& b : batches) upload.insert(upload.end(), b.instances.begin(), b.instances.end());
    if (upload.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, upload.size() * sizeof(Instance), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, upload.size() * sizeof(Instance), upload.data());

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    // The meshes are wound clockwise on screen when seen from outside (MeshData.cpp).
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glUseProgram(meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(meshProgram, "uViewProjection"), 1, GL_FALSE, viewProjection.m);
    GLint uPattern = glGetUniformLocation(meshProgram, "uPattern");
    GLint uOffset = glGetUniformLocation(meshProgram, "uOffset");
    GLint uScale = glGetUniformLocation(meshProgram, "uPatternScale");
    GLint uSecond = glGetUniformLocation(meshProgram, "uSecond");
    GLint uUnlit = glGetUniformLocation(meshProgram, "uUnlit");
    // Opaque batches first; see-through ones (gate panels) after them, blended over what is
    // behind and writing no depth, so the crowd shows through.
    batchFirst.clear();
    size_t offset = 0;
    for (const Batch& b : batches) {
      batchFirst.push_back(offset);
      offset += b.instances.size();
    }
    for (int pass = 0; pass < 2; ++pass) {
      const bool seeThrough = pass == 1;
      if (seeThrough) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
      for (size_t k = 0; k < batches.size(); ++k) {
        const Batch& b = batches[k];
        if (b.instances.empty() || (b.material->color.a < 0.999f) != seeThrough) continue;
        DrawBatch(b, batchFirst[k], stats, uPattern, uOffset, uScale, uSecond, uUnlit);
      }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
  }

  void DrawBatch(const Batch& b, size_t first, RenderStats& stats, GLint uPattern, GLint uOffset, GLint uScale,
                 GLint uSecond, GLint uUnlit) {
    {
      const Material& m = *b.material;
      glUniform1i(uPattern, static_cast<int>(m.pattern));
      glUniform2f(uOffset, m.mainTextureOffset.x, m.mainTextureOffset.y);
      glUniform1f(uScale, m.patternScale > 0 ? m.patternScale : 1);
      glUniform4f(uSecond, m.secondColor.r, m.secondColor.g, m.secondColor.b, m.secondColor.a);
      glUniform1i(uUnlit, m.unlit ? 1 : 0);
      const GpuMesh& mesh = meshes[b.mesh];
      glBindVertexArray(mesh.vao);
      PointInstances(first);
      GLsizei count = static_cast<GLsizei>(b.instances.size());
      glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
      ++stats.drawCalls;
      stats.instances += count;
      stats.triangles += mesh.triangles * count;
    }
  }

  void DrawShadows(const Matrix4x4& viewProjection, RenderStats& stats) {
    if (shadows.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, shadows.size() * sizeof(Instance), shadows.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Lifted towards the camera in depth so the disc never fights with the ground.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram, "uViewProjection"), 1, GL_FALSE, viewProjection.m);
    const GpuMesh& quad = meshes[render::kShadowMesh];
    glBindVertexArray(quad.vao);
    PointInstances(0);
    glDrawElementsInstanced(GL_TRIANGLES, quad.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(shadows.size()));
    ++stats.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
  }

  void DrawText(const Matrix4x4& viewProjection, const Camera& camera, RenderStats& stats) {
    if (text.empty()) return;
    glBindVertexArray(textVao);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo);
    glBufferData(GL_ARRAY_BUFFER, text.size() * sizeof(TextVertex), text.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(textProgram);
    // Labels turn about the vertical only (upright billboards): a camera looking down on the
    // track would otherwise tip a label's top into the gate or tower it is painted on.
    Quaternion r = camera.transform().rotation();
    Vector3 right = r * Vector3::right();
    right.y = 0;
    right = right.sqrMagnitude() > 1e-6f ? right.normalized() : Vector3::right();
    Vector3 up = Vector3::up();
    glUniformMatrix4fv(glGetUniformLocation(textProgram, "uViewProjection"), 1, GL_FALSE, viewProjection.m);
    glUniform3f(glGetUniformLocation(textProgram, "uCameraRight"), right.x, right.y, right.z);
    glUniform3f(glGetUniformLocation(textProgram, "uCameraUp"), up.x, up.y, up.z);
    glUniform2f(glGetUniformLocation(textProgram, "uTexel"), 1 / atlasSize.x, 1 / atlasSize.y);
    glUniform1i(glGetUniformLocation(textProgram, "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(text.size()));
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
  }

  void DrawCanvas(World& world, Vector2 size, RenderStats& stats) {
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {size.x, size.y};
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ui::PaintCanvases(world, *ImGui::GetBackgroundDrawList(), *font, size);
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(canvasProgram);
    glUniform2f(glGetUniformLocation(canvasProgram, "uScreen"), size.x, size.y);
    glUniform1i(glGetUniformLocation(canvasProgram, "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, canvasIbo);
    for (int n = 0; n < data->CmdListsCount; ++n) {
      const ImDrawList* list = data->CmdLists[n];
      glBufferData(GL_ARRAY_BUFFER, list->VtxBuffer.Size * sizeof(ImDrawVert), list->VtxBuffer.Data, GL_STREAM_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, list->IdxBuffer.Size * sizeof(ImDrawIdx), list->IdxBuffer.Data,
                   GL_STREAM_DRAW);
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        ImVec4 clip = cmd.ClipRect;
        if (clip.z <= clip.x || clip.w <= clip.y) continue;
        glScissor(static_cast<GLint>(clip.x), static_cast<GLint>(size.y - clip.w), static_cast<GLsizei>(clip.z - clip.x),
                  static_cast<GLsizei>(clip.w - clip.y));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                 sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                 reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                                 static_cast<GLint>(cmd.VtxOffset));
        ++stats.drawCalls;
      }
    }
    glDisable(GL_SCISSOR_TEST);
  }

  // `particleDt`: how far bursts move on, in seconds.
  void Frame(World& world, Vector2 size, RenderStats& stats, float particleDt) {
    stats = {};
    particles.Step(particleDt);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.55f, 0.8f, 1.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);

    if (Camera* camera = Camera::main(world)) {
      Matrix4x4 view = camera->viewMatrix();
      Matrix4x4 projection = camera->projectionMatrix(size.y > 0 ? size.x / size.y : 1);
      Matrix4x4 viewProjection = projection * view;
      DrawSky(InverseProjectionView(*camera, projection), *camera, stats);

      ForgetUnusedBatches();
      shadows.clear();
      text.clear();
      Frustum frustum(viewProjection);
      CollectMeshes(world, frustum);
      CollectFigures(world, frustum);
      CollectParticles();
      CollectText(world);
      SetLightUniforms(world, *camera);
      DrawBatches(viewProjection, stats);
      DrawShadows(viewProjection, stats);
      DrawText(viewProjection, *camera, stats);
      glDisable(GL_BLEND);
    }
    DrawCanvas(world, size, stats);
    glBindVertexArray(0);
  }

  void SetLightUniforms(World& world, const Camera& camera) {
    glUseProgram(meshProgram);
    SetLight(world, camera);
  }

  // The sky shader turns screen points back into view rays: (P V)^-1 = V^-1 P^-1, with the
  // camera's placement for V^-1 and P inverted by hand (it is a perspective matrix).
  static Matrix4x4 InverseProjectionView(const Camera& camera, const Matrix4x4& p) {
    Matrix4x4 inverseP;
    float a = p.at(0, 0), b = p.at(1, 1), c = p.at(2, 2), d = p.at(2, 3);
    inverseP.m[0] = 1 / a;
    inverseP.m[5] = 1 / b;
    // Rows of P: z' = c z + d w, w' = z  =>  z = w', w = (z' - c w') / d.
    inverseP.at(2, 2) = 0;
    inverseP.at(2, 3) = 1;
    inverseP.at(3, 2) = 1 / d;
    inverseP.at(3, 3) = -c / d;
    const Transform& t = camera.transform();
    return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()) * inverseP;
  }
};

Renderer::Renderer(Window& window, std::unique_ptr<Impl> impl) : window_(&window), impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(Window& window, std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (!impl->Init(error)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(window, std::move(impl)));
}

// Bursts play out on the clock the player sees: a failure stops game time, not the pieces.
void Renderer::Render(World& world) {
  impl_->Frame(world, window_->sizePixels(), stats_, world.time().unscaledDeltaTime());
}

void Renderer::HeldFrame(World& world, float /*unscaledDt*/) { impl_->Frame(world, window_->sizePixels(), stats_, 0); }

void Renderer::Finish() { glFinish(); }

ParticlePool& Renderer::particles() { return impl_->particles; }

}  // namespace td
