#pragma once

#include <cstdint>
#include <vector>

#include "platform/foundation/Handle.h"
#include "platform/physics/PhysicsWorld.h"

namespace isle {

class RigidBody;

/// Binds the physics world to scene objects: keeps the rigid-body components, moves bodies that follow
/// their objects, steps the world on game time, writes the simulated poses back and delivers the gathered
/// events to the objects' components on the main thread.
class PhysicsScene {
 public:
  explicit PhysicsScene(PhysicsWorld::Settings settings = {});

  /// One frame of physics: `gameSeconds` of simulation in fixed steps, then the events.
  void Step(float gameSeconds);
  PhysicsWorld& world() { return _world; }
  const PhysicsWorld& world() const { return _world; }
  std::size_t bodyCount() const { return _world.GetBodyCount(); }

 private:
  friend class RigidBody;
  void Add(RigidBody& body);
  void Remove(RigidBody& body);
  RigidBody* Find(std::uint64_t userValue) const;
  void Deliver(const PhysicsEvent& event);

  PhysicsWorld _world;
  /// Slot per body, found again from the user value of its events; empty slots are reused.
  std::vector<Handle<RigidBody>> _bodies;
  std::vector<std::uint64_t> _freeSlots;
};

}  // namespace isle
