/*
 * Carries poses between scene objects and the physics world, and turns the world's events into
 * component calls. A step first pushes poses that game code changed, then simulates, then writes
 * back the bodies physics moves, and delivers events last, so handlers find objects at their new
 * places. The synced pose kept on each rigid body tells a move by game code from one physics
 * wrote. A body's user value leads back to its component through a slot in `_bodies`.
 */
#include "platform/scene/PhysicsScene.h"

#include "platform/scene/RigidBody.h"
#include "platform/scene/SceneObject.h"

namespace isle {

namespace {
// Poses read back through the hierarchy's matrices differ from what was written by rounding only; anything
// larger is a move made by game code.
constexpr float MOVED_DISTANCE = 1e-4f;
// Compared with 1 - cos(half the angle), so the limit is a turn of about half a degree.
constexpr float MOVED_ROTATION = 1e-5f;

bool Moved(const glm::vec3& a, const glm::vec3& b, const glm::quat& qa, const glm::quat& qb) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  return glm::distance(a, b) > MOVED_DISTANCE || 1.0f - std::abs(glm::dot(qa, qb)) > MOVED_ROTATION;
}

std::uint64_t SlotOf(std::uint64_t userValue) { return (userValue & 0xffffffffu) - 1u; }
}  // namespace

PhysicsScene::PhysicsScene(PhysicsWorld::Settings settings) : _world(settings) {}

void PhysicsScene::Add(RigidBody& rb) {
  std::uint64_t slot;
  if (!_freeSlots.empty()) {
    slot = _freeSlots.back();
    _freeSlots.pop_back();
    _bodies[static_cast<std::size_t>(slot)] = rb.handle<RigidBody>();
  } else {
    slot = _bodies.size();
    _bodies.push_back(rb.handle<RigidBody>());
  }
  SceneObject& object = rb.sceneObject();
  BodyDef def = rb.def;
  def.position = object.position();
  def.rotation = object.rotation();
  def.kinematic = rb.FollowsObject();
  def.constraints = rb._constraints;
  // Stored plus one, so slot 0 becomes 1 and the value 0 is left to mean no body in Find.
  def.userValue = slot + 1u;
  rb._body = _world.CreateBody(def);
  rb._physicsScene = this;
  rb._syncedPosition = def.position;
  rb._syncedRotation = def.rotation;
}

void PhysicsScene::Remove(RigidBody& rb) {
  // A body disabled and then destroyed comes here twice; the null id stops the second call from
  // freeing the slot again.
  if (rb._body.IsNull()) return;
  // The slot must be read before DestroyBody, while the id still names a body.
  const std::uint64_t slot = SlotOf(_world.GetUserValue(rb._body));
  _world.DestroyBody(rb._body);
  rb._body = {};
  if (slot < _bodies.size()) {
    _bodies[static_cast<std::size_t>(slot)].Reset();
    _freeSlots.push_back(slot);
  }
}

RigidBody* PhysicsScene::Find(std::uint64_t userValue) const {
  if (userValue == 0) return nullptr;
  const std::uint64_t slot = SlotOf(userValue);
  return slot < _bodies.size() ? _bodies[static_cast<std::size_t>(slot)].Get() : nullptr;
}

void PhysicsScene::Step(float gameSeconds) {
  for (auto& handle : _bodies) {
    RigidBody* rb = handle.Get();
    if (rb == nullptr || rb->_body.IsNull()) continue;
    SceneObject& object = rb->sceneObject();
    const glm::vec3 position = object.position();
    const glm::quat rotation = object.rotation();
    if (Moved(position, rb->_syncedPosition, rotation, rb->_syncedRotation)) {
      _world.SetTransform(rb->_body, position, rotation);
      rb->_syncedPosition = position;
      rb->_syncedRotation = rotation;
    }
  }
  // With no game time to simulate, moves made by code have still reached the world, but no poses
  // are read back and no events delivered.
  if (gameSeconds <= 0.0f) return;
  _world.Step(gameSeconds);
  for (auto& handle : _bodies) {
    RigidBody* rb = handle.Get();
    if (rb == nullptr || rb->_body.IsNull() || rb->FollowsObject()) continue;
    // Most of a settled stack sleeps; its poses are already the objects' (the step that put a body to sleep
    // still moved it, so that one is read once more).
    const bool awake = _world.IsAwake(rb->_body);
    const bool moved = awake || rb->_awakeAtLastStep;
    rb->_awakeAtLastStep = awake;
    if (!moved) continue;
    SceneObject& object = rb->sceneObject();
    object.SetPosition(_world.GetPosition(rb->_body));
    object.SetRotation(_world.GetRotation(rb->_body));
    // Read back through the object, not copied from the world, so the hierarchy's rounding is not
    // taken for a move on the next step.
    rb->_syncedPosition = object.position();
    rb->_syncedRotation = object.rotation();
  }
  for (const PhysicsEvent& event : _world.TakeEvents()) Deliver(event);
}

void PhysicsScene::Deliver(const PhysicsEvent& event) {
  RigidBody* first = Find(event.bodyUser);
  RigidBody* second = Find(event.otherUser);
  if (first == nullptr || second == nullptr) return;
  SceneObject* a = &first->sceneObject();
  SceneObject* b = &second->sceneObject();
  auto send = [](SceneObject& to, SceneObject& other, PhysicsEventType type) {
    if (to.isDestroying() || !to.activeInHierarchy()) return;
    // A handler may add components; index so that the loop survives it.
    const auto& components = to.components();
    for (std::size_t i = 0; i < components.size(); ++i) {
      Component& component = *components[i];
      // Asked again for each component, because an earlier handler may have disabled this one or
      // begun destroying the object.
      if (!component.isActiveAndEnabled()) continue;
      if (type == PhysicsEventType::COLLISION_BEGIN) {
        component.OnCollisionBegin(CollisionEvent{&other});
      } else {
        component.OnTriggerEnter(other);
      }
    }
  };
  send(*a, *b, event.type);
  send(*b, *a, event.type);
}

}  // namespace isle
