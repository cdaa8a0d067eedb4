/*
 * Fronts a body in the physics world that exists only while the component is enabled. OnEnable has
 * PhysicsScene create it, and OnDisable and OnDestroy have it removed. Between those times the
 * setters write through to the world and the getters read from it; without a body the getters fall
 * back to def, the object's position or zero.
 */
#include "platform/RigidBody.h"

#include "platform/PhysicsScene.h"
#include "platform/Runtime.h"

namespace isle {

// A fully frozen body is treated like a kinematic one: its pose is taken from the object and never
// written back.
bool RigidBody::FollowsObject() const { return kinematic || _constraints == BodyConstraints::FREEZE_ALL; }

void RigidBody::OnEnable() {
  // Taken from def once only, so enabling again keeps what the setters chose since.
  if (!settingsTaken) {
    kinematic = def.kinematic;
    _constraints = def.constraints;
    settingsTaken = true;
  }
  runtime().physics().Add(*this);
}

void RigidBody::OnDisable() {
  if (physicsScene != nullptr) physicsScene->Remove(*this);
}

void RigidBody::OnDestroy() {
  if (physicsScene != nullptr) physicsScene->Remove(*this);
}

void RigidBody::ApplyMotionType() {
  // Nothing is lost without a body: Add reads both fields when it creates the next one.
  if (body.IsNull()) return;
  physicsScene->world().SetConstraints(body, _constraints);
  physicsScene->world().SetKinematic(body, FollowsObject());
}

void RigidBody::SetKinematic(bool value) {
  // Set before the equality check, because a call made before the first enable must win over def
  // even if it names the value already held.
  settingsTaken = true;
  if (kinematic == value) return;
  kinematic = value;
  ApplyMotionType();
}

void RigidBody::SetConstraints(BodyConstraints value) {
  settingsTaken = true;
  if (_constraints == value) return;
  _constraints = value;
  ApplyMotionType();
}

glm::vec3 RigidBody::velocity() const {
  if (body.IsNull() || FollowsObject()) return glm::vec3(0.0f);
  return physicsScene->world().GetVelocity(body);
}

void RigidBody::SetVelocity(const glm::vec3& value) {
  // Without a body the value is dropped, whereas SetMass and SetDrag keep theirs in def.
  if (!body.IsNull()) physicsScene->world().SetVelocity(body, value);
}

PhysicsWorld::Support RigidBody::support() const {
  if (body.IsNull()) return {};
  return physicsScene->world().GetSupport(body);
}

glm::vec3 RigidBody::centreOfMass() const {
  if (body.IsNull()) return sceneObject().position();
  return physicsScene->world().GetCentreOfMass(body);
}

glm::vec3 RigidBody::angularVelocity() const {
  if (body.IsNull() || FollowsObject()) return glm::vec3(0.0f);
  return physicsScene->world().GetAngularVelocity(body);
}

void RigidBody::SetAngularVelocity(const glm::vec3& value) {
  if (!body.IsNull()) physicsScene->world().SetAngularVelocity(body, value);
}

float RigidBody::mass() const { return body.IsNull() ? def.mass : physicsScene->world().GetMass(body); }

void RigidBody::SetMass(float value) {
  // Stored even while a body exists, because disabling destroys that body and the next one is
  // built from def.
  def.mass = value;
  if (!body.IsNull()) physicsScene->world().SetMass(body, value);
}

float RigidBody::drag() const { return body.IsNull() ? def.linearDrag : physicsScene->world().GetLinearDrag(body); }

void RigidBody::SetDrag(float value) {
  def.linearDrag = value;
  if (!body.IsNull()) physicsScene->world().SetLinearDrag(body, value);
}

}  // namespace isle
