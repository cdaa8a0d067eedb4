/*
 * Checks how RenderQueue sorts a scene's parts, water, particles and light into the lists a frame
 * is drawn from. Each test fills the fixture's scene with parts, calls Build with a fixed camera
 * view, then reads the queue's public lists, bounds and rectangles. Build has to run after the
 * scene is set up, and again after a change, because the expectations read what the last call left
 * in the queue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "TestRuntime.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQueue.h"

// What a frame draws is decided without GL: these run with no context at all.

namespace isle {
namespace {

constexpr glm::vec2 VIEWPORT{540.0f, 960.0f};

// GoogleTest makes a new fixture for each test, so no part leaks from one test into the next. The
// scene reference is bound to the runtime inside t, so t must stay declared before it.
struct RenderQueueTest : ::testing::Test {
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  RenderQueue queue;

  /// A camera at z = 10 looking at the origin, 60 degrees high, the phone's portrait.
  static RenderQueue::View View() {
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), VIEWPORT.x / VIEWPORT.y, 0.1f, 200.0f);
    // Fields not named here keep their defaults; the shadow area is one, and a test that needs it
    // sets it on its own copy. The last value is 480 / tan(30°), about 831 pixels for one unit at
    // distance 1, so about 83 at the origin, 10 units away.
    return {.view = view,
            .viewProj = projection * view,
            .cameraPos = glm::vec3(0.0f, 0.0f, 10.0f),
            .viewport = VIEWPORT,
            .pixelsPerUnitAtOne = VIEWPORT.y * 0.5f / std::tan(glm::radians(30.0f))};
  }

  // Each part gets its own material, so recolouring one leaves the others alone.
  MeshRenderer& Part(const char* name, glm::vec3 at, Color color = Color::White(), float size = 1.0f) {
    SceneObject& o = scene.CreateObject(name);
    o.localPosition = at;
    o.localScale = glm::vec3(size);
    return o.AddComponent<MeshRenderer>(Primitive::BOX, std::make_shared<Material>(color));
  }

  // Sums over all batches, so the tests don't depend on which batch a part lands in.
  std::size_t Count(const std::array<std::vector<RenderQueue::Instance>, RenderQueue::N_BATCHES>& lists) const {
    std::size_t n = 0;
    for (const auto& list : lists) n += list.size();
    return n;
  }
};

TEST_F(RenderQueueTest, OnlyShownPartsInViewAreDrawnAndAllShownCastersCast) {
  Part("seen", {0.0f, 0.0f, 0.0f});
  Part("behind the camera", {0.0f, 0.0f, 20.0f});
  Part("far to the side", {80.0f, 0.0f, 0.0f});
  // At the origin the view reaches about 3.2 units sideways and 5.8 up, so this part and the next
  // three would be in view; only their own state can keep them out of a list.
  Part("inactive", {0.0f, 1.0f, 0.0f}).sceneObject().SetActive(false);
  Part("at scale 0", {0.0f, -1.0f, 0.0f}, Color::White(), 0.0f);
  MeshRenderer& disabled = Part("disabled", {1.0f, 0.0f, 0.0f});
  disabled.SetEnabled(false);
  MeshRenderer& noCaster = Part("no caster", {-1.0f, 0.0f, 0.0f});
  noCaster.castShadows = false;

  queue.Build(scene, View());
  EXPECT_EQ(Count(queue.visible), 2u) << "the part in view and the one that casts no shadow";
  EXPECT_EQ(Count(queue.casters), 3u) << "out of view still casts; hidden, disabled and non-casters do not";
  EXPECT_FALSE(queue.casterBounds.empty());
}

TEST_F(RenderQueueTest, TheShadowAreaKeepsFarCastersOutOfTheMap) {
  Part("on the island", {0.0f, 0.0f, 0.0f});
  Part("far away", {40.0f, 0.0f, 0.0f});
  // Centred inside the area but 30 units wide against the area's 24, so testing centres alone
  // would let it through.
  Part("too big for it", {0.0f, 0.0f, 0.0f}, Color::White(), 30.0f);
  RenderQueue::View view = View();
  view.shadowArea = {glm::vec3(-12.0f, -4.0f, -12.0f), glm::vec3(12.0f, 80.0f, 12.0f)};
  queue.Build(scene, view);
  EXPECT_EQ(Count(queue.casters), 1u);
  // The unit box reaches x = 0.5; the 30-unit part would push this to 15.
  EXPECT_LE(queue.casterBounds.max.x, 1.0f);
}

TEST_F(RenderQueueTest, SeeThroughPartsComeFarToNearAndWaterIsKeptOutOfView) {
  // Distances from the camera are 7, 15 and 10 in order of creation, so neither that order nor its
  // reverse passes for sorted.
  Part("near glass", {0.0f, 0.0f, 3.0f}, {1.0f, 1.0f, 1.0f, 0.5f});
  Part("far glass", {0.0f, 0.0f, -5.0f}, {1.0f, 1.0f, 1.0f, 0.5f});
  Part("middle glass", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.5f});
  MeshRenderer& sea = Part("sea", {0.0f, -3.0f, 40.0f}, Color::White(), 2.0f);
  // The water entry must carry this colour: its blue is 0.9, where the white the part was made
  // with would give 1.
  sea.material->SetColor("_BaseColor", {0.3f, 0.7f, 0.9f, 0.7f});

  queue.Build(scene, View());
  ASSERT_EQ(queue.seeThrough.size(), 3u);
  EXPECT_GT(queue.seeThrough[0].depth, queue.seeThrough[1].depth);
  EXPECT_GT(queue.seeThrough[1].depth, queue.seeThrough[2].depth);
  EXPECT_NEAR(queue.seeThrough[0].instance.model[3].z, -5.0f, 1e-5f);
  EXPECT_EQ(Count(queue.visible), 0u);
  ASSERT_EQ(queue.water.size(), 1u) << "its level tints what is under it even when it is behind the camera";
  EXPECT_NEAR(queue.water[0].base.b, 0.9f, 1e-6f);
  EXPECT_EQ(Count(queue.casters), 3u) << "the water casts nothing";
}

TEST_F(RenderQueueTest, ThePartsRectangleHoldsWhatIsOnScreenAndNoMore) {
  Part("small in the middle", {0.0f, 0.0f, 0.0f}, Color::White(), 0.5f);
  queue.Build(scene, View());
  ASSERT_FALSE(queue.partsRect.empty());
  EXPECT_TRUE(queue.effectsRect.empty());
  const glm::vec2 centre = VIEWPORT * 0.5f;
  EXPECT_LT(queue.partsRect.min.x, centre.x);
  EXPECT_GT(queue.partsRect.max.x, centre.x);
  EXPECT_LT(queue.partsRect.min.y, centre.y);
  EXPECT_GT(queue.partsRect.max.y, centre.y);
  const glm::vec2 size = queue.partsRect.max - queue.partsRect.min;
  // A half-unit box 10 units away: its bounding sphere is about 40 pixels across on this screen.
  EXPECT_GT(size.x, 20.0f);
  EXPECT_LT(size.x, 80.0f);

  // Spans z = 7 to 11, around the camera at z = 10, where corners behind the eye have no usable
  // projection; the rectangle must then be the whole viewport.
  Part("reaching behind the camera", {0.0f, 0.0f, 9.0f}, Color::White(), 4.0f);
  queue.Build(scene, View());
  EXPECT_EQ(queue.partsRect.min, glm::vec2(0.0f));
  EXPECT_EQ(queue.partsRect.max, VIEWPORT);
}

TEST_F(RenderQueueTest, ParticlesBecomeTrianglesFarToNearInTheirOwnRectangle) {
  ParticleSystem::Settings settings;
  settings.lifetime = 10.0f;
  settings.shape = ParticleSystem::Shape::BOX;
  settings.shapeSize = glm::vec3(0.0f, 0.0f, 12.0f);  // spread along the view
  // With no speed, a long life and no automatic start, only the five emitted particles exist, and
  // they stay where they were put.
  settings.startSpeedMin = settings.startSpeedMax = 0.0f;
  settings.playOnAwake = false;
  settings.seed = 3;
  ParticleSystem& effect = scene.CreateObject("effect").AddComponent<ParticleSystem>(settings);
  ASSERT_EQ(effect.Emit(5), 5);
  Part("light", {0.0f, 0.0f, 0.0f}).sceneObject().AddComponent<Light>();

  queue.Build(scene, View());
  EXPECT_EQ(queue.particles, 5);
  ASSERT_EQ(queue.effects.size(), 5u * 6u);
  // Six vertices, two triangles, make one particle, so this compares the first vertex of each with
  // that of the one before.
  for (std::size_t i = 6; i < queue.effects.size(); i += 6) {
    EXPECT_GE(queue.effects[i].position.z, queue.effects[i - 6].position.z - 1e-4f) << "far (low z) first";
  }
  EXPECT_FALSE(queue.effectsRect.empty());
  EXPECT_NE(queue.light, nullptr);
}

}  // namespace
}  // namespace isle
