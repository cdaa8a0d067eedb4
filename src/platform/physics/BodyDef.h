#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace isle {

/// Primitive a collider part is made of. Every round shape has its axis along the part's local y and its
/// offset at mid-height.
enum class ColliderShape : std::uint8_t {
  BOX,       ///< uses halfExtents
  SPHERE,    ///< uses radius
  CYLINDER,  ///< uses radius and height
  CAPSULE,   ///< uses radius and height (height includes both caps, so height >= 2 * radius)
  CONE,      ///< uses radius (of the base) and height; the tip points to +y
};

/// One primitive of a body's compound collider, placed in the body's local frame.
struct ColliderPart {
  ColliderShape shape = ColliderShape::BOX;    ///< primitive
  glm::vec3 halfExtents{0.5f};                 ///< BOX: half size along local x, y, z (units)
  float radius = 0.5f;                         ///< SPHERE, CYLINDER, CAPSULE, CONE: radius (units)
  float height = 1.0f;                         ///< CYLINDER, CAPSULE, CONE: full length along local y (units)
  glm::vec3 offset{0.0f};                      ///< centre of the part in the body's local frame (units)
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< orientation of the part in the body's local frame
};

/// Per-axis freeze flags, in world axes. Frozen position axes keep their coordinate, frozen rotation axes
/// keep the body from turning about them; the body still moves freely along the other axes.
enum class BodyConstraints : std::uint32_t {
  NONE = 0,
  FREEZE_POSITION_X = 1u << 0,
  FREEZE_POSITION_Y = 1u << 1,
  FREEZE_POSITION_Z = 1u << 2,
  FREEZE_ROTATION_X = 1u << 3,
  FREEZE_ROTATION_Y = 1u << 4,
  FREEZE_ROTATION_Z = 1u << 5,
  FREEZE_POSITION = FREEZE_POSITION_X | FREEZE_POSITION_Y | FREEZE_POSITION_Z,
  FREEZE_ROTATION = FREEZE_ROTATION_X | FREEZE_ROTATION_Y | FREEZE_ROTATION_Z,
  FREEZE_ALL = FREEZE_POSITION | FREEZE_ROTATION,
};

constexpr BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr BodyConstraints operator&(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr BodyConstraints operator~(BodyConstraints a) {
  return static_cast<BodyConstraints>(~static_cast<std::uint32_t>(a) &
                                      static_cast<std::uint32_t>(BodyConstraints::FREEZE_ALL));
}
/// True if every flag of `flags` is set in `set`.
constexpr bool HasAll(BodyConstraints set, BodyConstraints flags) { return (set & flags) == flags; }

/// Everything needed to create a body. Plain data: fill it, pass it to PhysicsWorld::CreateBody, reuse it.
/// The defaults are the values tuned for stackable objects (see docs/physics-tuning.md).
struct BodyDef {
  /// Collider; at least one part. The mass is spread over the parts by volume.
  std::vector<ColliderPart> parts;
  glm::vec3 position{0.0f};                    ///< world position of the body's origin (units)
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< world rotation of the body
  float mass = 1.0f;                           ///< kg; 0 makes a static body (it moves only when teleported)
  /// Coulomb coefficient; a pair uses sqrt(a * b). The towers were tuned at 0.8 (0.6 and 1.0 stand as well).
  float friction = 0.8f;
  float restitution = 0.0f;   ///< bounce, 0..1; a pair uses the larger. 0 so that drops land dead
  float linearDrag = 0.0f;    ///< 1/s; the velocity is multiplied by 1 / (1 + drag * dt) every fixed step
  float angularDrag = 0.05f;  ///< 1/s; the same rule applied to the angular velocity
  bool kinematic = false;     ///< moved only by setting its transform; pushes dynamic bodies
  /// A volume other bodies pass through; dynamic bodies entering it report TRIGGER_ENTER.
  bool trigger = false;
  BodyConstraints constraints = BodyConstraints::NONE;  ///< frozen axes at creation
  std::uint64_t userValue = 0;  ///< the owner's tag, handed back in events (e.g. to find its component)
};

}  // namespace isle
