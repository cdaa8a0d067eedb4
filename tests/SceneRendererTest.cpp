// The 3D renderer: the primitive meshes it draws with, and the game's real scene drawn offscreen and judged
// by its pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "TestRuntime.h"
#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/GameSession.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/gl/Shader.h"
#include "platform/gl/UiRenderer.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Utilities.h"
#include "platform/scene/RigidBody.h"
#include "presentation/BaseController.h"
#include "presentation/Environment.h"
#include "scene/GameSprites.h"
#include "services/QualityManager.h"
#include "services/Singleton.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

// --- the meshes ---------------------------------------------------------------------------------------

struct MeshCase {
  Primitive primitive;
  const char* name;
};
const MeshCase MESH_CASES[] = {
    {Primitive::BOX, "box"},           {Primitive::ROUNDED_BOX, "rounded box"},
    {Primitive::CYLINDER, "cylinder"}, {Primitive::CONE, "cone"},
    {Primitive::SPHERE, "sphere"},     {Primitive::CAPSULE, "capsule"},
    {Primitive::TORUS, "torus"},       {Primitive::WEDGE, "wedge"},
};

/// Every primitive at both details and at scales that stretch the rounding: inside the unit cube and
/// touching all six of its faces (part sizes are their scales), unit normals, and every triangle wound
/// counter-clockwise from outside, which back-face culling relies on.
TEST(PrimitiveMeshesTest, FillTheUnitCubeFacingOutward) {
  const glm::vec3 scales[] = {glm::vec3(1.0f), {2.4f, 0.4f, 0.8f}, {0.11f, 0.62f, 0.11f}, {7.3f, 0.3f, 7.3f}};
  for (const MeshCase& c : MESH_CASES) {
    for (const auto detail : {PrimitiveMeshes::Detail::HIGH, PrimitiveMeshes::Detail::LOW}) {
      const MeshData mesh = PrimitiveMeshes::Build(c.primitive, detail);
      ASSERT_FALSE(mesh.indices.empty()) << c.name;
      ASSERT_EQ(mesh.indices.size() % 3, 0u) << c.name;
      for (const glm::vec3& scale : scales) {
        const glm::vec3 k = PrimitiveMeshes::RoundingFactor(c.primitive, scale);
        SCOPED_TRACE(std::string(c.name) + (detail == PrimitiveMeshes::Detail::HIGH ? " high" : " low") + " at scale " +
                     std::to_string(scale.x) + "," + std::to_string(scale.y));
        glm::vec3 low(1e9f);
        glm::vec3 high(-1e9f);
        for (const MeshVertex& v : mesh.vertices) {
          const glm::vec3 p = PrimitiveMeshes::Position(v, k);
          low = glm::min(low, p);
          high = glm::max(high, p);
          EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        EXPECT_LE(glm::length(low + glm::vec3(0.5f)), 1e-4f);
        EXPECT_LE(glm::length(high - glm::vec3(0.5f)), 1e-4f);
        int inward = 0;
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
          ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
          const MeshVertex& a = mesh.vertices[mesh.indices[i]];
          const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
          const MeshVertex& d = mesh.vertices[mesh.indices[i + 2]];
          const glm::vec3 face = glm::cross(PrimitiveMeshes::Position(b, k) - PrimitiveMeshes::Position(a, k),
                                            PrimitiveMeshes::Position(d, k) - PrimitiveMeshes::Position(a, k));
          // A rounded box's bevels fold flat where the factor is 0; nothing to wind there.
          if (glm::length(face) < 1e-6f) continue;
          if (glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0);
      }
    }
  }
}

TEST(PrimitiveMeshesTest, RoundingKeepsWorldSizedBevelsAndRoundCaps) {
  // A plank: the bevel is the same width on its long and short edges, so the factor is bevel / scale.
  const glm::vec3 plank(2.4f, 0.4f, 0.8f);
  const glm::vec3 k = PrimitiveMeshes::RoundingFactor(Primitive::ROUNDED_BOX, plank);
  EXPECT_NEAR(k.x * plank.x, k.y * plank.y, 1e-5f);
  EXPECT_NEAR(k.y * plank.y, k.z * plank.z, 1e-5f);
  // A capsule twice as tall as wide has caps half its width high: k.y = 0.5 width / height.
  EXPECT_NEAR(PrimitiveMeshes::RoundingFactor(Primitive::CAPSULE, {0.3f, 0.6f, 0.3f}).y, 0.25f, 1e-5f);
  // Parts growing in from nothing must not turn into NaNs or infinities.
  for (const MeshCase& c : MESH_CASES) {
    const glm::vec3 zero = PrimitiveMeshes::RoundingFactor(c.primitive, glm::vec3(0.0f));
    EXPECT_TRUE(std::isfinite(zero.x) && std::isfinite(zero.y) && std::isfinite(zero.z)) << c.name;
    EXPECT_LE(glm::max(zero.x, glm::max(zero.y, zero.z)), 0.5f) << c.name;
  }
}

TEST(PrimitiveMeshesTest, SurfaceGridCoversTheTopFaceFacingUp) {
  const MeshData grid = PrimitiveMeshes::SurfaceGrid();
  glm::vec3 low(1e9f);
  glm::vec3 high(-1e9f);
  for (const MeshVertex& v : grid.vertices) {
    low = glm::min(low, v.base);
    high = glm::max(high, v.base);
  }
  EXPECT_EQ(low, glm::vec3(-0.5f, 0.5f, -0.5f));
  EXPECT_EQ(high, glm::vec3(0.5f, 0.5f, 0.5f));
  for (std::size_t i = 0; i < grid.indices.size(); i += 3) {
    const glm::vec3 a = grid.vertices[grid.indices[i]].base;
    const glm::vec3 b = grid.vertices[grid.indices[i + 1]].base;
    const glm::vec3 c = grid.vertices[grid.indices[i + 2]].base;
    ASSERT_GT(glm::cross(b - a, c - a).y, 0.0f) << "triangle " << i / 3;
  }
}

// --- the game's scene, drawn ------------------------------------------------------------------------------

constexpr glm::ivec2 SIZE{540, 960};

float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

/// The mean colour of a box of pixels, rows from the top, clamped to the image.
Color Mean(const Screenshot::Image& image, glm::ivec2 from, glm::ivec2 to) {
  from = glm::clamp(from, glm::ivec2(0), glm::ivec2(image.width, image.height));
  to = glm::clamp(to, glm::ivec2(0), glm::ivec2(image.width, image.height));
  Color sum{0.0f, 0.0f, 0.0f, 0.0f};
  int n = 0;
  for (int y = from.y; y < to.y; ++y) {
    for (int x = from.x; x < to.x; ++x) {
      const Color c = image.At(x, y);
      sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
      ++n;
    }
  }
  if (n == 0) return sum;
  const auto f = static_cast<float>(n);
  return {sum.r / f, sum.g / f, sum.b / f, sum.a / f};
}

/// One GL context and renderer for the suite (slow to make on a software rasteriser), and a fresh game
/// for each test: its real scene, a short frozen stack of crates on the island, the camera in its menu view.
class SceneRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No display is needed; a developer's own SDL_VIDEODRIVER wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto context = GlContext::CreateHidden(SIZE);
    if (context) {
      _context = std::move(*context);
      auto renderer = SceneRenderer::Create();
      if (renderer) {
        _renderer = std::move(*renderer);
        // What this machine chose, for every test that does not choose for itself.
        _rasteriser = _renderer->rasteriser();
      } else {
        _rendererError = renderer.error();
      }
    } else {
      _contextError = context.error();
    }
  }
  static void TearDownTestSuite() {
    _renderer.reset();
    _context.reset();
  }

  void SetUp() override {
    if (!_context) GTEST_SKIP() << "no GL 3.3 context can be made here: " << _contextError;
    ASSERT_NE(_renderer, nullptr) << _rendererError;
    _context->MakeCurrent();
    _renderer->UseRasteriser(_rasteriser);
    _game = std::make_unique<GameSession>(GameSession::Options::In(_data.path()));
    _game->Frames(3);
    _camera = Camera::FindMain(_game->runtime().scene());
    ASSERT_NE(_camera, nullptr);
  }

  GameSession& game() { return *_game; }
  RenderSettings& settings() { return _game->runtime().Shared<RenderSettings>(); }
  Light& light() { return *_game->renderer().light; }
  Environment& environment() { return *_game->logic().GetComponent<Environment>(); }

  /// `n` crates frozen in a column on the middle of the island; returns the top's height.
  float StackCrates(int n) {
    ObjectController* crate = _game->logic().GetObjectTemplate(Constants::ObjectType::CRATE);
    EXPECT_NE(crate, nullptr);
    if (crate == nullptr) return 0.0f;
    const float height = Utilities::GetObjectHeight(crate->sceneObject());
    float y = 1.0f;
    for (int i = 0; i < n; ++i) {
      SceneObject& copy =
          _game->runtime().scene().Instantiate(crate->sceneObject(), {0.0f, y + height * 0.5f, 0.0f},
                                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &_game->scene().base->sceneObject());
      copy.GetComponent<RigidBody>()->SetKinematic(true);
      y += height;
    }
    return y;
  }

  /// Draws the scene as the main camera sees it and reads the picture back.
  Screenshot::Image Draw() {
    const auto drawn = _renderer->Render(_game->runtime().scene(), *_camera, SIZE);
    EXPECT_TRUE(drawn) << drawn.error();
    Screenshot::Image image = Screenshot::Read(SIZE);
    EXPECT_EQ(image.width, SIZE.x);
    return image;
  }
  const SceneRenderer::FrameStats& stats() const { return _renderer->lastFrame(); }

  /// Low quality, PLAY, and the first object offered and ready to drop: the blob shadows' stage.
  ObjectController* OfferAtLowQuality() {
    Singleton::Require<QualityManager>().SetHighQuality(false);
    EXPECT_TRUE(game().PressWhenShown("PlayButton"));
    ObjectController* offered = nullptr;
    const bool ready = game().RunUntil(
        [&] {
          offered = game().renderer().currentObject.Get();
          return offered != nullptr && game().renderer().canDropObject;
        },
        5.0f);
    if (!ready) ADD_FAILURE() << "no object was offered within 5 s";
    return ready ? offered : nullptr;
  }

  /// Where a world point shows, in pixels from the top-left.
  glm::ivec2 OnScreen(const glm::vec3& world) const {
    const glm::vec3 p = _camera->WorldToScreenPoint(world, glm::vec2(SIZE));
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  Color Around(const Screenshot::Image& image, const glm::vec3& world, int radius = 4) const {
    const glm::ivec2 at = OnScreen(world);
    return Mean(image, at - radius, at + radius + 1);
  }

  /// Keeps a picture beside the test's data and, when ISLE_ARTIFACTS names a directory, there too.
  void Save(const std::string& name, const Screenshot::Image& image) {
    const auto written = Screenshot::WritePng(image, _data.path() / name);
    EXPECT_TRUE(written) << written.error();
    if (const char* artifacts = std::getenv("ISLE_ARTIFACTS"); artifacts != nullptr && *artifacts != '\0') {
      std::error_code ignored;
      fs::create_directories(artifacts, ignored);
      const auto kept = Screenshot::WritePng(image, fs::path(artifacts) / name);
      EXPECT_TRUE(kept) << kept.error();
    }
  }

  TempDir _data;
  std::unique_ptr<GameSession> _game;
  Camera* _camera = nullptr;

  static std::unique_ptr<GlContext> _context;
  static std::unique_ptr<SceneRenderer> _renderer;
  static std::string _contextError;
  static std::string _rendererError;
  static RenderSettings::Rasteriser _rasteriser;
};

std::unique_ptr<GlContext> SceneRendererTest::_context;
std::unique_ptr<SceneRenderer> SceneRendererTest::_renderer;
std::string SceneRendererTest::_contextError;
std::string SceneRendererTest::_rendererError;
RenderSettings::Rasteriser SceneRendererTest::_rasteriser = RenderSettings::Rasteriser::GPU;

/// Neighbouring pixels, across and down, whose brightness steps by more than a quarter: hard edges.
int HardSteps(const Screenshot::Image& image) {
  int n = 0;
  for (int y = 0; y + 1 < image.height; ++y) {
    for (int x = 0; x + 1 < image.width; ++x) {
      const float here = Luma(image.At(x, y));
      if (std::abs(Luma(image.At(x + 1, y)) - here) > 0.25f) ++n;
      if (std::abs(Luma(image.At(x, y + 1)) - here) > 0.25f) ++n;
    }
  }
  return n;
}

/// The point on the grass in front of the stack, toward the camera, that every check of the grass uses.
constexpr glm::vec3 GRASS_IN_FRONT{0.0f, 1.0f, -2.0f};

TEST_F(SceneRendererTest, BothQualityLevelsDrawSkyIslandAndWater) {
  StackCrates(3);
  using enum RenderSettings::Rasteriser;
  struct Level {
    int level;
    RenderSettings::Rasteriser rasteriser;
    bool shadowMap;
    bool multisampled;
    bool edgeFilter;
    const char* file;
  };
  for (const Level& level : {Level{RenderSettings::HIGH_QUALITY, GPU, true, true, false, "quality1.png"},
                             Level{RenderSettings::HIGH_QUALITY, SOFTWARE, true, false, true, "quality1_filter.png"},
                             Level{RenderSettings::LOW_QUALITY, GPU, false, false, false, "quality0.png"},
                             Level{RenderSettings::LOW_QUALITY, SOFTWARE, false, false, false, "quality0_sw.png"}}) {
    SCOPED_TRACE(level.file);
    _renderer->UseRasteriser(level.rasteriser);
    Singleton::Require<QualityManager>().SetHighQuality(level.level == RenderSettings::HIGH_QUALITY);
    game().Frames(2);
    const Screenshot::Image image = Draw();
    Save(level.file, image);
    EXPECT_EQ(stats().shadowMap, level.shadowMap);
    EXPECT_EQ(stats().msaaSamples > 1, level.multisampled);
    EXPECT_EQ(stats().edgeFilter, level.edgeFilter);
    EXPECT_GT(stats().parts, 10);

    // The sky across the top: a light blue, far from black.
    const Color sky = Mean(image, {0, 0}, {SIZE.x, SIZE.y / 10});
    EXPECT_GT(Luma(sky), 0.45f);
    EXPECT_GT(sky.b, sky.r);
    // The grass in the middle of the picture is green.
    const glm::ivec2 grassAt = OnScreen(GRASS_IN_FRONT);
    EXPECT_GT(grassAt.x, SIZE.x / 3);
    EXPECT_LT(grassAt.x, SIZE.x * 2 / 3);
    EXPECT_GT(grassAt.y, SIZE.y / 3);
    EXPECT_LT(grassAt.y, SIZE.y * 5 / 6);
    const Color grass = Around(image, GRASS_IN_FRONT);
    EXPECT_GT(grass.g, grass.r + 0.1f);
    EXPECT_GT(grass.g, grass.b + 0.1f);
    // The water at the bottom of the picture is blue, and darker than the sky.
    const Color water = Mean(image, {0, SIZE.y * 9 / 10}, SIZE);
    EXPECT_GT(water.b, water.r + 0.15f);
    EXPECT_LT(Luma(water), Luma(sky));
    // The water fades into the fog toward its far edge, so the horizon shows no seam.
    const Color horizon = Around(image, {6.0f, 0.0f, 75.0f}, 2);
    const Color fog = settings().fogColor;
    EXPECT_NEAR(horizon.r, fog.r, 0.08f);
    EXPECT_NEAR(horizon.g, fog.g, 0.08f);
    EXPECT_NEAR(horizon.b, fog.b, 0.08f);
  }
}

TEST_F(SceneRendererTest, TheGrassTakesTheBoughtColourThroughItsAlbedo) {
  BaseController& base = *game().scene().base;
  const Screenshot::Image authored = Draw();
  // The shop's colour goes to the main colour; the grass's own colour stays as its "_Albedo".
  base.SetColor({1.0f, 0.3f, 0.3f, 1.0f});
  const Screenshot::Image tinted = Draw();
  Save("albedo_tinted.png", tinted);
  const Color before = Around(authored, GRASS_IN_FRONT);
  const Color after = Around(tinted, GRASS_IN_FRONT);
  EXPECT_GT(before.g, before.r);
  EXPECT_LT(after.g, before.g * 0.5f);    // green × 0.3
  EXPECT_NEAR(after.r, before.r, 0.05f);  // red × 1
}

TEST_F(SceneRendererTest, ShadowsDarkenTheGrassBesideTheStackOnlyWhenSwitchedOn) {
  const float top = StackCrates(4);
  settings().SetQualityLevel(RenderSettings::HIGH_QUALITY);
  // Sunlight comes from behind the camera on the right: the stack's shadow falls back and to the left on
  // the grass. Look where the shadow of the stack's middle lands.
  const glm::vec3 direction = light().direction();
  const glm::vec3 middle(0.0f, 1.0f + (top - 1.0f) * 0.5f, 0.0f);
  const glm::vec3 shadowAt = middle + direction * ((middle.y - 1.0f) / -direction.y);
  ASSERT_LT(glm::length(glm::vec2(shadowAt.x, shadowAt.z)), 3.5f) << "the shadow must fall on the grass";

  light().shadows = LightShadows::HARD;
  const Screenshot::Image on = Draw();
  EXPECT_TRUE(stats().shadowMap);
  light().shadows = LightShadows::NONE;
  const Screenshot::Image off = Draw();
  EXPECT_FALSE(stats().shadowMap);
  Save("shadows_on.png", on);
  Save("shadows_off.png", off);

  const float lit = Luma(Around(off, shadowAt));
  const float shaded = Luma(Around(on, shadowAt));
  EXPECT_LT(shaded, lit * 0.8f) << "lit " << lit << ", in the stack's shadow " << shaded;
  // Grass that no shadow reaches is the same either way.
  EXPECT_NEAR(Luma(Around(on, GRASS_IN_FRONT)), Luma(Around(off, GRASS_IN_FRONT)), 0.02f);
  // Half the strength leaves the shadow half as deep.
  light().shadows = LightShadows::HARD;
  light().shadowStrength = 0.4f;
  const float softer = Luma(Around(Draw(), shadowAt));
  EXPECT_GT(softer, shaded + 0.03f);
  EXPECT_LT(softer, lit - 0.03f);
}

TEST_F(SceneRendererTest, ABlobShadowMarksTheGrassUnderTheOfferedObjectAtLowQuality) {
  ObjectController* offered = OfferAtLowQuality();
  ASSERT_NE(offered, nullptr);
  BlobShadow* blob = offered->GetComponent<BlobShadow>();
  ASSERT_NE(blob, nullptr);
  ASSERT_TRUE(blob->enabled()) << "the game shows the blob while real-time shadows are off";
  // Hold the object over the grass beside the middle, where the camera sees the ground under it.
  offered->sceneObject().SetPosition({1.2f, 7.0f, 0.0f});
  const glm::vec3 below(1.2f, 1.0f, 0.0f);

  const Screenshot::Image withBlob = Draw();
  EXPECT_EQ(stats().blobShadows, 1);
  Save("blob_shadow.png", withBlob);
  blob->SetEnabled(false);
  const Screenshot::Image without = Draw();
  EXPECT_EQ(stats().blobShadows, 0);
  EXPECT_LT(Luma(Around(withBlob, below)), Luma(Around(without, below)) * 0.85f);
}

/// The water's pixels test only the spots that can reach down to its surface: one held low over the water
/// marks it, one whose reach ends above the surface leaves the same water as no spot at all.
TEST_F(SceneRendererTest, TheWaterShowsTheSpotsThatReachItAndTestsNoOthers) {
  ObjectController* offered = OfferAtLowQuality();
  ASSERT_NE(offered, nullptr);
  BlobShadow* blob = offered->GetComponent<BlobShadow>();
  ASSERT_NE(blob, nullptr);
  ASSERT_TRUE(blob->enabled());
  // Over the water in front of the island, where the camera sees the surface (y 0) under the object.
  offered->sceneObject().SetPosition({0.0f, 2.5f, -7.0f});
  const glm::vec3 below(0.0f, 0.0f, -7.0f);
  blob->size = 3.0f;
  blob->opacity = 0.7f;

  struct Case {
    const char* name;
    float maxDistance;
    int waterBlobs;
    bool marksTheWater;
  };
  for (const Case& c :
       {Case{"reaching well past the surface", 30.0f, 1, true}, Case{"ending half a unit above it", 2.0f, 0, false}}) {
    SCOPED_TRACE(c.name);
    blob->SetEnabled(true);
    blob->maxDistance = c.maxDistance;
    const Screenshot::Image with = Draw();
    EXPECT_EQ(stats().blobShadows, 1);
    EXPECT_EQ(stats().waterBlobs, c.waterBlobs);
    blob->SetEnabled(false);
    const Screenshot::Image without = Draw();
    Save(std::string("water_spot_reaching_") + (c.marksTheWater ? "it" : "short") + ".png", with);
    const float lumaWith = Luma(Around(with, below));
    const float lumaWithout = Luma(Around(without, below));
    if (c.marksTheWater) {
      EXPECT_LT(lumaWith, lumaWithout * 0.85f);
    } else {
      // The water moves with the clock between the two draws; a spot would take a third.
      EXPECT_NEAR(lumaWith, lumaWithout, lumaWithout * 0.05f);
    }
  }
}

TEST_F(SceneRendererTest, NightIsDarkerThanDayYetShowsItsWaterAndToxicWaterIsNotTheGrass) {
  StackCrates(2);
  const Screenshot::Image day = Draw();
  environment().ChangeColorToNight();
  environment().SetRainEnabled(true);
  game().RunFor(0.5f);  // the rain falls into view
  const Screenshot::Image night = Draw();
  Save("day.png", day);
  Save("night.png", night);
  EXPECT_GT(stats().particles, 50) << "the rain is drawn";

  const Color wholeDay = Mean(day, {0, 0}, SIZE);
  const Color wholeNight = Mean(night, {0, 0}, SIZE);
  EXPECT_LT(Luma(wholeNight), Luma(wholeDay) * 0.5f);
  EXPECT_LT(Luma(Around(night, GRASS_IN_FRONT)), Luma(Around(day, GRASS_IN_FRONT)) * 0.75f);
  // The night sky leans purple: more red and blue than green.
  const Color nightSky = Mean(night, {0, 0}, {SIZE.x, SIZE.y / 10});
  EXPECT_GT(nightSky.r, nightSky.g);
  EXPECT_GT(nightSky.b, nightSky.g);
  // Still night, but the water under the island reads as water: blue, not a flat near-black.
  const Color nightWater = Mean(night, {0, SIZE.y * 9 / 10}, SIZE);
  EXPECT_GT(Luma(nightWater), 0.08f);
  EXPECT_GT(nightWater.b, 1.3f * nightWater.r);
  EXPECT_GT(Luma(Around(night, GRASS_IN_FRONT)), Luma(Around(day, GRASS_IN_FRONT)) * 0.3f) << "the island is lit";

  environment().ChangeColorToToxic();
  const Screenshot::Image toxic = Draw();
  Save("toxic.png", toxic);
  const Color toxicWater = Mean(toxic, {0, SIZE.y * 9 / 10}, SIZE);
  EXPECT_GT(toxicWater.g, toxicWater.b);
  // Yellower than the grass it surrounds: red over green well above the lawn's.
  const Color grass = Around(toxic, GRASS_IN_FRONT);
  EXPECT_GT(toxicWater.r / toxicWater.g, grass.r / grass.g + 0.2f);
}

TEST_F(SceneRendererTest, FallingObjectsDrawTheirTrails) {
  ASSERT_TRUE(game().PressWhenShown("PlayButton"));
  ASSERT_TRUE(game().RunUntil([&] { return game().renderer().canDropObject; }, 5.0f));
  game().Tap();
  game().RunFor(0.2f);
  Draw();
  EXPECT_GT(stats().trailPoints, 4);
}

TEST(SceneRendererRasteriserTest, SoftwareRasterisersAreKnownByTheirNames) {
  struct Name {
    const char* renderer;
    RenderSettings::Rasteriser expected;
  };
  using enum RenderSettings::Rasteriser;
  for (const Name& c :
       {Name{"llvmpipe (LLVM 15.0.6, 256 bits)", SOFTWARE}, Name{"softpipe", SOFTWARE},
        Name{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", SOFTWARE},
        Name{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GPU}, Name{"AMD Radeon RX 6600 (radeonsi)", GPU},
        Name{"Mali-G76", GPU}, Name{"", GPU}}) {
    std::string reason;
    EXPECT_EQ(SceneRenderer::RasteriserOf(c.renderer, reason), c.expected) << c.renderer;
    EXPECT_NE(reason.find(c.expected == SOFTWARE ? "software" : "GPU"), std::string::npos) << reason;
  }
  EXPECT_FALSE(RenderSettings::QualityOf(RenderSettings::HIGH_QUALITY, SOFTWARE).msaaSamples > 0);
  EXPECT_LT(RenderSettings::QualityOf(RenderSettings::HIGH_QUALITY, SOFTWARE).shadowMapSize,
            RenderSettings::QualityOf(RenderSettings::HIGH_QUALITY, GPU).shadowMapSize);
}

/// The filter softens the stack's outline against the sky and the water, as multisampling does, and leaves
/// the flat sky as it was: with the light's shadows off, quality 0 and the filtered quality 1 differ only
/// in the smoothing.
TEST_F(SceneRendererTest, TheEdgeFilterSoftensOutlinesAndKeepsFlatAreas) {
  StackCrates(6);
  light().shadows = LightShadows::NONE;
  _renderer->UseRasteriser(RenderSettings::Rasteriser::SOFTWARE);
  settings().SetQualityLevel(RenderSettings::LOW_QUALITY);
  const Screenshot::Image hard = Draw();
  ASSERT_FALSE(stats().edgeFilter);
  settings().SetQualityLevel(RenderSettings::HIGH_QUALITY);
  const Screenshot::Image soft = Draw();
  ASSERT_TRUE(stats().edgeFilter);
  Save("edges_hard.png", hard);
  Save("edges_filtered.png", soft);
  const int before = HardSteps(hard);
  const int after = HardSteps(soft);
  ASSERT_GT(before, 200) << "the stack must show edges to smooth";
  EXPECT_LT(after, before * 3 / 4) << "hard steps: " << before << " unfiltered, " << after << " filtered";
  const Color skyHard = Mean(hard, {0, 0}, {SIZE.x, SIZE.y / 10});
  const Color skySoft = Mean(soft, {0, 0}, {SIZE.x, SIZE.y / 10});
  EXPECT_NEAR(skySoft.r, skyHard.r, 0.01f);
  EXPECT_NEAR(skySoft.b, skyHard.b, 0.01f);
}

/// At a lower render scale the scene is drawn at fewer pixels and laid over the whole window: the same
/// picture, softer, nothing cropped or shifted.
TEST_F(SceneRendererTest, ALowerRenderScaleDrawsFewerPixelsOfTheSamePicture) {
  StackCrates(4);
  const Screenshot::Image full = Draw();
  EXPECT_EQ(stats().drawnSize, SIZE);
  for (const float scale : {0.75f, 0.5f}) {
    SCOPED_TRACE(scale);
    settings().renderScale = scale;
    const Screenshot::Image scaled = Draw();
    EXPECT_EQ(stats().drawnSize, glm::ivec2(glm::round(glm::vec2(SIZE) * scale)));
    Save("render_scale_" + std::to_string(static_cast<int>(scale * 100)) + ".png", scaled);
    // Region by region, the colours match the full-resolution picture's.
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) {
        const glm::ivec2 from(SIZE.x * column / 3, SIZE.y * row / 4);
        const glm::ivec2 to(SIZE.x * (column + 1) / 3, SIZE.y * (row + 1) / 4);
        const Color a = Mean(full, from, to);
        const Color b = Mean(scaled, from, to);
        EXPECT_NEAR(Luma(a), Luma(b), 0.03f) << "region " << column << "," << row;
        EXPECT_NEAR(a.b - a.r, b.b - b.r, 0.03f) << "region " << column << "," << row;
      }
    }
  }
  settings().renderScale = 1.0f;
  Draw();
  EXPECT_EQ(stats().drawnSize, SIZE);
}

/// The menu's dimming over the whole screen, blended into the pass that presents a scaled scene, gives the
/// picture the screens give when they draw it over the scene themselves (within rounding), and the screens
/// then leave it out. Drawn straight into the window, the scene leaves the veil to the screens.
TEST_F(SceneRendererTest, TheScreensVeilIsBlendedIntoTheScaledScenesPresentPassWithTheSamePicture) {
  UiRenderer ui;
  const auto loaded = ui.Load(GameSprites::All());
  ASSERT_TRUE(loaded) << loaded.error();
  game().Frames(90);  // the overlay's fade in has ended
  Scene& scene = game().runtime().scene();
  auto picture = [&](bool veiled, bool& laid) {
    ui.Layout(scene, SIZE);
    EXPECT_TRUE(_renderer->Render(scene, *_camera, SIZE, veiled ? ui.veil() : std::nullopt));
    laid = stats().veilLaid;
    ui.Draw(SIZE, laid);
    return Screenshot::Read(SIZE);
  };
  settings().renderScale = 0.5f;
  ui.Layout(scene, SIZE);
  ASSERT_TRUE(ui.veil().has_value()) << "the menu's overlay is no veil";
  EXPECT_GT(ui.veil()->a, 0.1f);
  bool laid = false;
  const Screenshot::Image drawnOver = picture(false, laid);
  EXPECT_FALSE(laid);
  const Screenshot::Image blended = picture(true, laid);
  EXPECT_TRUE(laid);
  Save("veil_drawn_over.png", drawnOver);
  Save("veil_blended.png", blended);
  // The overlay's rounded corners, which the veil fills, aside.
  constexpr int CORNER = 48;
  int worst = 0;
  for (int y = 0; y < SIZE.y; ++y) {
    for (int x = 0; x < SIZE.x; ++x) {
      if ((x < CORNER || x >= SIZE.x - CORNER) && (y < CORNER || y >= SIZE.y - CORNER)) continue;
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = (static_cast<std::size_t>(y) * SIZE.x + x) * 4 + c;
        worst = std::max(worst, std::abs(static_cast<int>(drawnOver.rgba[i]) - static_cast<int>(blended.rgba[i])));
      }
    }
  }
  EXPECT_LE(worst, 2);

  // At full scale with multisampling the scene goes straight into the window: the screens draw the veil.
  _renderer->UseRasteriser(RenderSettings::Rasteriser::GPU);
  settings().renderScale = 1.0f;
  picture(true, laid);
  EXPECT_FALSE(laid);
  settings().renderScale = 1.0f;
}

/// Programs built ahead from the menu leave none for play to build: the offered object's spot over the
/// shadow map, the blob shadows at quality 0, the falling object and the rain's particles. A renderer of its
/// own, so that what other tests drew built nothing for it.
TEST_F(SceneRendererTest, ProgramsPreparedFromTheMenuLeaveNoneToBuildInPlay) {
  for (const bool high : {true, false}) {
    SCOPED_TRACE(high ? "quality 1" : "quality 0");
    _game.reset();  // one game at a time: the services object is a singleton
    _game = std::make_unique<GameSession>(GameSession::Options::In(_data.path() / (high ? "high" : "low")));
    _game->Frames(3);
    _camera = Camera::FindMain(_game->runtime().scene());
    Singleton::Require<QualityManager>().SetHighQuality(high);
    game().Frames(2);
    auto made = SceneRenderer::Create();
    ASSERT_TRUE(made) << made.error();
    std::unique_ptr<SceneRenderer> fresh = std::move(*made);
    fresh->UseRasteriser(_rasteriser);
    EXPECT_TRUE(fresh->Render(game().runtime().scene(), *_camera, SIZE));
    int prepared = 0;
    while (fresh->PrepareNext(game().runtime().scene(), *_camera, SIZE) && prepared < 40) ++prepared;
    EXPECT_GT(prepared, 1);
    EXPECT_LT(prepared, 40);
    const int built = Shader::BuildCount();

    environment().SetRainEnabled(true);
    ASSERT_TRUE(game().PressWhenShown("PlayButton"));
    Result<void> drawn;
    for (int frame = 0; frame < 150; ++frame) {
      if (frame == 60) game().Tap();
      game().Step();
      drawn = fresh->Render(game().runtime().scene(), *_camera, SIZE);
    }
    EXPECT_GT(fresh->lastFrame().particles, 0);
    EXPECT_EQ(Shader::BuildCount(), built) << "a frame in play built a program";
    EXPECT_TRUE(drawn) << drawn.error();
  }
}

/// The window's first frames: quality 1 drawn with quality 0's fewer programs until the level's own are
/// built, then with its shadow map (and on a software rasteriser its edge filter).
TEST_F(SceneRendererTest, TheFirstFramesDrawCheaplyUntilTheLevelsProgramsAreBuilt) {
  StackCrates(3);
  settings().SetQualityLevel(RenderSettings::HIGH_QUALITY);
  auto made = SceneRenderer::Create();
  ASSERT_TRUE(made) << made.error();
  std::unique_ptr<SceneRenderer> fresh = std::move(*made);
  fresh->UseRasteriser(RenderSettings::Rasteriser::SOFTWARE);
  fresh->DrawCheaplyUntilPrepared();
  const int before = Shader::BuildCount();
  EXPECT_TRUE(fresh->Render(game().runtime().scene(), *_camera, SIZE));
  EXPECT_FALSE(fresh->lastFrame().shadowMap);
  EXPECT_FALSE(fresh->lastFrame().edgeFilter);
  // The parts, the water and the sky: nothing else.
  EXPECT_EQ(Shader::BuildCount() - before, 3);
  int prepared = 0;
  Result<void> drawn;
  while (fresh->PrepareNext(game().runtime().scene(), *_camera, SIZE) && prepared < 40) {
    ++prepared;
    drawn = fresh->Render(game().runtime().scene(), *_camera, SIZE);
  }
  EXPECT_TRUE(fresh->lastFrame().shadowMap);
  EXPECT_TRUE(fresh->lastFrame().edgeFilter);
  EXPECT_TRUE(drawn) << drawn.error();
}

TEST_F(SceneRendererTest, AnEmptyViewportDrawsNothing) {
  EXPECT_TRUE(_renderer->Render(game().runtime().scene(), *_camera, {0, 0}));
  EXPECT_EQ(stats().drawCalls, 0);
}

}  // namespace
}  // namespace isle::test
