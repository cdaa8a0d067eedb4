#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/BodyDef.h"
#include "platform/physics/PhysicsEvents.h"

namespace isle {

/// The rigid-body simulation: bodies made of primitive parts, stepped at a fixed rate, reporting
/// collision-begin and trigger-enter events. Main thread only; nothing here is thread-safe.
///
/// Every function that takes a BodyId asserts in debug builds that the id is live; in release builds a stale
/// or null id makes setters do nothing and getters return the value of a default BodyDef at the origin.
/// Use IsValid to ask without asserting.
class PhysicsWorld {
 public:
  /// World-wide tuning. The defaults are the values that keep 40-crate towers standing under the game's rest
  /// thresholds; docs/physics-tuning.md records what was tried and measured.
  struct Settings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  ///< units/s^2; the game sets its own (GameRenderer::GRAVITY)
    /// s of game time per fixed step. At 1/60 no 40-crate tower stood (0 of 30). 1/120 holds crate towers
    /// but lets a crate 50 times heavier crush a 10-crate stack that 1/240 carries.
    float fixedStep = 1.0f / 240.0f;
    /// Fixed steps one Step call may take (8 = 1/30 s); game time beyond them is dropped, not owed.
    int nMaxSubSteps = 8;
    /// Contact solver passes per fixed step. 10 hold crate towers too, but leave a stack with a crate 10
    /// times heavier on top jittering above the rest thresholds for good; 20 settle it in about a second.
    int nSolverIterations = 20;
    /// Correct deep penetrations by moving the bodies apart instead of giving them velocity.
    bool splitImpulse = true;
    /// units; contacts shallower than this are corrected through their velocity, deeper ones by the split
    /// push. 0 (every penetration split) lets tall stacks sink into themselves: no tower stood.
    float splitImpulseThreshold = -0.02f;
    /// Share of a penetration corrected per fixed step. Bullet's 0.2 pops a landing crate back up fast enough
    /// to rock it, and resting stacks hum: a tower build spent its median frame at 91 us against 19 us at
    /// 0.1.
    float contactErp = 0.1f;
    /// Share of last step's contact impulses a contact starts from. 1.0 made towers sway without end.
    float warmStartFactor = 0.85f;
    /// units; rounding shell of boxes, cylinders and cones, kept inside their given size (box on box ignores
    /// it). 0.01 and 0.04 measured the same; 0.04 keeps the round-against-flat contact tests robust.
    float collisionMargin = 0.04f;
    /// units; contact points farther apart than this are not solved. Bullet drops points beyond about 0.02
    /// anyway, so 0.02 and no limit measured the same; 0 (touching points only) made stacks jitter.
    float contactProcessingThreshold = 1e30f;
    /// Keep contact points in place while static friction holds. Off: with it a crate at friction 0.8 stuck
    /// on a 40 degree slope, where Coulomb friction (tan 40 = 0.84) says it slides; towers did no better.
    bool frictionAnchors = false;
    /// Extra contact points per new contact between round and flat shapes (0 = off). Made no measurable
    /// difference for crates on the round base or for round shapes on crates.
    int nMultipointIterations = 0;
    /// units/s; a body slower than this (and than angularSleepSpeed) counts towards sleeping. The top of a
    /// 40-crate tower keeps a sway of 0.05 to 0.1 that nobody sees; at 0.05 it took up to 10 s to sleep, at
    /// 0.1 well under a second.
    float linearSleepSpeed = 0.1f;
    /// rad/s; kept low so that a crate barely tipping over an edge keeps tipping instead of sleeping
    /// mid-fall.
    float angularSleepSpeed = 0.05f;
    /// s a whole island must stay under the sleep speeds before it sleeps. Process-wide in Bullet: the last
    /// world created sets it.
    float sleepTime = 0.5f;
    /// units; a new contact counts as a touch (and reports COLLISION_BEGIN) once its closest point is this
    /// near.
    float touchDistance = 0.005f;
  };

  /// Axis-aligned box in world space.
  struct Bounds {
    glm::vec3 min{0.0f};  ///< smallest corner (units)
    glm::vec3 max{0.0f};  ///< largest corner (units)
  };

  PhysicsWorld();
  explicit PhysicsWorld(const Settings& settings);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  PhysicsWorld(PhysicsWorld&&) noexcept;
  PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

  /// The settings this world was built with, and the gravity it has now.
  const Settings& GetSettings() const;
  /// Changes the world's gravity for every dynamic body, sleeping ones included (they feel it once woken).
  void SetGravity(const glm::vec3& gravity);

  // --- bodies ----------------------------------------------------------------------------------------

  /// Creates a body. Asserts on a bad definition (no parts, non-positive sizes, negative mass, NaN); in
  /// release such a definition returns a null id. Events of the new body start with the next Step.
  BodyId CreateBody(const BodyDef& def);
  /// Removes the body at once and wakes whatever rested on it. Its id and any id copied from it become stale.
  void DestroyBody(BodyId id);
  /// True if the id names a live body. Never asserts.
  bool IsValid(BodyId id) const;
  /// Number of live bodies.
  std::size_t GetBodyCount() const;

  // --- simulation ------------------------------------------------------------------------------------

  /// Advances the simulation by gameDt seconds of game time in whole fixed steps; the remainder is carried to
  /// the next call. At most nMaxSubSteps are taken. A gameDt of 0 steps nothing.
  void Step(float gameDt);
  /// Hands over the events gathered since the last call, in the order they happened, and forgets them.
  /// Call after Step, on the main thread, and deliver them from there.
  std::vector<PhysicsEvent> TakeEvents();
  /// Fixed steps taken since the world was created.
  std::uint64_t GetStepCount() const;
  /// CPU time spent inside Bullet's own steps by every world of the process while TimeBulletSteps was on,
  /// seconds (the benchmarks' raw-Bullet share).
  static double BulletCpuSeconds();
  /// Whether steps are timed for BulletCpuSeconds; off by default, since the timing costs CPU of its own.
  static void TimeBulletSteps(bool on);

  // --- transform -------------------------------------------------------------------------------------

  /// World position of the body's origin (the frame its parts are placed in), in units.
  glm::vec3 GetPosition(BodyId id) const;
  /// World rotation of the body.
  glm::quat GetRotation(BodyId id) const;
  /// Dynamic and static bodies teleport (velocity kept, bodies resting on them woken). A kinematic body is
  /// carried there over the fixed steps of the next Step, with the velocity that implies, pushing dynamic
  /// bodies in its way; until then the getters already read the new transform.
  void SetTransform(BodyId id, glm::vec3 position, glm::quat rotation);
  /// SetTransform with the current rotation.
  void SetPosition(BodyId id, glm::vec3 position);
  /// SetTransform with the current position.
  void SetRotation(BodyId id, glm::quat rotation);

  // --- motion ----------------------------------------------------------------------------------------

  /// Linear velocity of the centre of mass, units/s. Reads zero while the body sleeps.
  glm::vec3 GetVelocity(BodyId id) const;
  /// Sets the linear velocity (frozen axes stay zero) and wakes the body. Ignored for static and kinematic
  /// bodies.
  void SetVelocity(BodyId id, glm::vec3 velocity);
  /// Angular velocity, rad/s about world axes. Reads zero while the body sleeps.
  glm::vec3 GetAngularVelocity(BodyId id) const;
  /// Sets the angular velocity (frozen axes stay zero) and wakes the body. Ignored for static and kinematic
  /// bodies.
  void SetAngularVelocity(BodyId id, glm::vec3 angularVelocity);

  // --- support ---------------------------------------------------------------------------------------

  /// Where a body is held up: its contact points with other solid bodies whose push on it points upward
  /// (at most about 70 degrees from straight up), spanned along world x, the one horizontal axis of the play
  /// plane. A body can rest only with its centre of mass over that span.
  struct Support {
    int nPoints = 0;    ///< supporting contact points; 0 while nothing holds the body up
    float minX = 0.0f;  ///< smallest world x of a supporting point (units)
    float maxX = 0.0f;  ///< largest world x of a supporting point (units)
  };
  /// The body's supporting contacts as of the last fixed step.
  Support GetSupport(BodyId id) const;
  /// World position of the body's centre of mass (units).
  glm::vec3 GetCentreOfMass(BodyId id) const;

  // --- mass and drag ---------------------------------------------------------------------------------

  /// Mass in kg as last set (kept while the body is kinematic); 0 for a static body.
  float GetMass(BodyId id) const;
  /// Sets the mass; the inertia is scaled from the collider with it and the body is woken. A moving body
  /// keeps its momentum: doubling the mass halves its velocity and spin, so a body made heavier in mid-impact
  /// (the first touch) does not hit twice as hard. Mass 0 makes the body static, a positive mass makes a
  /// static body dynamic. Asserts on a negative or NaN mass.
  void SetMass(BodyId id, float mass);
  /// Principal moments of inertia for the current mass, kg*units^2 (zero while static or kinematic).
  glm::vec3 GetInertia(BodyId id) const;
  /// Linear drag, 1/s: every fixed step the velocity is multiplied by 1 / (1 + drag * fixedStep).
  float GetLinearDrag(BodyId id) const;
  /// Sets the linear drag (>= 0) and wakes the body.
  void SetLinearDrag(BodyId id, float drag);
  /// Angular drag, 1/s, the same rule applied to the angular velocity.
  float GetAngularDrag(BodyId id) const;
  /// Sets the angular drag (>= 0) and wakes the body.
  void SetAngularDrag(BodyId id, float drag);

  // --- constraints and kinds -------------------------------------------------------------------------

  /// Frozen axes.
  BodyConstraints GetConstraints(BodyId id) const;
  /// Freezes exactly the given axes, zeroes the velocity along them and wakes the body.
  void SetConstraints(BodyId id, BodyConstraints constraints);
  /// True while the body is moved only by its transform.
  bool IsKinematic(BodyId id) const;
  /// Switches between kinematic and dynamic (or static, for mass 0). Either way the body starts at rest and
  /// awake: the speed a kinematic body was carried with is not handed to physics.
  void SetKinematic(BodyId id, bool kinematic);
  /// True for a trigger volume (fixed at creation).
  bool IsTrigger(BodyId id) const;
  /// The owner's value from the definition.
  std::uint64_t GetUserValue(BodyId id) const;

  // --- queries ---------------------------------------------------------------------------------------

  /// True while the body is simulated; false for a sleeping body and for static bodies.
  bool IsAwake(BodyId id) const;
  /// Wakes the body (and, through contacts, the stack it belongs to).
  void WakeUp(BodyId id);
  /// World bounds of the body's collider.
  Bounds GetBounds(BodyId id) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace isle
