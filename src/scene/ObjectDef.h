#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "content/Constants.h"
#include "platform/foundation/Color.h"
#include "platform/render/Bounds.h"
#include "platform/render/Primitive.h"

namespace isle {

/// One primitive of an object or decoration: drawn as a mesh and, unless `collider` is false, also one part of
/// the body's compound collider. Every primitive fills the unit cube [-0.5, 0.5]^3 before `size` scales it, so
/// `size` is the part's extent along its own axes. Parts are placed in their owner's local frame.
///
/// Collider shapes follow the primitive: BOX and ROUNDED_BOX collide as boxes, SPHERE as a sphere, CYLINDER,
/// CAPSULE and CONE as themselves along the part's local y. Physics has no ellipsoid and no oval cylinder, so a
/// colliding SPHERE is uniform and a colliding CYLINDER, CAPSULE or CONE is round (size.x == size.z); a
/// colliding CAPSULE is at least as tall as it is wide. TORUS and WEDGE have no collider shape: such parts are
/// drawn only, and colliding parts hidden inside them carry the contact (the slopes of a roof).
struct PartDef {
  std::string name;                      ///< unique within its owner; the scene object's name
  Primitive primitive = Primitive::BOX;  ///< shape before scaling
  glm::vec3 size{1.0f};                  ///< extent along the part's local x, y, z (scene units)
  glm::vec3 offset{0.0f};                ///< centre of the part in the owner's local frame (scene units)
  glm::vec3 rotationDegrees{0.0f};       ///< Euler angles (degrees), applied about z first, then x, then y
  Color color = Color::White();          ///< flat main colour of the part's material
  bool collider = true;                  ///< also a collider part; must be false for TORUS and WEDGE

  /// The part's orientation in its owner's frame, from `rotationDegrees` in the order above.
  glm::quat Rotation() const {
    const glm::vec3 r = glm::radians(rotationDegrees);
    return glm::angleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f)) * glm::angleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f)) *
           glm::angleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f));
  }
  /// The part's mesh transform in its owner's frame: scale by `size`, turn, then move to `offset`.
  glm::mat4 LocalMatrix() const {
    return glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(Rotation()) * glm::scale(glm::mat4(1.0f), size);
  }
  /// The box around the part in its owner's frame: exact for boxes, a snug cover for the round shapes.
  Bounds LocalBounds() const { return Bounds::UnitCube().Transform(LocalMatrix()); }
};

/// What a part may leave at its default: no turn, and a collider part of its owner's body.
struct PartOptions {
  glm::vec3 rotationDegrees{0.0f};  ///< as PartDef::rotationDegrees
  bool collider = true;             ///< as PartDef::collider
};

/// A drawn part that does not collide: a detail on a shape whose colliders are elsewhere.
inline const PartOptions DRAWN_ONLY{.collider = false};

/// The one way content writes a part: the five things every part has, then the options it changes, by name
/// (`{.rotationDegrees = {90.0f, 0.0f, 0.0f}}`, `DRAWN_ONLY`).
inline PartDef Part(std::string name, Primitive primitive, glm::vec3 size, glm::vec3 offset, Color color,
                    const PartOptions& options = {}) {
  return PartDef{.name = std::move(name),
                 .primitive = primitive,
                 .size = size,
                 .offset = offset,
                 .rotationDegrees = options.rotationDegrees,
                 .color = color,
                 .collider = options.collider};
}

/// The box around every part of `parts` in their owner's frame; empty for no parts.
inline Bounds BoundsOf(const std::vector<PartDef>& parts) {
  Bounds bounds;
  for (const PartDef& part : parts) bounds.Encapsulate(part.LocalBounds());
  return bounds;
}

/// A stackable object kind: the look, the collider and the body values of its template. The parts are laid out
/// so that the centre of their joint bounding box (the boxes of every part and lid part) is the local origin:
/// the body's origin is then the middle of what the player sees, half the height above the bottom. The stack
/// measures a template's height with the level y = 0 always included, so a template must stand with its origin
/// at (or near) world y = 0 to measure its true height.
struct ObjectDef {
  std::string name;                                           ///< unique; the template's scene object name
  Constants::ObjectType type = Constants::ObjectType::CRATE;  ///< the kind, the template's objectType
  float mass = 1.0f;                   ///< body mass (kg-like, relative: a crate is 1), before a landing doubles it
  std::optional<float> friction;       ///< overrides the body's default friction when set (Coulomb coefficient)
  std::optional<float> restitution;    ///< overrides the body's default bounce when set (0..1)
  std::optional<float> angularDrag;    ///< overrides the body's default turning drag when set (1/s)
  std::vector<PartDef> parts;          ///< body parts, in drawing order
  std::vector<glm::vec3> trailPoints;  ///< local points where the falling trails start (scene units)
  float blobShadowSize = 1.0f;         ///< diameter of the projected blob shadow (scene units)
  /// Gift only: the lid, which the template's "Open" state lifts off the body, so the scene builds these parts
  /// under a child object of their own. They count for the object's size and collide like the body's parts;
  /// the lid only opens on a gift frozen before the camera, so its colliders never have to follow it.
  std::vector<PartDef> lidParts;
};

/// An island upgrade: a non-colliding decoration shown once the player has bought it. Its parts stand on the
/// local plane y = 0, which is placed at `position` on the island and turned by `yawDegrees`.
struct DecorationDef {
  std::string name;            ///< unique; the decoration's scene object name
  std::vector<PartDef> parts;  ///< drawn only (collider false); lowest point at local y = 0 (scene units)
  glm::vec3 position{0.0f};    ///< island-local point it stands on: on the grass top, or on the water for a boat
  float yawDegrees = 0.0f;     ///< turn about the island's up axis (degrees; positive turns +x toward -z)
  bool overWater = false;      ///< reaches past the rim over the water (the dock, the boat)
};

}  // namespace isle
