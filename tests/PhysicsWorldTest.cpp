#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/foundation/Random.h"
#include "platform/physics/PhysicsWorld.h"

namespace isle {
namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr float REST_SPEED = 0.2f;  // the game's rest thresholds
constexpr float REST_SPIN = 0.15f;
constexpr BodyConstraints DROP_PLANE =
    BodyConstraints::FREEZE_POSITION_Z | BodyConstraints::FREEZE_ROTATION_X | BodyConstraints::FREEZE_ROTATION_Y;
constexpr std::uint64_t BASE_USER = 100;

BodyDef Crate(glm::vec3 position, std::uint64_t user = 1) {
  BodyDef def;
  def.parts.resize(1);  // a unit box
  def.position = position;
  def.userValue = user;
  return def;
}

/// A world with the island base: a static cylinder 8 wide and 1 thick whose top is at y = 0.
struct PhysicsWorldTest : ::testing::Test {
  PhysicsWorldTest() : PhysicsWorldTest(PhysicsWorld::Settings{}) {}
  explicit PhysicsWorldTest(const PhysicsWorld::Settings& settings) : world(settings) {
    BodyDef def;
    def.parts.resize(1);
    def.parts[0].shape = ColliderShape::CYLINDER;
    def.parts[0].radius = 4.0f;
    def.parts[0].height = 1.0f;
    def.mass = 0.0f;
    def.position = {0.0f, -0.5f, 0.0f};
    def.userValue = BASE_USER;
    base = world.CreateBody(def);
  }

  /// Steps whole 60 Hz frames, keeping every event.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world.Step(FRAME);
      for (const PhysicsEvent& event : world.TakeEvents()) events.push_back(event);
    }
  }

  int CountEvents(PhysicsEventType type, BodyId a, BodyId b) const {
    int n = 0;
    for (const PhysicsEvent& e : events) {
      if (e.type == type && ((e.body == a && e.other == b) || (e.body == b && e.other == a))) ++n;
    }
    return n;
  }

  bool AtRest(BodyId id) const {
    return glm::length(world.GetVelocity(id)) <= REST_SPEED && glm::length(world.GetAngularVelocity(id)) <= REST_SPIN;
  }

  PhysicsWorld world;
  BodyId base;
  std::vector<PhysicsEvent> events;
};

/// A world without gravity, where motion shows the rules plainly.
struct WeightlessTest : ::testing::Test {
  static PhysicsWorld::Settings Weightless() {
    PhysicsWorld::Settings settings;
    settings.gravity = glm::vec3(0.0f);
    return settings;
  }
  PhysicsWorld space{Weightless()};
};

// --- contacts ----------------------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, ACrateDroppedOnTheBaseBeginsOneCollisionAndSettlesUnderTheRestThresholds) {
  const BodyId crate = world.CreateBody(Crate({0.0f, 3.0f, 0.0f}, 7));
  Frames(180);

  ASSERT_EQ(CountEvents(PhysicsEventType::COLLISION_BEGIN, crate, base), 1);
  const PhysicsEvent& hit = events.front();
  // Each side carries the other's user value, so the owner of either body can find its component.
  EXPECT_EQ(hit.body == crate ? hit.bodyUser : hit.otherUser, 7u);
  EXPECT_EQ(hit.body == base ? hit.bodyUser : hit.otherUser, BASE_USER);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_TRUE(AtRest(crate));
  EXPECT_NEAR(world.GetPosition(crate).y, 0.5f, 0.01f);
}

TEST_F(PhysicsWorldTest, APairBeginsAgainOnlyAfterItHasComeApart) {
  const BodyId crate = world.CreateBody(Crate({0.0f, 1.0f, 0.0f}));
  Frames(120);  // lands, rests and falls asleep on the base: still one touch
  EXPECT_FALSE(world.IsAwake(crate));
  EXPECT_EQ(CountEvents(PhysicsEventType::COLLISION_BEGIN, crate, base), 1);

  world.SetPosition(crate, {0.0f, 2.0f, 0.0f});  // lifted clear, it lands a second time
  Frames(90);
  EXPECT_EQ(CountEvents(PhysicsEventType::COLLISION_BEGIN, crate, base), 2);
}

TEST_F(PhysicsWorldTest, ABodyFallingThroughATriggerEntersItOnceAndIsNotStopped) {
  BodyDef water;
  water.parts.resize(1);
  water.parts[0].halfExtents = {20.0f, 1.0f, 20.0f};
  water.mass = 0.0f;
  water.trigger = true;
  water.position = {10.0f, -3.0f, 0.0f};  // below the island, the way the sea lies around it
  const BodyId volume = world.CreateBody(water);
  const BodyId crate = world.CreateBody(Crate({10.0f, 2.0f, 0.0f}));

  Frames(120);
  EXPECT_EQ(CountEvents(PhysicsEventType::TRIGGER_ENTER, crate, volume), 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].body, crate);  // the entering body first, the volume second
  EXPECT_EQ(events[0].other, volume);
  EXPECT_LT(world.GetPosition(crate).y, -10.0f);  // passed straight through

  world.SetTransform(crate, {10.0f, 2.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  world.SetVelocity(crate, glm::vec3(0.0f));
  Frames(120);
  EXPECT_EQ(CountEvents(PhysicsEventType::TRIGGER_ENTER, crate, volume), 2);  // a new entry after leaving
}

TEST_F(PhysicsWorldTest, ABodyRestingInsideATriggerEntersOnceEvenAfterItSleeps) {
  BodyDef volume;
  volume.parts.resize(1);
  volume.parts[0].halfExtents = {2.0f, 2.0f, 2.0f};
  volume.mass = 0.0f;
  volume.trigger = true;
  const BodyId trigger = world.CreateBody(volume);
  const BodyId crate = world.CreateBody(Crate({0.0f, 0.6f, 0.0f}));
  Frames(240);
  EXPECT_FALSE(world.IsAwake(crate));
  EXPECT_EQ(CountEvents(PhysicsEventType::TRIGGER_ENTER, crate, trigger), 1);
  EXPECT_EQ(CountEvents(PhysicsEventType::COLLISION_BEGIN, crate, base), 1);
  EXPECT_EQ(CountEvents(PhysicsEventType::COLLISION_BEGIN, trigger, base), 0);
}

// --- mass --------------------------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, DoublingTheMassKeepsARestingCrateRestingAndDoublesItsInertia) {
  const BodyId crate = world.CreateBody(Crate({0.0f, 0.5f, 0.0f}));
  Frames(60);
  const glm::vec3 rested = world.GetPosition(crate);
  const glm::vec3 inertia = world.GetInertia(crate);
  EXPECT_NEAR(inertia.x, 1.0f / 6.0f, 1e-5f);  // a unit cube of mass 1: m (1 + 1) / 12

  world.SetMass(crate, 2.0f);
  EXPECT_TRUE(world.IsAwake(crate));
  EXPECT_FLOAT_EQ(world.GetMass(crate), 2.0f);
  EXPECT_NEAR(world.GetInertia(crate).x, 2.0f * inertia.x, 1e-6f);
  EXPECT_NEAR(world.GetInertia(crate).z, 2.0f * inertia.z, 1e-6f);
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    ASSERT_TRUE(AtRest(crate)) << "frame " << i;
  }
  EXPECT_NEAR(glm::length(world.GetPosition(crate) - rested), 0.0f, 0.005f);
}

TEST_F(WeightlessTest, AMassChangeKeepsMomentumSoAHeavierBodyDoesNotHitHarder) {
  const BodyId crate = space.CreateBody(Crate({0.0f, 0.0f, 0.0f}));
  space.SetVelocity(crate, {0.0f, -4.0f, 0.0f});
  space.SetAngularVelocity(crate, {0.0f, 0.0f, 3.0f});
  space.SetMass(crate, 2.0f);
  EXPECT_NEAR(space.GetVelocity(crate).y, -2.0f, 1e-5f);
  EXPECT_NEAR(space.GetAngularVelocity(crate).z, 1.5f, 1e-5f);
}

TEST_F(WeightlessTest, ACompoundTurnsAboutItsCentreOfMassWhileItsOriginStaysWhereItWasPut) {
  BodyDef dumbbell;
  dumbbell.parts.resize(2);  // two unit cubes 2 apart: the centre of mass is 1 along x from the origin
  dumbbell.parts[1].offset = {2.0f, 0.0f, 0.0f};
  dumbbell.mass = 2.0f;
  dumbbell.angularDrag = 0.0f;
  dumbbell.position = {5.0f, 1.0f, 0.0f};
  const BodyId id = space.CreateBody(dumbbell);
  EXPECT_NEAR(glm::length(space.GetPosition(id) - glm::vec3(5.0f, 1.0f, 0.0f)), 0.0f, 1e-5f);
  // 1 kg per cube: about the midpoint, 2 * (1/6 + 1 * 1^2) around y and z, 2 * 1/6 along the bar.
  EXPECT_NEAR(space.GetInertia(id).x, 2.0f / 6.0f, 1e-4f);
  EXPECT_NEAR(space.GetInertia(id).y, 2.0f * (1.0f / 6.0f + 1.0f), 1e-4f);

  space.SetAngularVelocity(id, {0.0f, 0.0f, 3.14159265f});  // half a turn per second
  for (int i = 0; i < 30; ++i) space.Step(FRAME);           // a quarter turn about the midpoint (6, 1, 0)
  EXPECT_NEAR(glm::length(space.GetPosition(id) - glm::vec3(6.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::roll(space.GetRotation(id)), 3.14159265f / 2.0f, 1e-3f);
}

// --- constraints, drag, kinematic --------------------------------------------------------------------

TEST_F(PhysicsWorldTest, TheDropPlaneKeepsZAndTheTiltFixedThroughATumble) {
  BodyDef def = Crate({3.6f, 3.0f, 0.25f});  // lands across the rim of the base and tumbles off it
  def.rotation = glm::angleAxis(0.3f, glm::vec3(0.0f, 0.0f, 1.0f));
  const BodyId crate = world.CreateBody(def);
  world.SetVelocity(crate, {1.0f, 0.0f, 2.0f});
  world.SetAngularVelocity(crate, {4.0f, 5.0f, 6.0f});
  world.SetConstraints(crate, DROP_PLANE);
  // The frozen components go at once, the free ones stay.
  EXPECT_EQ(world.GetVelocity(crate).z, 0.0f);
  EXPECT_EQ(world.GetAngularVelocity(crate).x, 0.0f);
  EXPECT_EQ(world.GetAngularVelocity(crate).y, 0.0f);
  EXPECT_FLOAT_EQ(world.GetAngularVelocity(crate).z, 6.0f);

  float turned = 0.0f;
  for (int i = 0; i < 180; ++i) {
    Frames(1);
    const glm::quat q = world.GetRotation(crate);
    ASSERT_NEAR(world.GetPosition(crate).z, 0.25f, 1e-6f) << "frame " << i;
    ASSERT_NEAR(q.x, 0.0f, 1e-5f) << "frame " << i;  // a rotation about z only has no x or y part
    ASSERT_NEAR(q.y, 0.0f, 1e-5f) << "frame " << i;
    turned = std::max(turned, std::fabs(glm::roll(q) - 0.3f));
  }
  EXPECT_GT(turned, 1.0f);  // it did tumble
  EXPECT_LT(world.GetPosition(crate).y, -5.0f);
}

TEST_F(PhysicsWorldTest, AllFrozenHoldsABodyInMidAirAndTheGameMovesItByItsTransform) {
  const BodyId crate = world.CreateBody(Crate({0.0f, 3.0f, 0.0f}));
  world.SetConstraints(crate, BodyConstraints::FREEZE_ALL);
  Frames(30);
  EXPECT_EQ(world.GetPosition(crate), glm::vec3(0.0f, 3.0f, 0.0f));
  world.SetPosition(crate, {1.0f, 3.0f, 0.0f});
  Frames(1);
  EXPECT_EQ(world.GetPosition(crate), glm::vec3(1.0f, 3.0f, 0.0f));
  world.SetConstraints(crate, BodyConstraints::NONE);
  Frames(60);
  EXPECT_LT(world.GetPosition(crate).y, 1.0f);
}

struct DragCase {
  float drag;
};

class DragTest : public ::testing::TestWithParam<DragCase> {
 protected:
  PhysicsWorld space{WeightlessTest::Weightless()};
};

TEST_P(DragTest, VelocityIsDividedByOnePlusDragTimesTheStepEveryFixedStep) {
  BodyDef def = Crate({0.0f, 0.0f, 0.0f});
  def.linearDrag = GetParam().drag;
  const BodyId id = space.CreateBody(def);
  space.SetVelocity(id, {0.0f, -5.0f, 0.0f});
  for (int i = 0; i < 15; ++i) space.Step(FRAME);
  const int nSteps = static_cast<int>(space.GetStepCount());
  ASSERT_EQ(nSteps, 60);
  const double perStep = 1.0 / (1.0 + static_cast<double>(GetParam().drag * space.GetSettings().fixedStep));
  EXPECT_NEAR(space.GetVelocity(id).y, -5.0 * std::pow(perStep, nSteps), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Drags, DragTest,
                         ::testing::Values(DragCase{0.0f}, DragCase{0.5f}, DragCase{3.0f}, DragCase{20.0f}));

TEST(PhysicsDragTest, DragThreeMakesASinkingCrateCrawlAtGravityOverDrag) {
  PhysicsWorld sea;  // open water: nothing below
  const BodyId free = sea.CreateBody(Crate({0.0f, 0.0f, 0.0f}));
  const BodyId sinking = sea.CreateBody(Crate({5.0f, 0.0f, 0.0f}));
  sea.SetLinearDrag(sinking, 3.0f);
  EXPECT_FLOAT_EQ(sea.GetLinearDrag(sinking), 3.0f);
  for (int i = 0; i < 180; ++i) sea.Step(FRAME);
  EXPECT_NEAR(sea.GetVelocity(sinking).y, sea.GetSettings().gravity.y / 3.0f, 0.05f);  // terminal speed g / drag
  EXPECT_LT(sea.GetVelocity(free).y, -29.0f);
}

TEST_F(PhysicsWorldTest, AKinematicBodyMovedByItsTransformPushesACrateAndDropsFromRest) {
  BodyDef pusher = Crate({-3.0f, 0.5f, 0.0f});
  pusher.kinematic = true;
  const BodyId paddle = world.CreateBody(pusher);
  const BodyId crate = world.CreateBody(Crate({0.0f, 0.5f, 0.0f}));
  world.SetConstraints(crate, DROP_PLANE);
  Frames(60);  // the crate settles and sleeps; so does the idle paddle
  EXPECT_FALSE(world.IsAwake(crate));

  float x = -3.0f;
  for (int i = 0; i < 90; ++i) {  // sweep right at 3 units/s, the way the offered object sweeps
    x += 3.0f * FRAME;
    world.SetPosition(paddle, {x, 0.5f, 0.0f});
    EXPECT_EQ(world.GetPosition(paddle).x, x);  // read back at once, before the step carries it there
    Frames(1);
  }
  EXPECT_NEAR(world.GetVelocity(paddle).x, 3.0f, 0.01f);
  EXPECT_GT(world.GetPosition(crate).x, x + 0.95f);  // shoved ahead of the paddle
  EXPECT_GE(CountEvents(PhysicsEventType::COLLISION_BEGIN, paddle, crate), 1);

  world.SetPosition(paddle, {x, 3.0f, 0.0f});
  Frames(1);
  world.SetKinematic(paddle, false);
  EXPECT_FALSE(world.IsKinematic(paddle));
  EXPECT_EQ(world.GetVelocity(paddle), glm::vec3(0.0f));  // the sweep's speed is not handed to physics
  Frames(60);
  EXPECT_LT(world.GetPosition(paddle).y, 2.0f);
}

// --- stepping and sleeping ---------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, StepTakesWholeFixedStepsCarriesTheRestAndIsCapped) {
  const std::uint64_t start = world.GetStepCount();
  world.Step(0.0f);
  EXPECT_EQ(world.GetStepCount(), start);
  world.Step(FRAME);
  EXPECT_EQ(world.GetStepCount(), start + 4);  // a 60 Hz frame is exactly four 1/240 s steps
  world.Step(1.0f / 480.0f);
  EXPECT_EQ(world.GetStepCount(), start + 4);
  world.Step(1.0f / 480.0f);
  EXPECT_EQ(world.GetStepCount(), start + 5);
  world.Step(1.0f);  // a hitch: eight steps, the rest is dropped rather than owed
  EXPECT_EQ(world.GetStepCount(), start + 13);
  world.Step(FRAME);
  EXPECT_EQ(world.GetStepCount(), start + 17);
}

// A new pull reaches every body: one made after the change, one falling, and one asleep on the base, which
// Bullet's own setter would leave with the old pull once it woke.
TEST_F(PhysicsWorldTest, ChangedGravityPullsEveryBodyAsleepOrAwake) {
  const BodyId sleeper = world.CreateBody(Crate({0.0f, 0.5f, 0.0f}));
  const BodyId falling = world.CreateBody(Crate({10.0f, 0.0f, 0.0f}));
  Frames(60);
  ASSERT_FALSE(world.IsAwake(sleeper));
  const glm::vec3 sideways{4.0f, 0.0f, 0.0f};
  world.SetGravity(sideways);
  EXPECT_EQ(world.GetSettings().gravity, sideways);
  const BodyId later = world.CreateBody(Crate({-10.0f, 5.0f, 0.0f}));
  world.SetVelocity(falling, glm::vec3(0.0f));
  world.WakeUp(sleeper);
  world.SetVelocity(sleeper, {0.0f, 3.0f, 0.0f});  // off the base's friction
  Frames(15);
  for (BodyId id : {sleeper, falling, later}) EXPECT_NEAR(world.GetVelocity(id).x, 1.0f, 0.05f);
}

TEST_F(PhysicsWorldTest, ASleepingBodyReadsStillAndWakesWhenTheGameChangesIt) {
  const BodyId crate = world.CreateBody(Crate({0.0f, 0.5f, 0.0f}));
  Frames(60);
  ASSERT_FALSE(world.IsAwake(crate));
  EXPECT_EQ(world.GetVelocity(crate), glm::vec3(0.0f));
  EXPECT_EQ(world.GetAngularVelocity(crate), glm::vec3(0.0f));
  EXPECT_FALSE(world.IsAwake(base));  // static bodies never count as awake

  world.SetVelocity(crate, {0.0f, 3.0f, 0.0f});
  EXPECT_TRUE(world.IsAwake(crate));
  Frames(10);
  EXPECT_GT(world.GetPosition(crate).y, 0.8f);
  Frames(120);
  for (const auto& change : std::vector<void (*)(PhysicsWorld&, BodyId)>{
           [](PhysicsWorld&w, BodyId id) { w.SetMass(id, w.GetMass(id) + 1.0f); },
           [](PhysicsWorld&w, BodyId id) { w.SetConstraints(id, DROP_PLANE); },
           [](PhysicsWorld&w, BodyId id) {
             w.SetAngularVelocity(id, {0.0f, 0.0f, 0.1f});
           },
           [](PhysicsWorld&w, BodyId id) { w.SetLinearDrag(id, 1.0f); },
           [](PhysicsWorld&w, BodyId id) { w.SetKinematic(id, true); },
       }) {
    ASSERT_FALSE(world.IsAwake(crate));
    change(world, crate);
    EXPECT_TRUE(world.IsAwake(crate));
    Frames(120);
  }
}

TEST_F(PhysicsWorldTest, DestroyingASupportWakesWhatRestedOnIt) {
  BodyDef shelf;
  shelf.parts.resize(1);
  shelf.parts[0].halfExtents = {1.0f, 0.1f, 1.0f};
  shelf.mass = 0.0f;
  shelf.position = {0.0f, 3.0f, 0.0f};
  const BodyId board = world.CreateBody(shelf);
  const BodyId crate = world.CreateBody(Crate({0.0f, 3.6f, 0.0f}));
  Frames(90);
  ASSERT_FALSE(world.IsAwake(crate));
  world.DestroyBody(board);
  EXPECT_TRUE(world.IsAwake(crate));
  Frames(60);
  EXPECT_NEAR(world.GetPosition(crate).y, 0.5f, 0.01f);  // fell onto the base
}

TEST_F(PhysicsWorldTest, BoundsFollowTheCollider) {
  const BodyId crate = world.CreateBody(Crate({1.0f, 0.5f, 0.0f}));
  PhysicsWorld::Bounds box = world.GetBounds(crate);
  EXPECT_NEAR(glm::length(box.min - glm::vec3(0.5f, 0.0f, -0.5f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(box.max - glm::vec3(1.5f, 1.0f, 0.5f)), 0.0f, 1e-4f);

  BodyDef lamp;  // a post with a ball on top, standing on the base
  lamp.parts.resize(2);
  lamp.parts[0].shape = ColliderShape::CYLINDER;
  lamp.parts[0].radius = 0.1f;
  lamp.parts[0].height = 2.0f;
  lamp.parts[0].offset = {0.0f, 1.0f, 0.0f};
  lamp.parts[1].shape = ColliderShape::SPHERE;
  lamp.parts[1].radius = 0.3f;
  lamp.parts[1].offset = {0.0f, 2.2f, 0.0f};
  lamp.mass = 0.0f;
  lamp.position = {-2.0f, 0.0f, 0.0f};
  box = world.GetBounds(world.CreateBody(lamp));
  EXPECT_NEAR(box.min.y, 0.0f, 1e-4f);
  EXPECT_NEAR(box.max.y, 2.5f, 1e-4f);
  EXPECT_NEAR(box.min.x, -2.3f, 1e-4f);
  EXPECT_NEAR(box.max.x, -1.7f, 1e-4f);
}

struct RestCase {
  const char* name;
  std::vector<ColliderPart> parts;
  float restingY;  // where the body's origin comes to rest on a crate whose top is at y = 1
};

ColliderPart Part(ColliderShape shape, glm::vec3 halfExtents, float radius, float height, glm::vec3 offset,
                  glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
  ColliderPart part;
  part.shape = shape;
  part.halfExtents = halfExtents;
  part.radius = radius;
  part.height = height;
  part.offset = offset;
  part.rotation = rotation;
  return part;
}

class RestTest : public PhysicsWorldTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestTest, ABodyComesToRestOnItsColliderNotOnItsOrigin) {
  world.CreateBody(Crate({0.0f, 0.5f, 0.0f}));
  BodyDef def;
  def.parts = GetParam().parts;
  def.position = {0.02f, GetParam().restingY + 0.3f, 0.0f};
  def.constraints = DROP_PLANE;
  const BodyId id = world.CreateBody(def);
  Frames(180);
  EXPECT_NEAR(world.GetPosition(id).y, GetParam().restingY, 0.01f);
  EXPECT_TRUE(AtRest(id));
  EXPECT_NEAR(world.GetBounds(id).min.y, 1.0f, 0.01f);
}

const glm::quat QUARTER_TURN_Z = glm::angleAxis(1.5707963f, glm::vec3(0.0f, 0.0f, 1.0f));

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestTest,
    ::testing::Values(RestCase{"UprightCylinder", {Part(ColliderShape::CYLINDER, {}, 0.4f, 1.0f, {})}, 1.5f},
                      RestCase{"Cone", {Part(ColliderShape::CONE, {}, 0.5f, 1.0f, {})}, 1.5f},
                      // A plank turned on its end by its part rotation stands 1.6 tall.
                      RestCase{
                          "PlankOnEnd", {Part(ColliderShape::BOX, {0.8f, 0.1f, 0.3f}, 0, 0, {}, QUARTER_TURN_Z)}, 1.8f},
                      // A stool: a seat on two legs, with its origin at the seat, far from its centre of mass.
                      RestCase{"Stool",
                               {Part(ColliderShape::BOX, {0.5f, 0.05f, 0.3f}, 0, 0, {0.0f, 0.0f, 0.0f}),
                                Part(ColliderShape::BOX, {0.05f, 0.3f, 0.3f}, 0, 0, {-0.4f, -0.35f, 0.0f}),
                                Part(ColliderShape::BOX, {0.05f, 0.3f, 0.3f}, 0, 0, {0.4f, -0.35f, 0.0f})},
                               1.65f},
                      // A mushroom: a cone cap on a stalk, resting on the stalk.
                      RestCase{"Mushroom",
                               {Part(ColliderShape::CYLINDER, {}, 0.15f, 0.6f, {0.0f, 0.3f, 0.0f}),
                                Part(ColliderShape::CONE, {}, 0.45f, 0.4f, {0.0f, 0.8f, 0.0f})},
                               1.0f}),
    [](const ::testing::TestParamInfo<RestCase>& param) { return std::string(param.param.name); });

// --- handles and bad input ---------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, AStaleIdIsRefusedAndNeverReachesTheBodyThatReusedItsSlot) {
  const BodyId old = world.CreateBody(Crate({0.0f, 5.0f, 0.0f}, 1));
  world.DestroyBody(old);
  const BodyId fresh = world.CreateBody(Crate({2.0f, 5.0f, 0.0f}, 2));
  EXPECT_EQ(fresh.index, old.index);            // the slot is reused...
  EXPECT_NE(fresh.generation, old.generation);  // ...under a new generation
  EXPECT_FALSE(world.IsValid(old));
  EXPECT_FALSE(world.IsValid(BodyId{}));
  EXPECT_TRUE(world.IsValid(fresh));
  EXPECT_EQ(world.GetBodyCount(), 2u);

  EXPECT_DEBUG_DEATH(world.SetPosition(old, {9.0f, 9.0f, 9.0f}), "stale");
  EXPECT_DEBUG_DEATH(world.SetMass(old, 10.0f), "stale");
  EXPECT_DEBUG_DEATH(world.SetKinematic(old, true), "stale");
  EXPECT_DEBUG_DEATH(world.DestroyBody(old), "stale");
  EXPECT_DEBUG_DEATH(world.GetPosition(old), "stale");
  EXPECT_DEBUG_DEATH(world.GetUserValue(BodyId{}), "stale");
#ifdef NDEBUG
  // Release builds carry on: getters read defaults, setters leave the live body alone.
  EXPECT_EQ(world.GetPosition(old), glm::vec3(0.0f));
  EXPECT_EQ(world.GetUserValue(old), 0u);
  EXPECT_FALSE(world.IsAwake(old));
#endif
  EXPECT_EQ(world.GetPosition(fresh), glm::vec3(2.0f, 5.0f, 0.0f));
  EXPECT_FLOAT_EQ(world.GetMass(fresh), 1.0f);
  EXPECT_FALSE(world.IsKinematic(fresh));
  EXPECT_EQ(world.GetUserValue(fresh), 2u);
  EXPECT_EQ(world.GetBodyCount(), 2u);
}

TEST_F(PhysicsWorldTest, ABadDefinitionIsRefused) {
  const float nan = std::nanf("");
  std::vector<BodyDef> bad(5, Crate({0.0f, 1.0f, 0.0f}));
  bad[0].parts.clear();
  bad[1].parts[0].halfExtents.y = 0.0f;
  bad[2].mass = -1.0f;
  bad[3].position.x = nan;
  bad[4].parts[0].shape = ColliderShape::CAPSULE;  // caps taller than the capsule
  bad[4].parts[0].radius = 0.6f;
  for (const BodyDef& def : bad) {
    EXPECT_DEBUG_DEATH(
        {
          const BodyId id = world.CreateBody(def);
          EXPECT_TRUE(id.IsNull());
        },
        "bad BodyDef");
  }
  EXPECT_EQ(world.GetBodyCount(), 1u);
}

// --- the stack ---------------------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, ACentredTowerOfTenCratesStandsAndSettles) {
  // Crates are offered kinematic above the top, dropped one at a time once the tower rests, and doubled in
  // mass at their first touch, the way the game plays them.
  Random random(3);
  std::vector<BodyId> crates;
  for (int i = 0; i < 10; ++i) {
    const float aim = (crates.empty() ? 0.0f : world.GetPosition(crates[0]).x) + random.Range(-0.1f, 0.1f);
    BodyDef def = Crate({aim, std::max(7.0f, static_cast<float>(i) + 1.6f), 0.0f});
    def.rotation = glm::angleAxis(random.Range(-0.05f, 0.05f), glm::vec3(0.0f, 0.0f, 1.0f));
    def.kinematic = true;
    const BodyId crate = world.CreateBody(def);
    crates.push_back(crate);
    world.SetConstraints(crate, DROP_PLANE);
    world.SetKinematic(crate, false);

    bool touched = false;
    int nRestFrames = 0;
    int frame = 0;
    for (; frame < 600 && nRestFrames < 10; ++frame) {  // at rest for more than 0.15 s, within 10 s
      world.Step(FRAME);
      for (const PhysicsEvent& e : world.TakeEvents()) {
        if (!touched && e.type == PhysicsEventType::COLLISION_BEGIN && (e.body == crate || e.other == crate)) {
          touched = true;
          world.SetMass(crate, 2.0f * world.GetMass(crate));
        }
      }
      bool still = touched;
      for (BodyId id : crates) still = still && AtRest(id);
      nRestFrames = still ? nRestFrames + 1 : 0;
    }
    ASSERT_LT(frame, 600) << "crate " << i << " never settled";
  }
  for (std::size_t i = 0; i < crates.size(); ++i) {
    const glm::vec3 p = world.GetPosition(crates[i]);
    EXPECT_NEAR(p.y, 0.5f + static_cast<float>(i), 0.05f) << "crate " << i;
    EXPECT_NEAR(p.x, world.GetPosition(crates[0]).x, 0.35f) << "crate " << i;
    EXPECT_NEAR(glm::roll(world.GetRotation(crates[i])), 0.0f, 0.02f) << "crate " << i;
  }
}

TEST_F(PhysicsWorldTest, ACrateDroppedHalfOverTheEdgeOfTheStackTipsOffAndOneAimedWellStays) {
  const BodyId bottom = world.CreateBody(Crate({0.0f, 0.5f, 0.0f}));
  world.SetConstraints(bottom, DROP_PLANE);
  for (const auto& [offset, staysOn] : {std::pair{0.3f, true}, std::pair{0.7f, false}}) {
    BodyDef def = Crate({offset, 1.6f, 0.0f});
    def.constraints = DROP_PLANE;
    const BodyId top = world.CreateBody(def);
    Frames(180);
    EXPECT_EQ(world.GetPosition(top).y > 1.4f, staysOn) << "offset " << offset;
    world.DestroyBody(top);
    Frames(30);
  }
}

}  // namespace
}  // namespace isle

namespace isle {
namespace {

// --- support -----------------------------------------------------------------------------------------

// What holds a body up is what the rest rule reads: a crate on the base is held across its whole bottom;
// a crate in the air, or one that only leans on a wall, is held by nothing.
TEST_F(PhysicsWorldTest, SupportSpansTheContactsThatPushABodyUp) {
  BodyDef stacked = Crate({1.0f, 0.5f, 0.0f});
  stacked.constraints = DROP_PLANE;
  const BodyId crate = world.CreateBody(stacked);
  BodyDef wallDef = Crate({-2.0f, 1.5f, 0.0f});
  wallDef.mass = 0.0f;
  wallDef.parts[0].halfExtents = {0.5f, 1.5f, 0.5f};
  world.CreateBody(wallDef);
  // Falling past the wall and pushed against it: only the wall touches it.
  BodyDef leaning = Crate({-1.0f, 2.5f, 0.0f});
  leaning.constraints = DROP_PLANE;
  const BodyId pressed = world.CreateBody(leaning);
  const BodyId falling = world.CreateBody(Crate({3.0f, 6.0f, 0.0f}));
  Frames(30);
  world.SetVelocity(pressed, {-1.0f, 0.0f, 0.0f});
  world.Step(FRAME);

  const PhysicsWorld::Support held = world.GetSupport(crate);
  EXPECT_GT(held.nPoints, 0);
  EXPECT_NEAR(held.minX, 0.5f, 0.06f);
  EXPECT_NEAR(held.maxX, 1.5f, 0.06f);
  EXPECT_NEAR(world.GetCentreOfMass(crate).x, 1.0f, 1e-3f);
  EXPECT_EQ(world.GetSupport(falling).nPoints, 0);
  EXPECT_EQ(world.GetSupport(pressed).nPoints, 0);
}

}  // namespace
}  // namespace isle
