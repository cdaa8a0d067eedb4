#pragma once

#include <glm/vec3.hpp>

#include "platform/render/MeshData.h"
#include "platform/render/Primitive.h"

namespace isle {

/// The low-poly meshes of the primitives, each filling the unit cube [-0.5, 0.5]^3 as Primitive describes.
/// Curved sides have few segments and normals leaning toward their facets, so they read as chunky toy
/// shapes under soft light without looking jagged.
class PrimitiveMeshes {
 public:
  /// HIGH for parts seen up close; LOW, with fewer segments round the curved shapes and plain edges on the
  /// rounded box, for parts a few pixels across. Boxes and wedges are the same at both.
  enum class Detail { HIGH, LOW };

  /// The mesh of one primitive, built on each call (the renderer uploads each one once).
  static MeshData Build(Primitive primitive, Detail detail = Detail::HIGH);

  /// The top face of the unit cube (y = 0.5) alone, as a grid that is fine in the middle and coarse toward
  /// the edges: the water is drawn with it, so its waves can be worked out per vertex where they are seen.
  static MeshData SurfaceGrid();

  /// The factor k of MeshVertex for a part of `scale` (its world scale along its own axes): the rounded
  /// box keeps bevels of the same world size on every edge, the capsule keeps its caps half a width tall.
  /// Zero for the other shapes.
  static glm::vec3 RoundingFactor(Primitive primitive, const glm::vec3& scale);
  /// True for the shapes whose rounded surfaces keep their world shape under scaling (rounded box and
  /// capsule): their normals turn with the part but must not be stretched by its scale.
  static bool HasScaleFreeNormals(Primitive primitive);
  /// The vertex's place in the unit frame for a rounding factor `k`.
  static glm::vec3 Position(const MeshVertex& vertex, const glm::vec3& k) { return vertex.base + vertex.round * k; }

  /// World size of a rounded box's bevel, before it is limited for thin parts.
  static constexpr float BEVEL = 0.07f;
};

}  // namespace isle
