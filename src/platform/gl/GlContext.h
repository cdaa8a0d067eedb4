#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/foundation/Result.h"

namespace isle {

/// A GL 3.3 core context on a hidden window of its own, for drawing without a screen: tests, benchmarks and
/// screenshots from headless runs. With SDL_VIDEODRIVER=offscreen no display server is needed at all.
/// The window's default framebuffer is the drawing target; it has the size asked for and never resizes.
class GlContext {
 public:
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  ~GlContext();

  /// A hidden window of `size` pixels with its context made current; a failure saying why when SDL's video
  /// or the context cannot be had.
  static Result<std::unique_ptr<GlContext>> CreateHidden(glm::ivec2 size);

  /// Makes this context the current one of the calling thread.
  void MakeCurrent();
  /// Waits until the GPU has finished everything issued so far (for timing frames).
  void Finish();
  /// Shows the back buffer; tests and benchmarks read pixels before this, never after.
  void Present();
  /// "GL <version> / <renderer>", for logs and reports.
  std::string Describe() const;
  glm::ivec2 size() const { return _size; }

 private:
  GlContext() = default;

  void* _window = nullptr;   ///< SDL_Window
  void* _context = nullptr;  ///< SDL_GLContext
  glm::ivec2 _size{0};
  bool _ownsVideo = false;  ///< this context initialised SDL's video subsystem and shuts it down again
};

}  // namespace isle
