// The GL renderer: set-up, and the order of a frame. The opaque scene first (meshes, then the
// figures, posed on the GPU), the sky behind it, then what blends over it: see-through
// surfaces, blob shadows, 3D labels, and the canvas on top.
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstddef>

#include "engine/render/Camera.h"
#include "engine/render/FigurePose.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/RendererImpl.h"
#include "platform/sdl/Window.h"

namespace td {

namespace {

// The figure mesh's vertices: the part's own, and which of the six parts it belongs to.
struct FigureVertex {
  // Position and normal must lie exactly where render::Vertex has them: SetUpVertices takes the
  // normal's offset from that type for both layouts.
  float position[3];
  float normal[3];
  float part;
};

// Expects the mesh's vertex array and vertex buffer to be bound, as UploadMesh leaves them.
void SetUpVertices(size_t stride, bool withPart) {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        reinterpret_cast<void*>(offsetof(render::Vertex, normal)));
  if (!withPart) return;
  // Attribute 2 is the part number here but the first matrix column in a plain mesh, which is why
  // figure instances start at 3.
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        reinterpret_cast<void*>(offsetof(FigureVertex, part)));
}

}  // namespace

// Runs GL calls, so the context must still be current. GL ignores the name 0 when deleting
// buffers, arrays and textures.
Renderer::Impl::~Impl() {
  // The context borrows the atlas, which `atlas` owns, so it has to go while the atlas is still
  // alive.
  if (imgui) ImGui::DestroyContext(imgui);
  for (GLuint p : {meshProgram, figureProgram, skyProgram, shadowProgram, textProgram, canvasProgram})
    if (p) glDeleteProgram(p);
  auto release = [](gl::GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  };
  for (auto& m : meshes) release(m);
  release(figureMesh);
  release(shadowMesh);
  instances.Destroy();
  GLuint buffers[] = {textVbo, canvasVbo, canvasIbo};
  glDeleteBuffers(3, buffers);
  GLuint arrays[] = {skyVao, textVao, canvasVao};
  glDeleteVertexArrays(3, arrays);
  glDeleteTextures(1, &atlasTexture);
}

bool Renderer::Impl::LinkPrograms(std::string& error) {
  meshProgram = gl::LinkProgram("mesh.vert", "mesh.frag", error);
  // Each link is tried only if the one before worked. The error therefore keeps the first
  // failure's message, and a non-zero canvasProgram proves that all six linked. Programs made
  // before a failure are left to the destructor.
  figureProgram = meshProgram ? gl::LinkProgram("figure.vert", "mesh.frag", error) : 0;
  skyProgram = figureProgram ? gl::LinkProgram("sky.vert", "sky.frag", error) : 0;
  shadowProgram = skyProgram ? gl::LinkProgram("shadow.vert", "shadow.frag", error) : 0;
  textProgram = shadowProgram ? gl::LinkProgram("text.vert", "text.frag", error) : 0;
  canvasProgram = textProgram ? gl::LinkProgram("canvas.vert", "canvas.frag", error) : 0;
  if (!canvasProgram) return false;
  meshUniforms.Find(meshProgram);
  figureUniforms.Find(figureProgram);
  skyUniforms = {glGetUniformLocation(skyProgram, "uInverseViewProjection"), glGetUniformLocation(skyProgram, "uTop"),
                 glGetUniformLocation(skyProgram, "uHorizon")};
  shadowViewProjection = glGetUniformLocation(shadowProgram, "uViewProjection");
  textUniforms = {glGetUniformLocation(textProgram, "uViewProjection"), glGetUniformLocation(textProgram, "uCameraRight"),
                  glGetUniformLocation(textProgram, "uCameraUp"), glGetUniformLocation(textProgram, "uTexel")};
  canvasScreen = glGetUniformLocation(canvasProgram, "uScreen");
  // Both atlas samplers read texture unit 0, for good.
  glUseProgram(textProgram);
  // A sampler's unit is stored in the program, and glUniform1i writes to the one in use, so each
  // program is selected first.
  glUniform1i(glGetUniformLocation(textProgram, "uAtlas"), 0);
  glUseProgram(canvasProgram);
  glUniform1i(glGetUniformLocation(canvasProgram, "uAtlas"), 0);
  glUseProgram(0);
  return true;
}

bool Renderer::Impl::Init(std::string& error) {
  if (!LinkPrograms(error)) return false;
  // The instance buffer must exist before the set-up calls below bind it.
  instances.Create();
  for (int i = 0; i < render::kMeshCount; ++i) {
    render::MeshData data = render::BuildMesh(static_cast<Mesh>(i));
    UploadMesh(meshes[i], data.vertices.data(), data.vertices.size() * sizeof(render::Vertex), data.indices,
               data.triangleCount());
    // Has to follow UploadMesh directly, while the mesh's own buffer is bound; SetUpMeshInstances
    // then binds the instance buffer in its place.
    SetUpVertices(sizeof(render::Vertex), false);
    SetUpMeshInstances(meshes[i]);
  }
  BuildFigureMesh();
  render::MeshData quad = render::BuildShadowQuad();
  UploadMesh(shadowMesh, quad.vertices.data(), quad.vertices.size() * sizeof(render::Vertex), quad.indices,
             quad.triangleCount());
  SetUpVertices(sizeof(render::Vertex), false);
  SetUpFigureInstances(shadowMesh, true);
  // The core profile refuses to draw without a vertex array bound, so the sky gets one with no
  // attributes.
  glGenVertexArrays(1, &skyVao);
  SetUpText();
  SetUpCanvas();
  return BuildFont(error);
}

// Leaves the mesh's vertex array bound, for its attributes.
void Renderer::Impl::UploadMesh(gl::GpuMesh& mesh, const void* vertices, size_t vertexBytes,
                                const std::vector<uint16_t>& indices, int triangles) {
  glGenVertexArrays(1, &mesh.vao);
  glBindVertexArray(mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
  glGenBuffers(1, &mesh.ibo);
  // Unlike the array buffer, the index buffer's binding belongs to the vertex array, so it must be
  // bound while that is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
               GL_STATIC_DRAW);
  mesh.indexCount = static_cast<GLsizei>(indices.size());
  mesh.triangles = triangles;
}

// The six parts in one mesh, in FigurePose's order: body, head, two legs, two arms.
void Renderer::Impl::BuildFigureMesh() {
  const render::Part parts[render::kFigureParts] = {render::Part::Body, render::Part::Head, render::Part::Limb,
                                                    render::Part::Limb, render::Part::Limb, render::Part::Limb};
  std::vector<FigureVertex> vertices;
  std::vector<uint16_t> indices;
  for (int p = 0; p < render::kFigureParts; ++p) {
    const render::MeshData data = render::BuildPart(parts[p]);
    // Taken before this part's vertices are added, to shift its indices: if the body has 100
    // vertices, the head's index 5 becomes 105. Indices are 16-bit, so all six parts together must
    // stay within 65 536 vertices.
    const auto base = static_cast<uint16_t>(vertices.size());
    for (const render::Vertex& v : data.vertices)
      vertices.push_back({{v.position[0], v.position[1], v.position[2]}, {v.normal[0], v.normal[1], v.normal[2]}, static_cast<float>(p)});
    for (uint16_t i : data.indices) indices.push_back(static_cast<uint16_t>(base + i));
  }
  UploadMesh(figureMesh, vertices.data(), vertices.size() * sizeof(FigureVertex), indices,
             static_cast<int>(indices.size() / 3));
  SetUpVertices(sizeof(FigureVertex), true);
  SetUpFigureInstances(figureMesh, false);
}

// Instance attributes 2-6: a MeshInstance's matrix in four columns, then its colour. Their
// offsets are set before each draw (SceneBatches.cpp).
void Renderer::Impl::SetUpMeshInstances(const gl::GpuMesh& mesh) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instances.id());
  for (int c = 0; c < 5; ++c) {
    glEnableVertexAttribArray(static_cast<GLuint>(2 + c));
    // A divisor of 1 steps the attribute once an instance instead of once a vertex, so a whole
    // copy shares one matrix and colour.
    glVertexAttribDivisor(static_cast<GLuint>(2 + c), 1);
  }
  glBindVertexArray(0);
}

// Instance attributes 3-7: a FigureInstance's three rows, colour and pose (the shadow quad
// reads the rows and the pose only).
void Renderer::Impl::SetUpFigureInstances(const gl::GpuMesh& mesh, bool shadow) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instances.id());
  for (int a = 3; a <= 7; ++a) {
    // Attribute 6 is the colour.
    if (shadow && a == 6) continue;
    glEnableVertexAttribArray(static_cast<GLuint>(a));
    glVertexAttribDivisor(static_cast<GLuint>(a), 1);
  }
  glBindVertexArray(0);
}

// `particleDt`: how far bursts move on, in seconds.
void Renderer::Impl::Frame(World& world, Vector2 size, RenderStats& frameStats, float particleDt) {
  const auto start = Clock::now();
  frameStats = {};
  // Points at the caller's struct for this frame only and is cleared at the end.
  stats = &frameStats;
  // Bursts move before they are collected, so they are drawn where this step leaves them; they
  // move on even when there is no camera.
  particles.Step(particleDt);
  glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
  // glClear obeys the scissor box and the depth mask, and DrawCanvas leaves blending on, so this
  // state is reset before anything is cleared or drawn.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  Camera* camera = Camera::main(world);
  // With a camera the sky covers whatever the scene leaves: only the depth needs clearing.
  if (!camera) glClearColor(0.55f, 0.8f, 1.0f, 1);
  glClear(camera ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (camera) {
    const Matrix4x4 view = camera->viewMatrix();
    // A window of zero height would divide by zero; it gets an aspect of 1.
    const Matrix4x4 projection = camera->projectionMatrix(size.y > 0 ? size.x / size.y : 1);
    // The view applies first, then the projection, as the matrix on the right acts first.
    const Matrix4x4 viewProjection = projection * view;
    // The collectors below append, so last frame's batches, shadows and label vertices must be
    // dropped first.
    meshBatches.StartFrame();
    figureBatches.StartFrame();
    meshShadows.clear();
    text.clear();
    const gl::Frustum frustum(viewProjection);
    CollectMeshes(world, frustum);
    CollectFigures(world, frustum);
    CollectParticles();
    CollectText(world);
    // Comes after the mesh, figure and particle collectors and before the first draw, so that the
    // draws read this frame's instances.
    UploadInstances();
    SetLight(world, *camera);
    DrawOpaque(viewProjection, false);
    DrawSky(*camera, projection);
    DrawOpaque(viewProjection, true);
    DrawShadows(viewProjection);
    DrawText(viewProjection, *camera);
    // DrawCanvas turns blending on again for itself with its own blend function.
    glDisable(GL_BLEND);
  }
  // Outside the camera's branch, so the interface is drawn even in a world without a camera.
  DrawCanvas(world, size);
  glBindVertexArray(0);
  // The frame's whole processor time less what is booked as drawMs: 5 ms in all with 3 ms of
  // drawing leaves 2, so no time is counted twice.
  frameStats.submitMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() - frameStats.drawMs;
  stats = nullptr;
}

// The window is only pointed at, not owned, so it must outlive the renderer; the Impl is taken
// over.
Renderer::Renderer(Window& window, std::unique_ptr<Impl> impl) : window_(&window), impl_(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl type to delete it.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(Window& window, std::string& error) {
  auto impl = std::make_unique<Impl>();
  // On failure the half-built Impl is destroyed on return, which releases the GL objects it had
  // made.
  if (!impl->Init(error)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(window, std::move(impl)));
}

// Bursts play out on the clock the player sees: a failure stops game time, not the pieces.
void Renderer::Render(World& world) {
  impl_->Frame(world, window_->sizePixels(), stats_, world.time().unscaledDeltaTime());
}

// A step of 0 redraws the world with its bursts frozen, however much time has passed.
void Renderer::HeldFrame(World& world, float /*unscaledDt*/) { impl_->Frame(world, window_->sizePixels(), stats_, 0); }

// Blocks until the GPU has finished all the work submitted so far, and returns the wait in
// milliseconds.
double Renderer::Finish() {
  const auto start = Impl::Clock::now();
  glFinish();
  return std::chrono::duration<double, std::milli>(Impl::Clock::now() - start).count();
}

// The pool belongs to the Impl, so the reference is good only as long as the renderer lives.
ParticlePool& Renderer::particles() { return impl_->particles; }

}  // namespace td
