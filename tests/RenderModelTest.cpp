/*
 * Checks the numbers behind the picture rather than its pixels: world bounds, materials,
 * particles, trails and camera projection. The scene tests build a few objects in a runtime of
 * their own, set local transforms and read back world-space or screen-space results to compare
 * with values worked out by hand. Game time moves when a test calls `t.Run` or `t.Frames`, while
 * `Simulate` steps a single effect directly, so particle counts and ages follow from rate,
 * lifetime and elapsed seconds. The particle and camera fixtures add a ready-made scene on top of
 * the shared one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "TestRuntime.h"
#include "platform/render/Bounds.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"

namespace isle {
namespace {

// Absolute tolerance for values that went through a few matrix or quaternion products. Checks that
// divide by depth or scale up to pixels pass a wider one of their own.
constexpr float EPS = 1e-4f;

// The axis must have length 1, because `angleAxis` does not normalise it and a longer one would
// give a quaternion that also scales.
glm::quat Turn(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// Compares axis by axis so that a failure names the component that is off. The failure is reported
// inside this helper, so loops over cases need a SCOPED_TRACE to tell which case it was.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = EPS) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// GoogleTest makes a new fixture for each test, so objects, clock and shared settings do not leak
// between tests. `t` must stay declared before `scene`, since members are initialised in that
// order and the reference is taken from it.
struct RenderModelTest : ::testing::Test {
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
};

// ---------------------------------------------------------------------------------------------- bounds

TEST(BoundsTest, EmptyUntilSomethingIsPutInAndStaysEmptyThroughATransform) {
  Bounds box;
  EXPECT_TRUE(box.empty());
  // The transform has to test for emptiness first: multiplying the infinite corners by the
  // matrix's zero entries would give NaN, and the box would no longer read as empty.
  EXPECT_TRUE(box.Transform(glm::mat4(2.0f)).empty());
  box.Encapsulate(Bounds{});  // an empty box adds nothing, not the infinities it is made of
  EXPECT_TRUE(box.empty());
  box.Encapsulate(glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_FALSE(box.empty());
  // A single point makes a box of zero size that still counts as filled, so emptiness cannot be
  // tested by comparing min with max for equality.
  EXPECT_EQ(box.min, box.max);
  box.Encapsulate(Bounds{glm::vec3(-1.0f), glm::vec3(0.0f)});
  // The union takes the smaller min and the larger max per axis: the added box reaches down to -1,
  // while its top at 0 lies below the point (1, 2, 3) and changes nothing there.
  EXPECT_EQ(box, (Bounds{glm::vec3(-1.0f), glm::vec3(1.0f, 2.0f, 3.0f)}));
}

// One parent and child pair with the axis-aligned world box it must give. The child's mesh is a
// unit cube, or a shape taken as filling one, so half its local scale is its half-extent before
// any rotation.
struct WorldBoundsCase {
  const char* name;
  Primitive primitive;
  glm::vec3 parentPosition;
  glm::quat parentRotation;
  glm::vec3 parentScale;
  glm::vec3 localPosition;
  glm::quat localRotation;
  glm::vec3 localScale;
  Bounds expected;
};

TEST_F(RenderModelTest, WorldBoundsFollowTheWholeHierarchyWhateverThePrimitive) {
  const glm::vec3 y(0, 1, 0);
  const glm::vec3 z(0, 0, 1);
  const float d = std::sqrt(2.0f);  // a half-extent pair of 0.5 and 1.5 turned by 45° spans 2·0.707 each way
  // The last row in numbers: the wedge's half-extents (2, 1, 3) around (0, 4, 0) are halved by the
  // parent to (1, 0.5, 1.5) around (0, 2, 0), so y runs from 1.5 to 2.5. The parent's scale
  // shrinks the child's offset as well as its size.
  const std::vector<WorldBoundsCase> cases = {
      // The child's half-extents (0.5, 1, 1.5) turned about z become (1, 0.5, 1.5) around (1, 0, 0); the
      // parent doubles them to (2, 1, 3) around (2, 0, 0), turns them about y to (3, 1, 2) around (0, 0, -2)
      // and moves them to x = 10.
      {"box",
       Primitive::BOX,
       {10, 0, 0},
       Turn(90, y),
       glm::vec3(2),
       {1, 0, 0},
       Turn(90, z),
       {1, 2, 3},
       {{7, -1, -4}, {13, 1, 0}}},
      {"cylinder",
       Primitive::CYLINDER,
       {10, 0, 0},
       Turn(90, y),
       glm::vec3(2),
       {1, 0, 0},
       Turn(90, z),
       {1, 2, 3},
       {{7, -1, -4}, {13, 1, 0}}},
      // A pole of height 3 leaning 45°: the box of its cube, not of the round shape inside.
      {"leaning cylinder",
       Primitive::CYLINDER,
       {0, 5, 0},
       glm::quat(1, 0, 0, 0),
       glm::vec3(1),
       {0, 0, 0},
       Turn(45, z),
       {1, 3, 1},
       {{-d, 5 - d, -0.5f}, {d, 5 + d, 0.5f}}},
      {"wedge under a shrunk parent",
       Primitive::WEDGE,
       {0, 0, 0},
       glm::quat(1, 0, 0, 0),
       glm::vec3(0.5f),
       {0, 4, 0},
       glm::quat(1, 0, 0, 0),
       {4, 2, 6},
       {{-1, 1.5f, -1.5f}, {1, 2.5f, 1.5f}}},
  };
  // The pairs of earlier cases stay in the scene under the same names. That does no harm, because
  // the test works through references and a mesh's bounds depend on its own chain of parents
  // alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& parent = scene.CreateObject("parent");
    parent.localPosition = c.parentPosition;
    parent.localRotation = c.parentRotation;
    parent.localScale = c.parentScale;
    SceneObject& part = scene.CreateObject("part", &parent);
    part.localPosition = c.localPosition;
    part.localRotation = c.localRotation;
    part.localScale = c.localScale;
    MeshRenderer& mesh = part.AddComponent<MeshRenderer>(c.primitive);

    const Bounds bounds = mesh.WorldBounds();
    ExpectNear(bounds.min, c.expected.min);
    ExpectNear(bounds.max, c.expected.max);
    // The bounds are read from the transforms of the moment, never cached.
    parent.localPosition += glm::vec3(0, 100, 0);
    // Moving just the parent shows that the second call walks up the hierarchy again; the child's
    // own transform has not changed.
    EXPECT_NEAR(mesh.WorldBounds().min.y, c.expected.min.y + 100.0f, EPS);
  }
}

TEST_F(RenderModelTest, AMeshPartIsActiveOnlyWhenEnabledAndItsWholeHierarchyIsActive) {
  SceneObject& parent = scene.CreateObject("parent");
  MeshRenderer& mesh = scene.CreateObject("part", &parent).AddComponent<MeshRenderer>(Primitive::SPHERE);
  EXPECT_TRUE(mesh.isActive());
  parent.SetActive(false);
  EXPECT_FALSE(mesh.isActive());
  // The parent is switched back on so that the last check fails for the renderer's own flag alone.
  parent.SetActive(true);
  mesh.SetEnabled(false);
  EXPECT_FALSE(mesh.isActive());
}

// -------------------------------------------------------------------------------------------- material

TEST_F(RenderModelTest, NamedColoursAreKeptApartFromTheMainColourAndSharedBetweenRenderers) {
  auto water = std::make_shared<Material>();
  MeshRenderer& near = scene.CreateObject("near").AddComponent<MeshRenderer>(Primitive::BOX, water);
  MeshRenderer& far = scene.CreateObject("far").AddComponent<MeshRenderer>(Primitive::BOX, water);

  EXPECT_FALSE(water->HasColor("_BaseColor"));
  // Reading a name that was not set is allowed and gives the fallback, which is transparent unless
  // the caller passes another. Use HasColor to tell a missing colour from one set to clear.
  EXPECT_EQ(water->GetColor("_BaseColor"), Color::Clear());
  EXPECT_EQ(water->GetColor("_BaseColor", Color::White()), Color::White());

  // Both renderers hold the same Material, so what is written through one is read through the
  // other below. Recolouring one object alone needs a material of its own.
  near.material->SetColor("_BaseColor", {0.2f, 0.2f, 0.2f, 0.71f});
  near.material->SetColor("_SpecularColor", Color::Black());
  near.material->SetColor("_BaseColor", {0.504f, 0.84f, 0.84f, 0.71f});  // overwrites, never duplicates

  EXPECT_TRUE(far.material->HasColor("_BaseColor"));
  EXPECT_EQ(far.material->GetColor("_BaseColor"), (Color{0.504f, 0.84f, 0.84f, 0.71f}));
  EXPECT_EQ(far.material->GetColor("_SpecularColor"), Color::Black());
  // Three writes under two names leave two entries.
  EXPECT_EQ(far.material->colors().size(), 2u);
  EXPECT_EQ(far.material->color, Color::White());
  EXPECT_FALSE(far.material->HasColor("_basecolor"));  // names are exact

  // Renderers made without a material get one each, never a shared default that one write would recolour.
  MeshRenderer& a = scene.CreateObject("a").AddComponent<MeshRenderer>();
  MeshRenderer& b = scene.CreateObject("b").AddComponent<MeshRenderer>();
  ASSERT_NE(a.material, nullptr);
  a.material->color = Color::Black();
  EXPECT_EQ(b.material->color, Color::White());
}

TEST_F(RenderModelTest, RenderSettingsAreOneObjectPerRunWithASkyTint) {
  // Asking for the type again must return this same object, which is why the address is compared
  // as well as a value written through it.
  RenderSettings& settings = t.runtime.Shared<RenderSettings>();
  settings.fogColor = Color::Black();
  settings.SetQualityLevel(RenderSettings::LOW_QUALITY);
  EXPECT_EQ(&t.runtime.Shared<RenderSettings>(), &settings);
  EXPECT_EQ(t.runtime.Shared<RenderSettings>().fogColor, Color::Black());
  EXPECT_FALSE(settings.quality().shadows);
  ASSERT_NE(settings.skyMaterial, nullptr);
  EXPECT_TRUE(settings.skyMaterial->HasColor("_TintColor"));
}

// ------------------------------------------------------------------------------------------- particles

ParticleSystem::Settings Steady(float rate, std::int32_t seed = 7) {
  // Particles live 10 s, longer than most of the tests run, so a count is simply rate times
  // seconds: 120 per second for 0.5 s is 60. The box shape and random direction give the seed
  // something to influence.
  ParticleSystem::Settings s;
  s.rateOverTime = rate;
  s.lifetime = 10.0f;
  s.shape = ParticleSystem::Shape::BOX;
  s.shapeSize = glm::vec3(4.0f);
  s.randomizeDirection = 1.0f;
  s.seed = seed;
  return s;
}

struct ParticleTest : RenderModelTest {
  // A rain effect with a splash effect under it, as the scene nests them.
  SceneObject& rainObject = scene.CreateObject("rain");
  // The members build on each other in declaration order: the object before its effect, and the
  // rain object before the splash that hangs under it. Both effects start by themselves, with no
  // call to Play.
  ParticleSystem& rain = rainObject.AddComponent<ParticleSystem>(Steady(120.0f));
  SceneObject& splashObject = scene.CreateObject("splash", &rainObject);
  ParticleSystem& splash = splashObject.AddComponent<ParticleSystem>(Steady(60.0f));
};

TEST_F(ParticleTest, StopWithChildrenAndClearEmptiesTheWholeEffectAtOnceAndForGood) {
  t.Run(0.5f);
  ASSERT_TRUE(rain.isPlaying());
  ASSERT_TRUE(splash.isPlaying());
  // 0.5 s at 120 and at 60 per second. The margin of 2 absorbs how the rate falls on whole frames.
  EXPECT_NEAR(rain.particleCount(), 60, 2);
  EXPECT_NEAR(splash.particleCount(), 30, 2);

  rain.Stop(true, true);
  // The counts are read before another frame runs, so the clearing must happen inside Stop and not
  // at the next update.
  EXPECT_EQ(rain.particleCount(), 0);
  EXPECT_EQ(splash.particleCount(), 0);
  // A second at the old rates would bring 120 and 60 new particles if either effect were still
  // emitting.
  t.Run(1.0f);
  EXPECT_FALSE(rain.isAlive());
  EXPECT_FALSE(splash.isAlive());

  rain.Play();  // plays the children again too
  t.Run(0.5f);
  EXPECT_GT(rain.particleCount(), 0);
  EXPECT_GT(splash.particleCount(), 0);
}

TEST_F(ParticleTest, StopWithoutChildrenOrClearLetsTheParticlesLiveOut) {
  t.Run(0.5f);
  const int before = rain.particleCount();
  rain.Stop(false, false);
  t.Run(0.5f);
  EXPECT_FALSE(rain.isPlaying());
  EXPECT_EQ(rain.particleCount(), before);  // no new ones, none dead yet (they live 10 s)
  EXPECT_TRUE(splash.isPlaying());
  // The child was left running, so it has a full second of emission by now: 60 per second for 1 s.
  EXPECT_NEAR(splash.particleCount(), 60, 2);
  // Emission ended at 0.5 s, so the youngest particle dies at about 10.5 s, and this run goes on
  // to 11 s.
  t.Run(10.0f);
  EXPECT_EQ(rain.particleCount(), 0);
  EXPECT_FALSE(rain.isAlive());
}

TEST_F(ParticleTest, StopReachesInactiveChildrenSoNoStaleParticlesShowWhenTheyComeBack) {
  t.Run(0.5f);
  splashObject.SetActive(false);
  // Called without arguments, Stop takes in the children and clears them. It must walk the
  // hierarchy regardless of active state, since an inactive child gets no updates that could empty
  // it later.
  rain.Stop();
  EXPECT_EQ(splash.particleCount(), 0);
  splashObject.SetActive(true);
  t.Frames(1);
  EXPECT_EQ(splash.particleCount(), 0);
}

TEST_F(RenderModelTest, AOneShotBurstEmitsOnceStopsAndDiesOut) {
  // The cycle of 0.5 s is shorter than the 1 s lifetime, which leaves a span where the effect has
  // stopped playing but still has particles alive. Code that waits for an effect to vanish must
  // therefore ask isAlive, not isPlaying.
  ParticleSystem::Settings s;
  s.looping = false;
  s.duration = 0.5f;
  s.rateOverTime = 0.0f;
  s.bursts = {{0.0f, 30}, {0.25f, 5}};
  s.lifetime = 1.0f;
  s.playOnAwake = false;
  ParticleSystem& win = scene.CreateObject("win").AddComponent<ParticleSystem>(s);
  t.Frames(3);
  EXPECT_EQ(win.particleCount(), 0);  // waits for Play

  win.Play();
  t.Frames(1);
  EXPECT_EQ(win.particleCount(), 30);
  // This passes the second burst at 0.25 s, giving 30 + 5, and the end of the cycle at 0.5 s. The
  // first particles die at 1 s and the last at 1.25 s, so another second is enough to finish them
  // all.
  t.Run(0.5f);
  EXPECT_EQ(win.particleCount(), 35);
  EXPECT_FALSE(win.isPlaying());
  EXPECT_TRUE(win.isAlive());
  t.Run(1.0f);
  EXPECT_FALSE(win.isAlive());

  // Played again it bursts again, from the start of its cycle.
  win.Play();
  t.Frames(1);
  EXPECT_EQ(win.particleCount(), 30);
}

TEST_F(RenderModelTest, EmissionStopsAtTheParticleCapAndSaysHowManyFitted) {
  // With a rate of zero and no frames run, nothing but Emit changes the count. The cap of 50
  // leaves room for 40, then 10, then none, and Emit returns what it really made.
  ParticleSystem::Settings s = Steady(0.0f);
  s.maxParticles = 50;
  ParticleSystem& effect = scene.CreateObject("gas").AddComponent<ParticleSystem>(s);
  EXPECT_EQ(effect.Emit(40), 40);
  EXPECT_EQ(effect.Emit(40), 10);
  EXPECT_EQ(effect.Emit(1), 0);
  EXPECT_EQ(effect.particleCount(), 50);
}

TEST_F(RenderModelTest, EffectsNeverDrawFromTheGamesSharedGenerator) {
  t.runtime.random().Seed(42);
  ParticleSystem& gas = scene.CreateObject("gas").AddComponent<ParticleSystem>(Steady(500.0f));
  gas.Emit(100);
  t.Run(1.0f);
  // Guards against an empty pass: about 600 particles must exist, 100 from Emit and 500 from the
  // rate, or the generator would be untouched for the wrong reason.
  ASSERT_GT(gas.particleCount(), 500);
  Random untouched(42);
  // A single draw by the effect would shift the shared sequence against the fresh generator with
  // the same seed. Game outcomes that depend on the seed would then change with the visuals.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.runtime.random().NextUInt(), untouched.NextUInt());
}

TEST_F(RenderModelTest, TheSameSeedPlaysTheSameEffectAndAnotherSeedAnother) {
  // Each call makes a new effect, emits by hand and steps it directly, so neither frame timing nor
  // an earlier effect can play a part.
  auto run = [&](std::int32_t seed) {
    ParticleSystem& e = scene.CreateObject("e").AddComponent<ParticleSystem>(Steady(0.0f, seed));
    e.Emit(20);
    e.Simulate(0.5f);
    std::vector<glm::vec3> positions;
    for (const auto& p : e.particles()) positions.push_back(p.position);
    return positions;
  };
  // Compared exactly, without a tolerance: the same seed and the same steps must repeat the same
  // float operations.
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
}

TEST_F(RenderModelTest, WorldSpaceParticlesStayBehindWhileLocalOnesTravelWithTheObject) {
  for (auto space : {ParticleSystem::Space::WORLD, ParticleSystem::Space::LOCAL}) {
    ParticleSystem::Settings s;
    s.startSpeedMin = s.startSpeedMax = 0.0f;
    s.rateOverTime = 0.0f;
    s.simulationSpace = space;
    SceneObject& object = scene.CreateObject("e");
    object.localPosition = {1, 2, 3};
    ParticleSystem& e = object.AddComponent<ParticleSystem>(s);
    e.Emit(1);
    // The object moves after the particle is born. A world-space particle keeps (1, 2, 3), while a
    // local one is carried along to (11, 2, 3).
    object.localPosition = {11, 2, 3};
    e.Simulate(0.1f);
    // A stored position is in the effect's own simulation space, so it has to go through
    // ParticleToWorld before the two modes can be compared.
    const glm::vec3 world(e.ParticleToWorld() * glm::vec4(e.particles().at(0).position, 1.0f));
    ExpectNear(world, space == ParticleSystem::Space::WORLD ? glm::vec3(1, 2, 3) : glm::vec3(11, 2, 3));
  }
}

TEST_F(RenderModelTest, ParticlesFallUnderGravityAndFadeTowardsTheEndColourOnGameTime) {
  ParticleSystem::Settings s;
  s.startSpeedMin = s.startSpeedMax = 0.0f;
  s.rateOverTime = 0.0f;
  s.gravity = {0.0f, -10.0f, 0.0f};
  s.lifetime = 2.0f;
  s.startColor = Color::White();
  s.endColor = Color::Clear();
  SceneObject& object = scene.CreateObject("drop");
  object.localRotation = Turn(90, {1, 0, 0});  // gravity stays world-down however the emitter is turned
  ParticleSystem& e = object.AddComponent<ParticleSystem>(s);
  e.Emit(1);
  t.runtime.clock().SetTimeScale(0.5f);
  t.Frames(21, 0.1f);  // 1.05 s of game time
  const auto& p = e.particles().at(0);
  const glm::vec3 world(e.ParticleToWorld() * glm::vec4(p.position, 1.0f));
  EXPECT_NEAR(p.age, 1.05f, 1e-3f);
  EXPECT_NEAR(world.x, 0.0f, EPS);
  EXPECT_NEAR(world.z, 0.0f, EPS);
  // The exact fall is ½·10·1.05², about 5.51. Steps of 0.05 s that update speed before position
  // give about 5.78, so the range leaves room for the stepping method but not for a wrong time
  // scale.
  EXPECT_LT(world.y, -5.0f);  // about ½·g·t², a little more by the frame steps
  EXPECT_GT(world.y, -6.5f);
  // Alpha fades linearly from 1 to 0 over the 2 s lifetime, which makes it 0.475 at age 1.05 s.
  EXPECT_NEAR(p.color.a, 1.0f - 1.05f / 2.0f, 1e-3f);
}

// ----------------------------------------------------------------------------------------------- trails

TEST_F(RenderModelTest, TrailPointsFollowTheWorldPositionAgeOutAndStopWhenNotEmitting) {
  SceneObject& base = scene.CreateObject("base");
  base.localPosition = {0, 0, 5};
  SceneObject& car = scene.CreateObject("car", &base);
  TrailRenderer& trail = car.AddComponent<TrailRenderer>();
  // A point goes when its age reaches this time, not just when it exceeds it: after frame 10 the
  // point of frame 6 is 4 · 0.125 = 0.5 s old and is already gone.
  trail.time = 0.5f;
  const float dt = 0.125f;  // exact in binary, so ages land exactly on the lifetime

  for (int frame = 1; frame <= 10; ++frame) {
    car.localPosition.x = static_cast<float>(frame);
    t.Frames(1, dt);
  }
  // Points live 0.5 s: the four newest frames are left, oldest first, in world space.
  ASSERT_EQ(trail.points().size(), 4u);
  ExpectNear(trail.points().front().position, {7, 0, 5});
  ExpectNear(trail.points().back().position, {10, 0, 5});
  EXPECT_FLOAT_EQ(trail.points().front().age, 0.375f);
  // The trail tapers and fades towards its old end, which is the front of the list.
  EXPECT_GT(trail.WidthAt(trail.points().back()), trail.WidthAt(trail.points().front()));
  EXPECT_GT(trail.ColorAt(trail.points().back()).a, trail.ColorAt(trail.points().front()).a);

  trail.emitting = false;
  // Existing points go on ageing while emission is off. The oldest moves from 0.375 to 0.5 s and
  // drops, and three more frames see off the rest.
  t.Frames(1, dt);
  EXPECT_EQ(trail.points().size(), 3u);  // one dropped off the tail, none added
  t.Frames(3, dt);
  EXPECT_TRUE(trail.points().empty());

  trail.emitting = true;
  // The car stands still here, yet each frame adds a point, so the number of points depends on
  // time and not on distance travelled.
  t.Frames(2, dt);
  EXPECT_EQ(trail.points().size(), 2u);
  trail.Clear();
  EXPECT_TRUE(trail.points().empty());
}

// ----------------------------------------------------------------------------------------------- camera

struct CameraTest : RenderModelTest {
  // The members' initialisers run before this body, so the object can be used here although it is
  // declared below. A positive turn about x tips the forward axis from +z towards -y.
  CameraTest() {
    // The game view: above and in front of the stack, looking along +z and a little down.
    object.localPosition = {0, 12, -17};
    object.localRotation = Turn(20, {1, 0, 0});
  }
  SceneObject& object = scene.CreateObject("Main Camera");
  Camera& camera = object.AddComponent<Camera>();
  const glm::vec2 viewport{720.0f, 1280.0f};
};

TEST_F(CameraTest, TheViewAxisLandsOnTheScreenCentreWithXRightAndYDown) {
  const glm::vec3 forward = object.rotation() * glm::vec3(0, 0, 1);
  const glm::vec3 ahead = object.position() + forward * 20.0f;
  // The result holds pixels in x and y, and in z the depth along the view axis in world units:
  // here 20, at the middle of 720 by 1280.
  const glm::vec3 centre = camera.WorldToScreenPoint(ahead, viewport);
  EXPECT_NEAR(centre.x, 360.0f, 1e-2f);
  EXPECT_NEAR(centre.y, 640.0f, 1e-2f);
  EXPECT_NEAR(centre.z, 20.0f, 1e-3f);

  const glm::vec3 rightUp = camera.WorldToScreenPoint(ahead + object.rotation() * glm::vec3(1, 1, 0), viewport);
  EXPECT_GT(rightUp.x, centre.x);  // world +x is to the right
  EXPECT_LT(rightUp.y, centre.y);  // higher in the world is nearer the top of the screen
  // A point behind the camera still yields x and y, so callers must look at the sign of z before
  // they trust the pixel.
  EXPECT_LT(camera.WorldToScreenPoint(object.position() - forward, viewport).z, 0.0f);  // behind
}

TEST_F(CameraTest, AWorldPointComesBackOnTheRayThroughItsPixel) {
  const std::vector<glm::vec3> points = {{0, 0, 0}, {5, 3, 0}, {-4.5f, 10, 2}, {0, 25, 40}};
  for (const glm::vec3& point : points) {
    SCOPED_TRACE(testing::Message() << point.x << ", " << point.y << ", " << point.z);
    const glm::vec3 screen = camera.WorldToScreenPoint(point, viewport);
    // The ray begins on the near plane, so a point closer than that would lie behind its origin
    // and the check on `along` below could not hold.
    ASSERT_GT(screen.z, camera.nearClip);
    const Ray ray = camera.ScreenPointToRay({screen.x, screen.y}, viewport);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, EPS);
    // The ray starts on the near plane and passes through the point.
    const glm::vec3 forward = object.rotation() * glm::vec3(0, 0, 1);
    // Measured along the view axis, because for a pixel away from the centre the straight distance
    // from the camera to the near plane is longer than nearClip.
    EXPECT_NEAR(glm::dot(ray.origin - object.position(), forward), camera.nearClip, EPS);
    // This dot product is a distance along the ray only because the direction has length 1. What
    // remains between that spot and the point is the sideways error.
    const float along = glm::dot(point - ray.origin, ray.direction);
    EXPECT_GT(along, 0.0f);
    EXPECT_LT(glm::distance(ray.GetPoint(along), point), 1e-3f);
  }
}

TEST_F(CameraTest, TheMatricesAgreeWithTheProjectionHelpers) {
  const glm::vec3 point(3, 4, 6);
  const glm::vec4 clip = camera.ProjectionMatrix(viewport.x / viewport.y) * camera.ViewMatrix() * glm::vec4(point, 1);
  const glm::vec3 screen = camera.WorldToScreenPoint(point, viewport);
  // Dividing by w gives -1 to 1 across the view, which is then scaled to pixels. Clip y points up
  // and pixel y down, hence the reversed sign in the next check: y = 1 becomes pixel 0, the top.
  EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f * viewport.x, screen.x, 1e-2f);
  EXPECT_NEAR((1.0f - clip.y / clip.w) * 0.5f * viewport.y, screen.y, 1e-2f);
  ExpectNear(glm::vec3(camera.ViewMatrix() * glm::vec4(object.position(), 1)), glm::vec3(0));
}

TEST_F(CameraTest, ANarrowWindowSeesAsWideAsTheFramedShapeAndTheRaysStillMeetTheirPoints) {
  camera.narrowestFramedAspect = 9.0f / 16.0f;
  const glm::vec3 forward = object.rotation() * glm::vec3(0, 0, 1);
  const glm::vec3 right = object.rotation() * glm::vec3(1, 0, 0);
  // A point at the right edge of the phone-shaped view stays at the right edge of a narrower window and
  // keeps its place in a wider one, where the vertical field of view is left alone.
  const float halfWidth = 20.0f * std::tan(glm::radians(camera.verticalFov) * 0.5f) * (9.0f / 16.0f);
  const glm::vec3 edge = object.position() + forward * 20.0f + right * halfWidth;
  // The aspects are 0.5625, 0.3125 and 0.25. To keep the same width in view, the tangent of the
  // half angle must grow by 0.5625 / aspect, which is 2.25 for the last one.
  for (const glm::vec2 size : {glm::vec2(720, 1280), glm::vec2(400, 1280), glm::vec2(300, 1200)}) {
    SCOPED_TRACE(size.x);
    EXPECT_NEAR(camera.WorldToScreenPoint(edge, size).x, size.x, 0.5f);
    const glm::vec3 screen = camera.WorldToScreenPoint({2, 9, 3}, size);
    const Ray ray = camera.ScreenPointToRay({screen.x, screen.y}, size);
    EXPECT_LT(glm::distance(ray.GetPoint(glm::dot(glm::vec3(2, 9, 3) - ray.origin, ray.direction)), glm::vec3(2, 9, 3)),
              1e-3f);
  }
  // 16:9 is wider than the framed 9:16, so the angle stays as set; only narrower shapes open it
  // up.
  EXPECT_FLOAT_EQ(camera.VerticalFovFor(16.0f / 9.0f), camera.verticalFov);
  EXPECT_GT(camera.VerticalFovFor(0.25f), camera.verticalFov);
}

TEST_F(CameraTest, AViewOffsetMovesThePictureButNotTheCamerasObject) {
  const glm::vec3 before = camera.WorldToScreenPoint({0, 8, 0}, viewport);
  // The offset enters the view alone and is not written to the transform, so it cannot build up
  // there or disturb code that reads the camera object's position.
  camera.viewOffset = {0.2f, 0.0f, 0.0f};
  EXPECT_LT(camera.WorldToScreenPoint({0, 8, 0}, viewport).x, before.x);  // the view moved right
  ExpectNear(object.localPosition, glm::vec3(0, 12, -17));
}

TEST_F(RenderModelTest, TheMainCameraIsTheTaggedOneOtherwiseTheFirst) {
  EXPECT_EQ(Camera::FindMain(scene), nullptr);
  Camera& first = scene.CreateObject("overlay camera").AddComponent<Camera>();
  EXPECT_EQ(Camera::FindMain(scene), &first);
  SceneObject& tagged = scene.CreateObject("Main Camera");
  // The tag decides, not the object's name, and it wins over a camera that was added earlier.
  tagged.SetTag("MainCamera");
  Camera& main = tagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::FindMain(scene), &main);
  // A disabled camera is passed over even when tagged, and the search falls back to the first one.
  main.SetEnabled(false);
  EXPECT_EQ(Camera::FindMain(scene), &first);
}

}  // namespace
}  // namespace isle
