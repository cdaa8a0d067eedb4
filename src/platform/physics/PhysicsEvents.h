#pragma once

#include <cstdint>

namespace isle {

/// Names a body of a PhysicsWorld. Copy it freely; it never dangles: once the body is destroyed the id
/// reads as stale (PhysicsWorld::IsValid is false) even if its slot is reused by a later body.
struct BodyId {
  std::uint32_t index = 0;       ///< slot in the world's body table
  std::uint32_t generation = 0;  ///< bumped each time the slot is freed; starts at 1 so that 0 can mean null

  /// True for a default-constructed id, which names no body at all.
  constexpr bool IsNull() const { return generation == 0; }

  friend constexpr bool operator==(BodyId, BodyId) = default;
};

/// What happened between two bodies during one fixed physics step.
enum class PhysicsEventType : std::uint8_t {
  COLLISION_BEGIN,  ///< two solid bodies touched for the first time since they were last apart
  TRIGGER_ENTER,    ///< a body started overlapping a trigger volume
};

/// One event gathered after a fixed step, to be delivered on the main thread once PhysicsWorld::Step returns.
/// The ids may be stale by the time the event is handled (an earlier handler may have destroyed a body);
/// the user values are copies and stay readable.
struct PhysicsEvent {
  PhysicsEventType type = PhysicsEventType::COLLISION_BEGIN;  ///< kind of event
  BodyId body;                  ///< COLLISION_BEGIN: one body of the pair; TRIGGER_ENTER: the body that entered
  BodyId other;                 ///< COLLISION_BEGIN: the other body; TRIGGER_ENTER: the trigger volume
  std::uint64_t bodyUser = 0;   ///< user value of `body` when the event was gathered
  std::uint64_t otherUser = 0;  ///< user value of `other` when the event was gathered
};

}  // namespace isle
