/*
 * Copies a mesh into GL buffers once and draws instances of it from there. The constructor records
 * the vertex layout and the index buffer in a vertex array, so Bind alone restores everything
 * DrawInstanced needs. Bind must come before DrawInstanced, which does not bind by itself.
 */
#include "platform/gl/GpuMesh.h"

#include <cstddef>

#include <epoxy/gl.h>

namespace isle {

namespace {
// With a buffer bound, GL reads the pointer argument as a byte offset into that buffer.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }
}  // namespace

GpuMesh::GpuMesh(const MeshData& data)
    : _indexCount(static_cast<int>(data.indices.size())), _vertexCount(static_cast<int>(data.vertices.size())) {
  glGenVertexArrays(1, &_vertexArray);
  glGenBuffers(1, &_vertexBuffer);
  glGenBuffers(1, &_indexBuffer);
  glBindVertexArray(_vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  // The vertex array remembers this binding, so it must be made while the array is bound and stay
  // in place until the array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  constexpr auto STRIDE = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(BASE_LOCATION);
  glVertexAttribPointer(BASE_LOCATION, 3, GL_FLOAT, GL_FALSE, STRIDE, Offset(offsetof(MeshVertex, base)));
  glEnableVertexAttribArray(ROUND_LOCATION);
  glVertexAttribPointer(ROUND_LOCATION, 3, GL_FLOAT, GL_FALSE, STRIDE, Offset(offsetof(MeshVertex, round)));
  glEnableVertexAttribArray(NORMAL_LOCATION);
  glVertexAttribPointer(NORMAL_LOCATION, 3, GL_FLOAT, GL_FALSE, STRIDE, Offset(offsetof(MeshVertex, normal)));
  // Unbound so that later index buffer bindings elsewhere cannot alter this mesh.
  glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  glDeleteVertexArrays(1, &_vertexArray);
  glDeleteBuffers(1, &_vertexBuffer);
  glDeleteBuffers(1, &_indexBuffer);
}

void GpuMesh::Bind() const { glBindVertexArray(_vertexArray); }

void GpuMesh::DrawInstanced(int instances) const {
  if (instances <= 0 || _indexCount == 0) return;
  // The null pointer means offset 0 in the bound index buffer.
  glDrawElementsInstanced(GL_TRIANGLES, _indexCount, GL_UNSIGNED_INT, nullptr, instances);
}

}  // namespace isle
