#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/foundation/Result.h"

namespace isle {

class Shader;

/// A single-sampled colour and depth target that the 3D scene is drawn into when it is not drawn straight
/// into the window: at a render scale below 1 (fewer pixels to shade when frames run long), or when edges
/// are smoothed by a filter after the frame rather than by multisampling (a software rasteriser pays for
/// every sample, a filter pass over the finished picture costs a fraction of that). Present() lays it over
/// the whole window: texel for pixel, then the edge filter over the rectangle that holds edges worth it;
/// or scaled up with bilinear filtering, which softens the edges by itself. The screens are then drawn over
/// it at the window's own resolution, so text and buttons stay sharp.
/// Needs a current GL context for its whole life.
class SceneTarget {
 public:
  SceneTarget() = default;
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;
  ~SceneTarget();

  /// Makes the target `size` pixels unless it is already, and builds the programs Present() needs for a
  /// window of `window` pixels (the filter's only when `edgeFilter`): whether the target can be used, false
  /// when the driver cannot make it; a failure with the reason when a program it needs did not build (the
  /// filter's failing leaves the target usable without it from the next call on).
  /// A `window` of 0 makes a target that is only drawn into, never presented.
  Result<bool> Ensure(glm::ivec2 size, glm::ivec2 window, bool edgeFilter);
  /// Builds one program that Present() will need (the copy, the filter when `edgeFilter`, then the one for
  /// a render scale below 1): true when it built one, false when there is none left; a failure with the
  /// reason when the one it tried does not build (it is not tried again).
  Result<bool> PrepareNext(bool edgeFilter);
  /// Binds the target with its viewport; the caller clears what it needs.
  void Bind() const;
  /// Draws the target over framebuffer 0's viewport `window` (from its bottom-left corner); at the window's
  /// size, with the edge filter over the pixels from `from` to `to` when Ensure built it (nothing when
  /// from >= to). Leaves framebuffer 0 bound with depth testing, blending, scissoring and culling off.
  /// `veil` (straight alpha; none when its alpha is 0) is blended over the whole picture on the way.
  /// Returns the draw calls made.
  int Present(glm::ivec2 window, glm::ivec2 from, glm::ivec2 to, glm::vec4 veil = glm::vec4(0.0f));

  glm::ivec2 size() const { return _size; }

 private:
  void Destroy();

  unsigned int _framebuffer = 0;
  unsigned int _color = 0;  ///< texture
  unsigned int _depth = 0;  ///< renderbuffer
  unsigned int _emptyVertexArray = 0;
  struct Program {
    std::unique_ptr<Shader> shader;
    bool failed = false;
  };
  /// Built on first use and tried once: a failure the one time it does not build, false from then on.
  static Result<bool> Build(Program& program, const char* name, const char* defines);

  Program _scaled;  ///< bilinear, for a target smaller than the window
  Program _copy;    ///< texel for pixel
  Program _filter;  ///< the edge filter, over what the copy drew
  bool _edgeFilter = false;
  glm::ivec2 _size{0};
};

}  // namespace isle
