#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace isle {

class Shader;

/// A single-sampled colour and depth target that the 3D scene is drawn into when it is not drawn straight
/// into the window: at a render scale below 1 (fewer pixels to shade when frames run long), or when edges
/// are smoothed by a filter after the frame rather than by multisampling (a software rasteriser pays for
/// every sample, a filter pass over the finished picture costs a fraction of that). Present() lays it over
/// the whole window, scaled up with bilinear filtering, through the edge filter when asked; the screens are
/// then drawn over it at the window's own resolution, so text and buttons stay sharp.
/// Needs a current GL context for its whole life.
class SceneTarget {
 public:
  SceneTarget() = default;
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;
  ~SceneTarget();

  /// Makes the target `size` pixels unless it is already, and builds the program Present() needs (with the
  /// edge filter or without); false when the driver cannot, with the reason in `error` when it is the
  /// program.
  bool Ensure(glm::ivec2 size, bool edgeFilter, std::string& error);
  /// Binds the target with its viewport; the caller clears what it needs.
  void Bind() const;
  /// Draws the target over framebuffer 0's viewport `window` (from its bottom-left corner), filtered when
  /// Ensure asked for it, and leaves framebuffer 0 bound with depth testing, blending and culling off.
  void Present(glm::ivec2 window);

  glm::ivec2 size() const { return _size; }

 private:
  void Destroy();

  unsigned int _framebuffer = 0;
  unsigned int _color = 0;  ///< texture
  unsigned int _depth = 0;  ///< renderbuffer
  unsigned int _emptyVertexArray = 0;
  std::unique_ptr<Shader> _plain;
  std::unique_ptr<Shader> _filtered;
  bool _plainFailed = false;
  bool _filteredFailed = false;
  bool _edgeFilter = false;
  glm::ivec2 _size{0};
};

}  // namespace isle
