#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <ctime>
#include <unordered_map>
#include <utility>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletDynamicsCommon.h>

namespace isle {

namespace {

/// Every world's, the bot's planning worlds' included, while timing is on.
std::atomic<double> bulletCpuSeconds{0.0};
/// Off unless a benchmark asks: reading a thread's CPU clock is a system call, two per step, which cost a
/// headless run about 5 % of its CPU.
std::atomic<bool> timingBullet{false};

/// CPU time of the calling thread, seconds: what Bullet's own steps cost, whatever else the machine runs.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

bool IsFinite(float v) { return std::isfinite(v); }
bool IsFinite(glm::vec3 v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
bool IsFinite(glm::quat q) { return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w); }

// A pair uses the geometric mean of the two frictions, so 0.8 on 0.8 stays 0.8 and a template's friction
// means what it says (Bullet multiplies them: every crate-on-crate contact would be 0.64).
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return std::sqrt(a->getFriction() * b->getFriction());
}

// The bouncier of the two wins: a rubber ball bounces off a wooden crate.
btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}

float PartVolume(const ColliderPart& part) {
  constexpr float PI = 3.14159265358979f;
  const float r = part.radius;
  switch (part.shape) {
    case ColliderShape::BOX:
      return 8.0f * part.halfExtents.x * part.halfExtents.y * part.halfExtents.z;
    case ColliderShape::SPHERE:
      return 4.0f / 3.0f * PI * r * r * r;
    case ColliderShape::CYLINDER:
      return PI * r * r * part.height;
    case ColliderShape::CAPSULE:
      return PI * r * r * (part.height - 2.0f * r) + 4.0f / 3.0f * PI * r * r * r;
    case ColliderShape::CONE:
      return PI * r * r * part.height / 3.0f;
  }
  return 0.0f;
}

bool IsValidPart(const ColliderPart& part) {
  if (!IsFinite(part.offset) || !IsFinite(part.rotation) || glm::length(part.rotation) < 1e-6f) return false;
  switch (part.shape) {
    case ColliderShape::BOX:
      return IsFinite(part.halfExtents) && part.halfExtents.x > 0.0f && part.halfExtents.y > 0.0f &&
             part.halfExtents.z > 0.0f;
    case ColliderShape::SPHERE:
      return IsFinite(part.radius) && part.radius > 0.0f;
    case ColliderShape::CYLINDER:
    case ColliderShape::CONE:
      return IsFinite(part.radius) && IsFinite(part.height) && part.radius > 0.0f && part.height > 0.0f;
    case ColliderShape::CAPSULE:
      return IsFinite(part.radius) && IsFinite(part.height) && part.radius > 0.0f && part.height >= 2.0f * part.radius;
  }
  return false;
}

bool IsValidDef(const BodyDef& def) {
  if (def.parts.empty()) return false;
  if (!std::all_of(def.parts.begin(), def.parts.end(), IsValidPart)) return false;
  if (!IsFinite(def.position) || !IsFinite(def.rotation) || glm::length(def.rotation) < 1e-6f) return false;
  return IsFinite(def.mass) && def.mass >= 0.0f && IsFinite(def.friction) && def.friction >= 0.0f &&
         IsFinite(def.restitution) && def.restitution >= 0.0f && IsFinite(def.linearDrag) && def.linearDrag >= 0.0f &&
         IsFinite(def.angularDrag) && def.angularDrag >= 0.0f;
}

// Bullet's margin is a rounding shell. Boxes and cylinders keep it inside the size they are given; it must
// stay well under their thinnest half size or thin planks turn into pills.
btScalar MarginFor(btScalar wanted, btScalar thinnestHalfSize) { return std::min(wanted, 0.25f * thinnestHalfSize); }

std::unique_ptr<btCollisionShape> MakeShape(const ColliderPart& part, float margin) {
  switch (part.shape) {
    case ColliderShape::BOX: {
      auto box = std::make_unique<btBoxShape>(ToBt(part.halfExtents));
      const float thinnest = std::min({part.halfExtents.x, part.halfExtents.y, part.halfExtents.z});
      box->setMargin(MarginFor(margin, thinnest));  // btBoxShape keeps its outer size when the margin changes
      return box;
    }
    case ColliderShape::SPHERE:
      return std::make_unique<btSphereShape>(part.radius);
    case ColliderShape::CYLINDER: {
      const float halfHeight = 0.5f * part.height;
      auto cylinder = std::make_unique<btCylinderShape>(btVector3(part.radius, halfHeight, part.radius));
      cylinder->setMargin(MarginFor(margin, std::min(part.radius, halfHeight)));
      return cylinder;
    }
    case ColliderShape::CAPSULE:
      // Bullet measures a capsule between the centres of its caps.
      return std::make_unique<btCapsuleShape>(part.radius, part.height - 2.0f * part.radius);
    case ColliderShape::CONE: {
      // A cone's margin is added outside its size, so shrink it by the margin to keep its outline close
      // to the requested one (exact at the tip and the base rim's height, a hair rounder elsewhere).
      const float m = MarginFor(margin, std::min(part.radius, 0.5f * part.height));
      auto cone = std::make_unique<btConeShape>(part.radius - m, part.height - 2.0f * m);
      cone->setMargin(m);
      return cone;
    }
  }
  return nullptr;
}

btVector3 LinearFactor(BodyConstraints c) {
  return {HasAll(c, BodyConstraints::FREEZE_POSITION_X) ? 0.0f : 1.0f,
          HasAll(c, BodyConstraints::FREEZE_POSITION_Y) ? 0.0f : 1.0f,
          HasAll(c, BodyConstraints::FREEZE_POSITION_Z) ? 0.0f : 1.0f};
}

btVector3 AngularFactor(BodyConstraints c) {
  return {HasAll(c, BodyConstraints::FREEZE_ROTATION_X) ? 0.0f : 1.0f,
          HasAll(c, BodyConstraints::FREEZE_ROTATION_Y) ? 0.0f : 1.0f,
          HasAll(c, BodyConstraints::FREEZE_ROTATION_Z) ? 0.0f : 1.0f};
}

// Grows lo/hi to hold a convex part placed at `frame`, from its farthest points along the world axes. Exact
// for every primitive; Bullet's own box adds the margin a second time for some shapes (cones come out 0.04
// loose).
void SupportBounds(const btConvexShape& shape, const btTransform& frame, btVector3& lo, btVector3& hi) {
  for (int axis = 0; axis < 3; ++axis) {
    btVector3 direction(0, 0, 0);
    direction[axis] = 1.0f;
    hi[axis] = std::max(hi[axis], frame(shape.localGetSupportingVertex(direction * frame.getBasis()))[axis]);
    direction[axis] = -1.0f;
    lo[axis] = std::min(lo[axis], frame(shape.localGetSupportingVertex(direction * frame.getBasis()))[axis]);
  }
}

enum class Motion { STATIC, KINEMATIC, DYNAMIC };

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

struct PhysicsWorld::Impl {
  struct Body {
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCollisionShape> shape;                  // the compound, or the single part itself
    std::vector<std::unique_ptr<btCollisionShape>> children;  // parts of the compound
    btTransform centreOfMass = btTransform::getIdentity();    // principal frame in the body's local frame
    btVector3 unitInertia{0, 0, 0};                           // principal inertia for a mass of 1
    float mass = 0.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.0f;
    float linearKeep = 1.0f;  // share of the velocity kept per fixed step: 1 / (1 + drag * fixedStep)
    float angularKeep = 1.0f;
    BodyConstraints constraints = BodyConstraints::NONE;
    bool kinematic = false;
    bool trigger = false;
    std::uint64_t userValue = 0;
    // A kinematic move waiting for the next Step: carried from `moveFrom` to `moveTo` (centre-of-mass
    // frames).
    bool moving = false;
    btTransform moveFrom = btTransform::getIdentity();
    btTransform moveTo = btTransform::getIdentity();
    std::uint32_t generation = 1;
    bool alive = false;
  };

  Settings settings;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<Body> bodies;
  std::vector<std::uint32_t> freeSlots;
  std::size_t nLive = 0;
  std::vector<std::uint32_t> movingKinematics;

  double accumulator = 0.0;
  std::uint64_t nSteps = 0;
  // Pairs in contact (or overlapping a trigger), with the step that last saw them. A pair gets its begin
  // event when it enters the map and leaves it once Bullet has no contact point left between the two.
  std::unordered_map<std::uint64_t, std::uint64_t> touchingPairs;
  std::vector<PhysicsEvent> events;

  explicit Impl(const Settings& s) : settings(s) {
    assert(IsFinite(s.fixedStep) && s.fixedStep > 0.0f && s.nMaxSubSteps > 0 && s.nSolverIterations > 0 &&
           "Settings need a positive fixed step, sub-step cap and iteration count");
    if (!IsFinite(settings.fixedStep) || !(settings.fixedStep > 0.0f)) settings.fixedStep = Settings{}.fixedStep;
    settings.nMaxSubSteps = std::max(1, settings.nMaxSubSteps);
    settings.nSolverIterations = std::max(1, settings.nSolverIterations);
    gCalculateCombinedFrictionCallback = &CombineFriction;
    gCalculateCombinedRestitutionCallback = &CombineRestitution;
    // Process-wide in Bullet: the last world created sets it.
    gDeactivationTime = settings.sleepTime;
    if (settings.nMultipointIterations > 0) {
      configuration.setConvexConvexMultipointIterations(settings.nMultipointIterations, 3);
      configuration.setPlaneConvexMultipointIterations(settings.nMultipointIterations, 3);
    }
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &configuration);
    world->setGravity(ToBt(settings.gravity));
    // Static and sleeping bodies only get new bounds when we move them (Teleport does it).
    world->setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = world->getSolverInfo();
    info.m_numIterations = settings.nSolverIterations;
    info.m_splitImpulse = settings.splitImpulse ? 1 : 0;
    info.m_splitImpulsePenetrationThreshold = settings.splitImpulseThreshold;
    info.m_erp2 = settings.contactErp;
    info.m_warmstartingFactor = settings.warmStartFactor;
  }

  ~Impl() {
    for (Body& body : bodies) {
      if (body.alive) world->removeRigidBody(body.rigid.get());
    }
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // --- lookup ----------------------------------------------------------------------------------------

  Body* Find(BodyId id) {
    if (id.index >= bodies.size()) return nullptr;
    Body& body = bodies[id.index];
    return body.alive && body.generation == id.generation ? &body : nullptr;
  }

  Body* Get(BodyId id) {
    Body* body = Find(id);
    assert(body != nullptr && "stale or null BodyId");
    return body;
  }

  static Motion MotionOf(const Body& body) {
    if (body.kinematic) return Motion::KINEMATIC;
    return body.mass > 0.0f ? Motion::DYNAMIC : Motion::STATIC;
  }

  // --- transforms ------------------------------------------------------------------------------------

  // Bullet keeps the centre-of-mass frame; the game sees the frame its parts were placed in.
  btTransform OriginFrame(const Body& body, const btTransform& centreFrame) const {
    return centreFrame * body.centreOfMass.inverse();
  }

  btTransform CurrentOriginFrame(const Body& body) const {
    return OriginFrame(body, body.moving ? body.moveTo : body.rigid->getWorldTransform());
  }

  // Wakes every body that touches this one, so nothing stays asleep in mid-air once its support is moved or
  // gone.
  void WakeTouching(const btCollisionObject* object) {
    const int nManifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < nManifolds; ++i) {
      btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* a = manifold->getBody0();
      const btCollisionObject* b = manifold->getBody1();
      if (a == object) b->activate(true);
      if (b == object) a->activate(true);
    }
  }

  void Teleport(Body& body, const btTransform& centreFrame) {
    btRigidBody& rigid = *body.rigid;
    rigid.setWorldTransform(centreFrame);
    rigid.setInterpolationWorldTransform(centreFrame);
    world->updateSingleAabb(&rigid);
    WakeTouching(&rigid);
    if (MotionOf(body) != Motion::STATIC) rigid.activate(true);
  }

  // --- motion type -----------------------------------------------------------------------------------

  void ApplyMassProperties(Body& body) {
    btRigidBody& rigid = *body.rigid;
    const Motion motion = MotionOf(body);
    if (motion == Motion::DYNAMIC) {
      rigid.setMassProps(body.mass, body.unitInertia * body.mass);
    } else {
      rigid.setMassProps(0.0f, btVector3(0, 0, 0));
    }
    rigid.updateInertiaTensor();
    int flags =
        rigid.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    // A kinematic body must not carry the static flag that setMassProps(0) sets: Bullet would then leave it
    // out of its moving bodies and it could never fall asleep or wake again.
    if (motion == Motion::STATIC) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (motion == Motion::KINEMATIC) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rigid.setCollisionFlags(flags);
  }

  void AddToWorld(Body& body) {
    btRigidBody& rigid = *body.rigid;
    world->addRigidBody(&rigid);
    if (MotionOf(body) == Motion::STATIC) {
      rigid.forceActivationState(ISLAND_SLEEPING);
    } else {
      rigid.forceActivationState(ACTIVE_TAG);
      rigid.activate(true);
    }
  }

  // Changes mass, kind or both. Bullet files static, kinematic and dynamic bodies in different broadphase
  // groups, so a change of kind takes the body out of the world and puts it back.
  void ChangeMotion(Body& body, float mass, bool kinematic) {
    const Motion before = MotionOf(body);
    body.mass = mass;
    body.kinematic = kinematic;
    const Motion after = MotionOf(body);
    btRigidBody& rigid = *body.rigid;
    if (before != after) {
      if (body.moving) {
        // Whatever was still to be carried becomes a jump: only kinematic bodies are carried.
        body.moving = false;
        std::erase(movingKinematics, static_cast<std::uint32_t>(&body - bodies.data()));
        rigid.setWorldTransform(body.moveTo);
      }
      WakeTouching(&rigid);
      world->removeRigidBody(&rigid);
      ApplyMassProperties(body);
      rigid.setLinearVelocity(btVector3(0, 0, 0));
      rigid.setAngularVelocity(btVector3(0, 0, 0));
      rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
      rigid.setInterpolationLinearVelocity(btVector3(0, 0, 0));
      rigid.setInterpolationAngularVelocity(btVector3(0, 0, 0));
      rigid.clearForces();
      AddToWorld(body);
    } else {
      ApplyMassProperties(body);
      if (after != Motion::STATIC) rigid.activate(true);
    }
  }

  void SetMass(Body& body, float mass) {
    const float before = body.mass;
    const bool wasDynamic = MotionOf(body) == Motion::DYNAMIC;
    ChangeMotion(body, mass, body.kinematic);
    if (!wasDynamic || MotionOf(body) != Motion::DYNAMIC || before == mass) return;
    // Momentum, not velocity, is kept. The game doubles a crate's mass at its first touch, which lands while
    // the crate is still sinking into the stack or rocking on a corner; keeping the velocity would double the
    // push and the spin it carries and turn a gentle landing into a shove. Of 30 seeded 40-crate towers, 10
    // fell with the velocity kept and none with the momentum kept. At rest the two are the same.
    const btScalar keep = before / mass;
    btRigidBody& rigid = *body.rigid;
    rigid.setLinearVelocity(rigid.getLinearVelocity() * keep);
    rigid.setAngularVelocity(rigid.getAngularVelocity() * keep);
  }

  void ApplyConstraints(Body& body) {
    btRigidBody& rigid = *body.rigid;
    const btVector3 linear = LinearFactor(body.constraints);
    const btVector3 angular = AngularFactor(body.constraints);
    rigid.setLinearFactor(linear);
    rigid.setAngularFactor(angular);
    // Bullet's implicit gyroscopic term is not masked by the angular factor, so a body turning about z with
    // tilted principal axes would slowly gain spin about the frozen x and y. Frozen bodies go without it.
    int flags = rigid.getFlags();
    if (angular == btVector3(1, 1, 1)) {
      flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    } else {
      flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    }
    rigid.setFlags(flags);
    rigid.setLinearVelocity(rigid.getLinearVelocity() * linear);
    rigid.setAngularVelocity(rigid.getAngularVelocity() * angular);
    if (MotionOf(body) == Motion::DYNAMIC) {
      // setMassProps folds the linear factor into the inverse mass the solver uses.
      rigid.setMassProps(body.mass, body.unitInertia * body.mass);
      rigid.updateInertiaTensor();
      rigid.activate(true);
    }
  }

  void ApplyDrag(Body& body) {
    const float dt = settings.fixedStep;
    body.linearKeep = 1.0f / (1.0f + body.linearDrag * dt);
    body.angularKeep = 1.0f / (1.0f + body.angularDrag * dt);
  }

  // The game's drag rule, applied by hand before each fixed step. Bullet's own damping, v *= (1 - d)^dt, can
  // be matched to it at a fixed step, but d rounds to 1 in single precision once the drag passes about 15 and
  // then stops bodies dead.
  void DragBodies() {
    for (Body& body : bodies) {
      if (!body.alive || (body.linearKeep == 1.0f && body.angularKeep == 1.0f)) continue;
      btRigidBody& rigid = *body.rigid;
      if (MotionOf(body) != Motion::DYNAMIC || !rigid.isActive()) continue;
      rigid.setLinearVelocity(rigid.getLinearVelocity() * body.linearKeep);
      rigid.setAngularVelocity(rigid.getAngularVelocity() * body.angularKeep);
    }
  }

  // --- creation --------------------------------------------------------------------------------------

  void BuildCollider(Body& body, const BodyDef& def) {
    const float margin = settings.collisionMargin;
    if (def.parts.size() == 1) {
      // A single part needs no compound: its own frame is its principal frame.
      const ColliderPart& part = def.parts.front();
      body.shape = MakeShape(part, margin);
      body.centreOfMass = btTransform(ToBt(glm::normalize(part.rotation)), ToBt(part.offset));
      body.shape->calculateLocalInertia(1.0f, body.unitInertia);
      return;
    }
    // Several parts: spread a mass of 1 by volume, find the principal frame of the whole, and place the parts
    // in that frame so that Bullet's body frame is the centre of mass.
    float totalVolume = 0.0f;
    for (const ColliderPart& part : def.parts) totalVolume += PartVolume(part);
    auto placed = std::make_unique<btCompoundShape>(false, static_cast<int>(def.parts.size()));
    std::vector<btScalar> masses;
    for (const ColliderPart& part : def.parts) {
      body.children.push_back(MakeShape(part, margin));
      placed->addChildShape(btTransform(ToBt(glm::normalize(part.rotation)), ToBt(part.offset)),
                            body.children.back().get());
      masses.push_back(PartVolume(part) / totalVolume);
    }
    btTransform principal;
    btVector3 inertia;
    placed->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    const btTransform toPrincipal = principal.inverse();
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(def.parts.size()));
    for (int i = 0; i < placed->getNumChildShapes(); ++i) {
      compound->addChildShape(toPrincipal * placed->getChildTransform(i), placed->getChildShape(i));
    }
    body.centreOfMass = principal;
    body.unitInertia = inertia;
    body.shape = std::move(compound);
  }

  BodyId Create(const BodyDef& def) {
    const bool valid = IsValidDef(def);
    assert(valid && "bad BodyDef: needs parts with positive sizes, mass >= 0, finite values");
    if (!valid) return {};

    std::uint32_t index = 0;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      index = static_cast<std::uint32_t>(bodies.size());
      bodies.emplace_back();
    }
    Body& body = bodies[index];
    body.children.clear();
    BuildCollider(body, def);
    body.mass = def.mass;
    body.kinematic = def.kinematic;
    body.trigger = def.trigger;
    body.linearDrag = def.linearDrag;
    body.angularDrag = def.angularDrag;
    body.constraints = def.constraints;
    body.userValue = def.userValue;
    body.moving = false;
    body.alive = true;

    const btTransform origin(ToBt(glm::normalize(def.rotation)), ToBt(def.position));
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body.shape.get());
    info.m_startWorldTransform = origin * body.centreOfMass;
    info.m_friction = def.friction;
    info.m_restitution = def.restitution;
    info.m_linearSleepingThreshold = settings.linearSleepSpeed;
    info.m_angularSleepingThreshold = settings.angularSleepSpeed;
    body.rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *body.rigid;
    rigid.setUserIndex(static_cast<int>(index));
    rigid.setContactProcessingThreshold(settings.contactProcessingThreshold);
    int flags = rigid.getCollisionFlags();
    if (def.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (settings.frictionAnchors) flags |= btCollisionObject::CF_HAS_FRICTION_ANCHOR;
    rigid.setCollisionFlags(flags);
    ApplyMassProperties(body);
    ApplyConstraints(body);
    ApplyDrag(body);
    AddToWorld(body);
    ++nLive;
    return {index, body.generation};
  }

  void Destroy(BodyId id) {
    Body* body = Get(id);
    if (body == nullptr) return;
    btRigidBody* rigid = body->rigid.get();
    WakeTouching(rigid);
    world->removeRigidBody(rigid);
    if (body->moving) std::erase(movingKinematics, id.index);
    for (auto it = touchingPairs.begin(); it != touchingPairs.end();) {
      const auto a = static_cast<std::uint32_t>(it->first >> 32);
      const auto b = static_cast<std::uint32_t>(it->first & 0xffffffffu);
      it = (a == id.index || b == id.index) ? touchingPairs.erase(it) : std::next(it);
    }
    body->rigid.reset();
    body->shape.reset();
    body->children.clear();
    body->alive = false;
    body->moving = false;
    // Skip 0 on wrap-around: generation 0 is the null id.
    body->generation = body->generation == UINT32_MAX ? 1u : body->generation + 1u;
    freeSlots.push_back(id.index);
    --nLive;
  }

  // --- stepping --------------------------------------------------------------------------------------

  void CarryKinematics(int step, int nStepsThisCall) {
    const btScalar t = static_cast<btScalar>(step + 1) / static_cast<btScalar>(nStepsThisCall);
    for (std::uint32_t index : movingKinematics) {
      Body& body = bodies[index];
      btTransform frame;
      frame.setOrigin(body.moveFrom.getOrigin().lerp(body.moveTo.getOrigin(), t));
      frame.setRotation(body.moveFrom.getRotation().slerp(body.moveTo.getRotation(), t));
      body.rigid->setWorldTransform(frame);
      body.rigid->activate(true);
    }
  }

  void FinishKinematics() {
    for (std::uint32_t index : movingKinematics) {
      Body& body = bodies[index];
      body.rigid->setWorldTransform(body.moveTo);
      body.moving = false;
    }
    movingKinematics.clear();
  }

  void GatherEvents() {
    const int nManifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < nManifolds; ++i) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      const int nContacts = manifold->getNumContacts();
      if (nContacts == 0) continue;
      const auto indexA = static_cast<std::uint32_t>(manifold->getBody0()->getUserIndex());
      const auto indexB = static_cast<std::uint32_t>(manifold->getBody1()->getUserIndex());
      const Body& a = bodies[indexA];
      const Body& b = bodies[indexB];
      if (a.trigger && b.trigger) continue;
      const std::uint64_t key = PairKey(indexA, indexB);
      // A compound pair has one manifold per pair of parts; the first one seen this step decides.
      if (auto it = touchingPairs.find(key); it != touchingPairs.end()) {
        it->second = nSteps;
        continue;
      }
      btScalar closest = BT_LARGE_FLOAT;
      for (int c = 0; c < nContacts; ++c) closest = std::min(closest, manifold->getContactPoint(c).getDistance());
      // Bullet keeps points up to a couple of hundredths apart; only a real touch begins a contact.
      if (closest > settings.touchDistance) continue;
      touchingPairs.emplace(key, nSteps);

      PhysicsEvent event;
      std::uint32_t first = std::min(indexA, indexB);
      std::uint32_t second = std::max(indexA, indexB);
      if (a.trigger || b.trigger) {
        event.type = PhysicsEventType::TRIGGER_ENTER;
        first = a.trigger ? indexB : indexA;
        second = a.trigger ? indexA : indexB;
      }
      event.body = {first, bodies[first].generation};
      event.other = {second, bodies[second].generation};
      event.bodyUser = bodies[first].userValue;
      event.otherUser = bodies[second].userValue;
      events.push_back(event);
    }
    // Pairs Bullet no longer reports a point for have come apart; they may begin again later.
    std::erase_if(touchingPairs, [this](const auto& pair) { return pair.second != nSteps; });
  }

  void Step(float gameDt) {
    assert(IsFinite(gameDt) && gameDt >= 0.0f && "Step needs a finite, non-negative time");
    if (!(gameDt > 0.0f) || !IsFinite(gameDt)) return;
    const double fixedStep = static_cast<double>(settings.fixedStep);
    accumulator += static_cast<double>(gameDt);
    // A hair of tolerance so that a 1/60 s frame is always exactly four 1/240 s steps despite rounding.
    int nStepsThisCall = static_cast<int>(std::floor((accumulator + 1e-7) / fixedStep));
    if (nStepsThisCall > settings.nMaxSubSteps) {
      nStepsThisCall = settings.nMaxSubSteps;
      accumulator = 0.0;  // too far behind: drop the rest rather than spiral
    } else {
      accumulator = std::max(0.0, accumulator - nStepsThisCall * fixedStep);
    }
    if (nStepsThisCall == 0) return;
    for (int step = 0; step < nStepsThisCall; ++step) {
      CarryKinematics(step, nStepsThisCall);
      DragBodies();
      // maxSubSteps 0: exactly one internal step of the given length, no interpolation of Bullet's own.
      if (timingBullet.load(std::memory_order_relaxed)) {
        const double before = ThreadCpuSeconds();
        world->stepSimulation(settings.fixedStep, 0);
        // A compare-and-swap loop, since the browser's standard library has no fetch_add for doubles.
        const double spent = ThreadCpuSeconds() - before;
        double seen = bulletCpuSeconds.load(std::memory_order_relaxed);
        while (!bulletCpuSeconds.compare_exchange_weak(seen, seen + spent, std::memory_order_relaxed)) {
        }
      } else {
        world->stepSimulation(settings.fixedStep, 0);
      }
      ++nSteps;
      GatherEvents();
    }
    FinishKinematics();
  }
};

// --- PhysicsWorld ------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : PhysicsWorld(Settings{}) {}

PhysicsWorld::PhysicsWorld(const Settings& settings) : _impl(std::make_unique<Impl>(settings)) {}

PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

const PhysicsWorld::Settings& PhysicsWorld::GetSettings() const { return _impl->settings; }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  assert(IsFinite(gravity));
  if (!IsFinite(gravity)) return;
  _impl->settings.gravity = gravity;
  // Bullet's own setter skips sleeping bodies, which would then wake to the old pull.
  _impl->world->setGravity(ToBt(gravity));
  for (Impl::Body& body : _impl->bodies) {
    if (body.alive && !body.rigid->isStaticOrKinematicObject()) body.rigid->setGravity(ToBt(gravity));
  }
}

BodyId PhysicsWorld::CreateBody(const BodyDef& def) { return _impl->Create(def); }

void PhysicsWorld::DestroyBody(BodyId id) { _impl->Destroy(id); }

bool PhysicsWorld::IsValid(BodyId id) const { return _impl->Find(id) != nullptr; }

std::size_t PhysicsWorld::GetBodyCount() const { return _impl->nLive; }

void PhysicsWorld::Step(float gameDt) { _impl->Step(gameDt); }

std::vector<PhysicsEvent> PhysicsWorld::TakeEvents() { return std::exchange(_impl->events, {}); }

std::uint64_t PhysicsWorld::GetStepCount() const { return _impl->nSteps; }

double PhysicsWorld::BulletCpuSeconds() { return bulletCpuSeconds.load(std::memory_order_relaxed); }

void PhysicsWorld::TimeBulletSteps(bool on) { timingBullet.store(on, std::memory_order_relaxed); }

glm::vec3 PhysicsWorld::GetPosition(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return glm::vec3(0.0f);
  return ToGlm(_impl->CurrentOriginFrame(*body).getOrigin());
}

glm::quat PhysicsWorld::GetRotation(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return {1.0f, 0.0f, 0.0f, 0.0f};
  return ToGlm(_impl->CurrentOriginFrame(*body).getRotation());
}

void PhysicsWorld::SetTransform(BodyId id, glm::vec3 position, glm::quat rotation) {
  Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return;
  assert(IsFinite(position) && IsFinite(rotation) && glm::length(rotation) > 1e-6f);
  if (!IsFinite(position) || !IsFinite(rotation) || !(glm::length(rotation) > 1e-6f)) return;
  const btTransform centreFrame = btTransform(ToBt(glm::normalize(rotation)), ToBt(position)) * body->centreOfMass;
  if (Impl::MotionOf(*body) == Motion::KINEMATIC) {
    if (!body->moving) {
      body->moving = true;
      body->moveFrom = body->rigid->getWorldTransform();
      _impl->movingKinematics.push_back(id.index);
    }
    body->moveTo = centreFrame;
    body->rigid->activate(true);
    return;
  }
  // Setting the transform a body already has is common (a binding that writes back every frame) and must not
  // keep waking its neighbours.
  const btTransform& current = body->rigid->getWorldTransform();
  if (current.getOrigin() == centreFrame.getOrigin() && current.getBasis() == centreFrame.getBasis()) return;
  _impl->Teleport(*body, centreFrame);
}

void PhysicsWorld::SetPosition(BodyId id, glm::vec3 position) {
  if (!_impl->Get(id)) return;
  SetTransform(id, position, GetRotation(id));
}

void PhysicsWorld::SetRotation(BodyId id, glm::quat rotation) {
  if (!_impl->Get(id)) return;
  SetTransform(id, GetPosition(id), rotation);
}

PhysicsWorld::Support PhysicsWorld::GetSupport(BodyId id) const {
  Support support;
  const Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return support;
  // cos 70 degrees: a push steeper than this holds the body against a wall rather than up.
  constexpr btScalar MIN_UPWARD = 0.34f;
  // Points Bullet keeps a little apart still carry the body; farther ones are about to part.
  const btScalar touching = _impl->settings.touchDistance * 4.0f;
  const btCollisionObject* self = body->rigid.get();
  const int nManifolds = _impl->dispatcher.getNumManifolds();
  for (int i = 0; i < nManifolds; ++i) {
    const btPersistentManifold* manifold = _impl->dispatcher.getManifoldByIndexInternal(i);
    const bool isA = manifold->getBody0() == self;
    if (!isA && manifold->getBody1() != self) continue;
    const btCollisionObject* other = isA ? manifold->getBody1() : manifold->getBody0();
    if (_impl->bodies[static_cast<std::uint32_t>(other->getUserIndex())].trigger) continue;
    for (int c = 0; c < manifold->getNumContacts(); ++c) {
      const btManifoldPoint& point = manifold->getContactPoint(c);
      if (point.getDistance() > touching) continue;
      // The normal points from B to A: it pushes A along itself and B against it.
      const btScalar up = isA ? point.m_normalWorldOnB.y() : -point.m_normalWorldOnB.y();
      if (up < MIN_UPWARD) continue;
      const float x = isA ? point.getPositionWorldOnA().x() : point.getPositionWorldOnB().x();
      if (support.nPoints == 0) {
        support.minX = support.maxX = x;
      } else {
        support.minX = std::min(support.minX, x);
        support.maxX = std::max(support.maxX, x);
      }
      ++support.nPoints;
    }
  }
  return support;
}

glm::vec3 PhysicsWorld::GetCentreOfMass(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return glm::vec3(0.0f);
  const btTransform frame = body->moving ? body->moveTo : body->rigid->getWorldTransform();
  return ToGlm(frame.getOrigin());
}

glm::vec3 PhysicsWorld::GetVelocity(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  if (body == nullptr || body->rigid->getActivationState() == ISLAND_SLEEPING) return glm::vec3(0.0f);
  return ToGlm(body->rigid->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 velocity) {
  Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return;
  assert(IsFinite(velocity));
  if (Impl::MotionOf(*body) != Motion::DYNAMIC || !IsFinite(velocity)) return;
  body->rigid->setLinearVelocity(ToBt(velocity) * body->rigid->getLinearFactor());
  body->rigid->activate(true);
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  if (body == nullptr || body->rigid->getActivationState() == ISLAND_SLEEPING) return glm::vec3(0.0f);
  return ToGlm(body->rigid->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 angularVelocity) {
  Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return;
  assert(IsFinite(angularVelocity));
  if (Impl::MotionOf(*body) != Motion::DYNAMIC || !IsFinite(angularVelocity)) return;
  body->rigid->setAngularVelocity(ToBt(angularVelocity) * body->rigid->getAngularFactor());
  body->rigid->activate(true);
}

float PhysicsWorld::GetMass(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  return body == nullptr ? BodyDef{}.mass : body->mass;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
  Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return;
  assert(IsFinite(mass) && mass >= 0.0f && "mass must be finite and >= 0");
  if (!IsFinite(mass) || mass < 0.0f) return;
  _impl->SetMass(*body, mass);
}

glm::vec3 PhysicsWorld::GetInertia(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  if (body == nullptr || Impl::MotionOf(*body) != Motion::DYNAMIC) return glm::vec3(0.0f);
  return ToGlm(body->unitInertia * body->mass);
}

float PhysicsWorld::GetLinearDrag(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  return body == nullptr ? BodyDef{}.linearDrag : body->linearDrag;
}

void PhysicsWorld::SetLinearDrag(BodyId id, float drag) {
  Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return;
  assert(IsFinite(drag) && drag >= 0.0f);
  if (!IsFinite(drag) || drag < 0.0f) return;
  body->linearDrag = drag;
  _impl->ApplyDrag(*body);
  if (Impl::MotionOf(*body) == Motion::DYNAMIC) body->rigid->activate(true);
}

float PhysicsWorld::GetAngularDrag(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  return body == nullptr ? BodyDef{}.angularDrag : body->angularDrag;
}

void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
  Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return;
  assert(IsFinite(drag) && drag >= 0.0f);
  if (!IsFinite(drag) || drag < 0.0f) return;
  body->angularDrag = drag;
  _impl->ApplyDrag(*body);
  if (Impl::MotionOf(*body) == Motion::DYNAMIC) body->rigid->activate(true);
}

BodyConstraints PhysicsWorld::GetConstraints(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  return body == nullptr ? BodyConstraints::NONE : body->constraints;
}

void PhysicsWorld::SetConstraints(BodyId id, BodyConstraints constraints) {
  Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return;
  body->constraints = constraints & BodyConstraints::FREEZE_ALL;
  _impl->ApplyConstraints(*body);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  return body != nullptr && body->kinematic;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  Impl::Body* body = _impl->Get(id);
  if (body == nullptr || body->kinematic == kinematic) return;
  _impl->ChangeMotion(*body, body->mass, kinematic);
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  return body != nullptr && body->trigger;
}

std::uint64_t PhysicsWorld::GetUserValue(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  return body == nullptr ? 0 : body->userValue;
}

bool PhysicsWorld::IsAwake(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  return body != nullptr && Impl::MotionOf(*body) != Motion::STATIC && body->rigid->isActive();
}

void PhysicsWorld::WakeUp(BodyId id) {
  Impl::Body* body = _impl->Get(id);
  if (body == nullptr || Impl::MotionOf(*body) == Motion::STATIC) return;
  body->rigid->activate(true);
}

PhysicsWorld::Bounds PhysicsWorld::GetBounds(BodyId id) const {
  const Impl::Body* body = _impl->Get(id);
  if (body == nullptr) return {};
  const btTransform frame = body->moving ? body->moveTo : body->rigid->getWorldTransform();
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  btVector3 hi = -lo;
  if (body->children.empty()) {
    SupportBounds(static_cast<const btConvexShape&>(*body->shape), frame, lo, hi);
  } else {
    // Part by part: the compound's own box is the box of a box and grows loose once the body turns.
    const auto& compound = static_cast<const btCompoundShape&>(*body->shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
      SupportBounds(static_cast<const btConvexShape&>(*compound.getChildShape(i)),
                    frame * compound.getChildTransform(i), lo, hi);
    }
  }
  return {ToGlm(lo), ToGlm(hi)};
}

}  // namespace isle
