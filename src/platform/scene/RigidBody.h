#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/BodyDef.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Component.h"

namespace isle {

class PhysicsScene;

/// What a body touched, handed to OnCollisionBegin of every component on both objects.
struct CollisionEvent {
  SceneObject* other = nullptr;  ///< the object of the other body; valid during the call only
};

/// A scene object's rigid body. Its collider, mass and settings come from `def`, which the object's builder
/// fills before the object goes live; the body exists while the object is live (created when the component
/// is enabled on an active object, removed when it is disabled or destroyed).
/// A dynamic body moves its object; a kinematic body, or one whose axes are all frozen, follows its object
/// (so a frozen stack parented to the base slides with it). Moving a dynamic body's object from code
/// teleports the body.
class RigidBody : public Component {
 public:
  /// Collider parts (in the object's own frame), mass, friction, drag, constraints, kinematic and trigger
  /// flags. Read when the body is made; use the setters below afterwards.
  BodyDef def;

  bool isKinematic() const { return _kinematic; }
  void SetKinematic(bool value);
  BodyConstraints constraints() const { return _constraints; }
  void SetConstraints(BodyConstraints value);
  /// Units per second; zero for a kinematic or fully frozen body.
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& value);
  /// Radians per second about each world axis; zero for a kinematic or fully frozen body.
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& value);
  /// What holds the body up, as of the last fixed step; nothing for a body that is not live.
  PhysicsWorld::Support support() const;
  /// World position of the centre of mass; the object's position while the body is not live.
  glm::vec3 centreOfMass() const;
  /// Mass; changing it recomputes the inertia and wakes the body.
  float mass() const;
  void SetMass(float value);
  /// Linear drag in 1/s: the velocity is multiplied by 1 / (1 + drag × dt) every fixed step.
  float drag() const;
  void SetDrag(float value);
  bool isTrigger() const { return def.trigger; }
  /// The body in the physics world; null while the object is not live.
  BodyId id() const { return _body; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsScene;
  /// The body is moved by its object rather than by physics.
  bool FollowsObject() const;
  void ApplyMotionType();

  PhysicsScene* _physicsScene = nullptr;
  BodyId _body;
  bool _kinematic = false;
  BodyConstraints _constraints = BodyConstraints::NONE;
  bool _settingsTaken = false;
  /// The world pose last written by physics or pushed to physics, to notice moves made by game code.
  glm::vec3 _syncedPosition{0.0f};
  glm::quat _syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
  /// Simulated in the last step: a body asleep then and now has not moved, so its pose is not read back.
  bool _awakeAtLastStep = true;
};

}  // namespace isle
