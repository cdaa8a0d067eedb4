/*
 * Creates an OpenGL 3.3 core context on a hidden SDL window and owns both until destruction.
 * CreateHidden records each resource in the object as soon as it exists, so an early return on
 * failure lets the destructor release just what was acquired. On success the context is left
 * current on the calling thread; Finish and Describe act on whichever context is current.
 */
#include "platform/gl/GlContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace isle {

Result<std::unique_ptr<GlContext>> GlContext::CreateHidden(glm::ivec2 size) {
  std::unique_ptr<GlContext> context(new GlContext());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return Fail(std::string("SDL video: ") + SDL_GetError());
  }
  context->_ownsVideo = true;
  // SDL chooses the window's pixel format from these attributes, so they have to be set before the
  // window is created.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  // Multisampling is done in the renderer's own framebuffer, so the window's stays single-sampled and its
  // pixels can be read back directly.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

  SDL_Window* window = SDL_CreateWindow("islestack offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.x,
                                        size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    // The message is built before the destructor runs, whose SDL calls could replace the error
    // text.
    return Fail(std::string("SDL window: ") + SDL_GetError());
  }
  context->_window = window;
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (gl == nullptr) {
    return Fail(std::string("GL 3.3 core context: ") + SDL_GetError());
  }
  context->_context = gl;
  context->_size = size;
  if (SDL_GL_MakeCurrent(window, gl) != 0) {
    return Fail(std::string("GL make current: ") + SDL_GetError());
  }
  // epoxy reports ten times the major version plus the minor, so 3.3 reads 33. It asks the current
  // context, which is why this follows SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    return Fail("GL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version()));
  }
  // Timing runs measure the renderer, not the display: never wait for a vertical blank.
  SDL_GL_SetSwapInterval(0);
  return context;
}

GlContext::~GlContext() {
  // Releases in reverse order of creation: the context, the window it was made for, then the video
  // subsystem.
  if (_context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
  if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::MakeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), static_cast<SDL_GLContext>(_context));
}

// Blocks until the GPU has completed every command issued so far.
void GlContext::Finish() { glFinish(); }

void GlContext::Present() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window)); }

std::string GlContext::Describe() const {
  const auto text = [](GLenum name) {
    const GLubyte* value = glGetString(name);
    // glGetString returns null on an error, and building a std::string from null is undefined.
    return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
  };
  return "GL " + text(GL_VERSION) + " / " + text(GL_RENDERER);
}

}  // namespace isle
