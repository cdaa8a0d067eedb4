/*
 * Keeps scene objects and the physics world in step. Add creates a world body for a RigidBody and
 * records it in a slot, whose number travels in the body's user value so that events can be traced
 * back. Step first pushes poses changed by game code into the world, then simulates, copies the
 * results back to the objects and finally delivers the events. The synced pose on each RigidBody
 * is what tells a move by game code from one made by the simulation.
 */
#include "platform/PhysicsScene.h"

#include "platform/RigidBody.h"
#include "platform/SceneObject.h"

namespace isle {

namespace {
// Poses read back through the hierarchy's matrices differ from what was written by rounding only; anything
// larger is a move made by game code.
constexpr float kMovedDistance = 1e-4f;
// Compared with 1 - |cos(angle / 2)|, so 1e-5 corresponds to a turn of about 0.009 rad, or half a
// degree.
constexpr float kMovedRotation = 1e-5f;

// The absolute value is needed because q and -q are the same rotation.
bool Moved(const glm::vec3& a, const glm::vec3& b, const glm::quat& qa, const glm::quat& qb) {
  return glm::distance(a, b) > kMovedDistance || 1.0f - std::abs(glm::dot(qa, qb)) > kMovedRotation;
}

// Undoes the +1 from Add using the low 32 bits: 1 gives slot 0. Zero wraps to a huge number, which
// the callers' checks keep away from bodies_.
std::uint64_t SlotOf(std::uint64_t userValue) { return (userValue & 0xffffffffu) - 1u; }
}  // namespace

PhysicsScene::PhysicsScene(PhysicsWorld::Settings settings) : world_(settings) {}

void PhysicsScene::Add(RigidBody& rb) {
  std::uint64_t slot;
  // Freed slots are reused first, so bodies_ grows only to the largest number of bodies held at
  // once.
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    bodies_[static_cast<std::size_t>(slot)] = rb.handle<RigidBody>();
  } else {
    slot = bodies_.size();
    bodies_.push_back(rb.handle<RigidBody>());
  }
  SceneObject& object = rb.sceneObject();
  BodyDef def = rb.def;
  def.position = object.position();
  def.rotation = object.rotation();
  // The motion type and constraints come from the component's current fields, not from def, so
  // changes made through the setters survive disabling and enabling.
  def.kinematic = rb.FollowsObject();
  def.constraints = rb._constraints;
  // Offset by one so that 0 can stand for no body.
  def.userValue = slot + 1u;
  rb.body = world_.CreateBody(def);
  rb.physicsScene = this;
  rb.syncedPosition = def.position;
  rb.syncedRotation = def.rotation;
}

void PhysicsScene::Remove(RigidBody& rb) {
  // Makes a second removal harmless, as when OnDestroy follows OnDisable.
  if (rb.body.IsNull()) return;
  // Must be read before DestroyBody, while the body still exists.
  const std::uint64_t slot = SlotOf(world_.GetUserValue(rb.body));
  world_.DestroyBody(rb.body);
  rb.body = {};
  if (slot < bodies_.size()) {
    bodies_[static_cast<std::size_t>(slot)].Reset();
    freeSlots_.push_back(slot);
  }
}

RigidBody* PhysicsScene::Find(std::uint64_t userValue) const {
  if (userValue == 0) return nullptr;
  const std::uint64_t slot = SlotOf(userValue);
  return slot < bodies_.size() ? bodies_[static_cast<std::size_t>(slot)].Get() : nullptr;
}

void PhysicsScene::Step(float gameSeconds) {
  // Runs for every body, including those the simulation moves, so that a teleport by game code
  // takes effect before the step.
  for (auto& handle : bodies_) {
    RigidBody* rb = handle.Get();
    if (rb == nullptr || rb->body.IsNull()) continue;
    SceneObject& object = rb->sceneObject();
    const glm::vec3 position = object.position();
    const glm::quat rotation = object.rotation();
    if (Moved(position, rb->syncedPosition, rotation, rb->syncedRotation)) {
      world_.SetTransform(rb->body, position, rotation);
      rb->syncedPosition = position;
      rb->syncedRotation = rotation;
    }
  }
  // With no game time, as when the time scale is 0, moved objects still reach the world, but
  // nothing is simulated and no events are delivered.
  if (gameSeconds <= 0.0f) return;
  world_.Step(gameSeconds);
  for (auto& handle : bodies_) {
    RigidBody* rb = handle.Get();
    if (rb == nullptr || rb->body.IsNull() || rb->FollowsObject()) continue;
    // Most of a settled stack sleeps; its poses are already the objects' (the step that put a body to sleep
    // still moved it, so that one is read once more).
    const bool awake = world_.IsAwake(rb->body);
    const bool moved = awake || rb->awakeAtLastStep;
    rb->awakeAtLastStep = awake;
    if (!moved) continue;
    SceneObject& object = rb->sceneObject();
    object.SetPosition(world_.GetPosition(rb->body));
    object.SetRotation(world_.GetRotation(rb->body));
    // Read back from the object instead of the world, so that the rounding of the hierarchy is
    // already included and the next Step does not mistake it for a move.
    rb->syncedPosition = object.position();
    rb->syncedRotation = object.rotation();
  }
  // Comes after the loop so that handlers find every object at its new pose.
  for (const PhysicsEvent& event : world_.TakeEvents()) Deliver(event);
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
      if (!component.isActiveAndEnabled()) continue;
      // Any type other than COLLISION_BEGIN is delivered as a trigger entry.
      if (type == PhysicsEventType::COLLISION_BEGIN) {
        component.OnCollisionBegin(CollisionEvent{&other});
      } else {
        component.OnTriggerEnter(other);
      }
    }
  };
  send(*a, *b, event.type);
  // Activity is checked anew for each side, so a handler on the first object that deactivates the
  // second stops this call.
  send(*b, *a, event.type);
}

}  // namespace isle
