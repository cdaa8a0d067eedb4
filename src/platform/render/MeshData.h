#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace isle {

/// One vertex of a primitive mesh. A vertex's place in the part's own unit frame is `base + round * k`,
/// where k is a per-part factor the renderer works out from the part's scale: it keeps rounded edges and
/// capsule caps round whatever the scale. Meshes without such features leave `round` at zero.
struct MeshVertex {
  glm::vec3 base{0.0f};
  glm::vec3 round{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  ///< unit length, in the part's unit frame
};

/// Triangles, counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

}  // namespace isle
