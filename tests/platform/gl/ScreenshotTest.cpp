// The renderer end to end under SDL's offscreen video driver (a software GL context without
// any display): a small scene drawn, saved as a PNG, and the PNG's pixels checked where the
// camera should have put the sky, the road and a label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/FigurePose.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "platform/sdl/Window.h"

namespace td {
namespace {

constexpr Color kSkyTop{0.10f, 0.35f, 0.95f, 1};
constexpr Color kSkyHorizon{0.70f, 0.88f, 1.0f, 1};
constexpr Color kRoad{0.95f, 0.55f, 0.20f, 1};
constexpr Vector3 kRoadPoint{0, 0, 12};
constexpr Vector3 kLabelPoint{0, 2.5f, 12};

// Camera behind and above the road's start, looking down the road with the horizon in view.
Camera& BuildScene(World& world) {
  GameObject& cameraObject = world.Create("MainCamera");
  cameraObject.transform().SetPosition({0, 5, -6});
  cameraObject.transform().SetEulerAngles({15, 0, 0});
  Camera& camera = cameraObject.AddComponent<Camera>();
  camera.skyTop = kSkyTop;
  camera.skyHorizon = kSkyHorizon;
  camera.fogStart = camera.fogEnd = 0;  // exact colours
  world.Create("Sun").AddComponent<Light>();

  GameObject& road = world.Create("Road");
  road.transform().SetPosition({0, -0.1f, 50});
  road.transform().SetLocalScale({6, 0.2f, 100});
  auto& mesh = road.AddComponent<MeshRenderer>();
  mesh.material = Material::Make(kRoad);
  mesh.material->unlit = true;

  GameObject& label = world.Create("Label");
  label.transform().SetPosition(kLabelPoint);
  auto& text = label.AddComponent<TextMesh>();
  text.text = "88";
  text.characterSize = 1.5f;
  text.color = {1, 1, 1, 1};
  return camera;
}

void AddFigures(World& world, int count) {
  auto material = Material::Make({0.2f, 0.5f, 1, 1});
  for (int i = 0; i < count; ++i) {
    GameObject& m = world.Create("Member");
    m.transform().SetPosition({static_cast<float>(i % 10) * 0.4f - 2, 0, 4 + static_cast<float>(i / 10) * 0.4f});
    m.AddComponent<FigureRenderer>().material = material;
    m.AddComponent<Animator>().SetBool("isRunning", i % 2 == 0);
  }
}

float Distance(Color a, Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class OffscreenRender : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    WindowOptions options;
    options.hidden = true;
    options.width = 360;
    options.height = 640;
    window = Window::Open(options, error);
    ASSERT_TRUE(window) << error;
    renderer = Renderer::Create(*window, error);
    ASSERT_TRUE(renderer) << error;
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(OffscreenRender, TheScreenshotShowsTheSkyTheRoadAndTheLabelWhereTheCameraPutsThem) {
  World world;
  Camera& camera = BuildScene(world);
  world.AddSystem(*renderer);
  world.Frame(1.0f / 60);
  std::string path = (std::filesystem::temp_directory_path() / "troopdash-render-smoke.png").string();
  std::string error;
  ASSERT_TRUE(window->SaveScreenshot(path, error)) << error;

  PixelImage shot;
  ASSERT_TRUE(LoadPng(path, shot, error)) << error;
  std::filesystem::remove(path);
  ASSERT_EQ(shot.width, 360);
  ASSERT_EQ(shot.height, 640);

  std::set<uint32_t> colours;
  for (int y = 0; y < shot.height; y += 8)
    for (int x = 0; x < shot.width; x += 8) {
      Color c = shot.at(x, y);
      colours.insert(uint32_t(c.r * 255) << 16 | uint32_t(c.g * 255) << 8 | uint32_t(c.b * 255));
    }
  EXPECT_GT(colours.size(), 8u) << "the picture is nearly blank";

  // The top of the screen is sky: between the gradient's two colours, and blue.
  Color top = shot.at(shot.width / 2, 2);
  EXPECT_GE(top.b, 0.9f);
  EXPECT_LE(top.r, kSkyHorizon.r + 0.02f);
  EXPECT_GE(top.r, kSkyTop.r - 0.02f);
  EXPECT_LT(Distance(top, kSkyTop), Distance(shot.at(shot.width / 2, shot.height / 2 - 150), kSkyTop) + 0.3f);

  Vector2 size{360, 640};
  Vector3 road = camera.WorldToScreenPoint(kRoadPoint, size);
  ASSERT_GT(road.z, 0);
  EXPECT_LT(Distance(shot.at(int(road.x), int(road.y)), kRoad), 0.06f) << "at " << road.x << "," << road.y;
  // Beside the road, at the same height on screen, is not road.
  EXPECT_GT(Distance(shot.at(2, int(road.y)), kRoad), 0.3f);

  // The white label glyphs sit around the label's projected point.
  Vector3 label = camera.WorldToScreenPoint(kLabelPoint, size);
  int white = 0;
  for (int y = int(label.y) - 20; y <= int(label.y) + 20; ++y)
    for (int x = int(label.x) - 30; x <= int(label.x) + 30; ++x) {
      Color c = shot.at(x, y);
      white += c.r > 0.92f && c.g > 0.92f && c.b > 0.92f;
    }
  EXPECT_GT(white, 40) << "no label near " << label.x << "," << label.y;
}

TEST_F(OffscreenRender, TheDrawCountDoesNotGrowWithTheNumberOfFigures) {
  int draws[2] = {};
  int counts[2] = {10, 300};
  for (int k = 0; k < 2; ++k) {
    World world;
    BuildScene(world);
    AddFigures(world, counts[k]);
    world.AddSystem(*renderer);
    world.Frame(1.0f / 60);
    draws[k] = renderer->lastFrameStats().drawCalls;
    EXPECT_GE(renderer->lastFrameStats().instances, counts[k] * 6);
  }
  EXPECT_EQ(draws[0], draws[1]);
}

// The GPU poses the figures (figure.vert) as FigurePose.cpp does on the CPU: where the CPU puts
// the centre of each part, the screen shows that part's shade. One big unlit figure faces the
// camera in every pose, at the pose time its animator has reached.
TEST_F(OffscreenRender, FiguresArePosedOnScreenWhereTheCpuPoseSaysInEveryPose) {
  constexpr Color kBody{0.2f, 0.5f, 1, 1};
  const Color kLegs = kBody.scaled(0.55f);
  constexpr Color kSkinTone{1.0f, 0.80f, 0.64f, 1};
  struct Case {
    const char* flag;
    render::Pose pose;
    float seconds;  // frames of play before the picture, as seconds
  } cases[] = {{nullptr, render::Pose::Standing, 0.5f},
               {"isRunning", render::Pose::Running, 0.4f},
               {"isPunching", render::Pose::Punching, 0.3f},
               {"isDancing", render::Pose::Dancing, 0.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pose));
    World world;
    GameObject& cameraObject = world.Create("MainCamera");
    cameraObject.transform().SetPosition({0, 2, 6});
    cameraObject.transform().SetEulerAngles({0, 180, 0});
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.fogStart = camera.fogEnd = 0;
    GameObject& member = world.Create("Member");
    member.transform().SetEulerAngles({0, 60, 0});  // three-quarters: swings and spreads both show
    auto& figure = member.AddComponent<FigureRenderer>();
    figure.height = 4;
    figure.material = Material::Make(kBody);
    figure.material->unlit = true;
    auto& animator = member.AddComponent<Animator>();
    if (c.flag) animator.SetBool(c.flag, true);
    world.AddSystem(*renderer);
    for (int f = 0; f < static_cast<int>(c.seconds * 60); ++f) world.Frame(1.0f / 60);
    const std::string path = (std::filesystem::temp_directory_path() / "troopdash-figure-pose.png").string();
    std::string error;
    ASSERT_TRUE(window->SaveScreenshot(path, error)) << error;
    PixelImage shot;
    ASSERT_TRUE(LoadPng(path, shot, error)) << error;
    std::filesystem::remove(path);

    const Matrix4x4 placement =
        member.transform().localToWorldMatrix() * Matrix4x4::TRS({}, Quaternion::identity(), {4, 4, 4});
    const Color expected[render::kFigureParts] = {kBody, kSkinTone, kLegs, kLegs, kBody, kBody};
    const auto parts = render::PoseFigure(c.pose, animator.poseTime());
    for (int p = 0; p < render::kFigureParts; ++p) {
      const Vector3 center = (placement * parts[static_cast<size_t>(p)].local).MultiplyPoint({0, 0, 0});
      const Vector3 at = camera.WorldToScreenPoint(center, {360, 640});
      EXPECT_LT(Distance(shot.at(int(at.x), int(at.y)), expected[p]), 0.05f) << "part " << p << " at " << at.x << "," << at.y;
    }
  }
}

}  // namespace
}  // namespace td
