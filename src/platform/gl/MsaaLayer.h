#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/foundation/Result.h"

namespace isle {

class Shader;

/// A multisampled layer over the window for what has edges worth smoothing (the parts): drawn into over a
/// rectangle of the screen, resolved and laid over what framebuffer 0 already holds (the water and the sky,
/// drawn single-sampled: smooth surfaces gain nothing from the samples, and they cover most of the screen).
/// The layer keeps a premultiplied alpha, clear where nothing was drawn; its depth may go into the window's
/// with it, so that soft effects can be drawn after it single-sampled. Made at the viewport's size and the
/// quality level's samples. Needs a current GL context for its whole life.
class MsaaLayer {
 public:
  MsaaLayer() = default;
  MsaaLayer(const MsaaLayer&) = delete;
  MsaaLayer& operator=(const MsaaLayer&) = delete;
  ~MsaaLayer();

  /// Makes the layer `size` pixels with `samples` samples unless it is already: whether the layer can be
  /// used, false when the driver cannot make it; a failure with the reason when the layer's shader does not
  /// build.
  Result<bool> Ensure(glm::ivec2 size, int samples);
  /// Binds the layer and clears it within the rectangle from `from` to `to` (pixels from the bottom-left),
  /// scissored to it.
  void Begin(glm::ivec2 from, glm::ivec2 to);
  /// Resolves the rectangle and lays it over framebuffer 0, its depth with it when `withDepth` (else the
  /// window's depth is left as it was); framebuffer 0 stays bound, with blending on, depth testing as
  /// `withDepth` and culling off. One draw call.
  void Composite(bool withDepth);

 private:
  void Destroy();

  unsigned int _multisampled = 0;  ///< framebuffer
  unsigned int _color = 0;         ///< renderbuffers
  unsigned int _depth = 0;
  unsigned int _resolved = 0;  ///< framebuffer of `_texture`
  unsigned int _texture = 0;
  unsigned int _depthTexture = 0;
  unsigned int _emptyVertexArray = 0;
  std::unique_ptr<Shader> _composite;
  std::unique_ptr<Shader> _compositeWithDepth;  ///< for a window that takes no depth blit from the layer
  bool _compositeWithDepthTried = false;
  bool _compositeFailed = false;  ///< tried once; the parts are then drawn straight into the window
#ifdef __EMSCRIPTEN__
  // WebGL's page canvas never matches a layer's depth format (and the browser reports every refused blit
  // on its console): the composite writes the depth there.
  bool _directDepth = false;
#else
  bool _directDepth = true;  ///< the window takes the layer's depth by a blit
#endif
  glm::ivec2 _size{0};
  int _samples = 0;
  glm::ivec2 _from{0};
  glm::ivec2 _to{0};
};

}  // namespace isle
