#pragma once

#include "platform/render/MeshData.h"

namespace isle {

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
