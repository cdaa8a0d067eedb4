#pragma once

namespace isle {

/// The shapes a mesh part can take. Each one fills the unit cube [-0.5, 0.5]^3 before the object's scale,
/// so a part's size is its local scale and its bounds never depend on the shape.
enum class Primitive {
  BOX,          ///< the unit cube itself
  ROUNDED_BOX,  ///< the unit cube with softened edges and corners, the diorama's default block
  CYLINDER,     ///< along y: diameter 1, height 1, flat caps
  CONE,         ///< along y: base of diameter 1 at y = -0.5, apex at y = 0.5
  SPHERE,       ///< diameter 1; non-uniform scale makes an ellipsoid
  CAPSULE,      ///< along y: diameter 1, height 1 with its round caps; the renderer keeps the caps round
  TORUS,        ///< a ring about y: outer diameter 1, hole diameter 0.5, tube spanning the full height
  WEDGE,        ///< a triangular prism with its ridge along z at the top (y = 0.5, x = 0), for roofs
};

}  // namespace isle
