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

/// A mesh uploaded to GL: a vertex array with the MeshVertex layout at attribute locations 0 (base),
/// 1 (round) and 2 (normal), and an index buffer. Needs a current context for its whole life.
class GpuMesh {
 public:
  static constexpr unsigned int BASE_LOCATION = 0;
  static constexpr unsigned int ROUND_LOCATION = 1;
  static constexpr unsigned int NORMAL_LOCATION = 2;

  explicit GpuMesh(const MeshData& data);
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  ~GpuMesh();

  /// Binds the vertex array; per-instance attributes set up after this belong to it.
  void Bind() const;
  /// Draws `instances` copies of the bound mesh.
  void DrawInstanced(int instances) const;
  int indexCount() const { return _indexCount; }
  int vertexCount() const { return _vertexCount; }

 private:
  unsigned int _vertexArray = 0;
  unsigned int _vertexBuffer = 0;
  unsigned int _indexBuffer = 0;
  int _indexCount = 0;
  int _vertexCount = 0;
};

}  // namespace isle
