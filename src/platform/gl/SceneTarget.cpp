/*
 * Keeps an off-screen framebuffer with the programs that copy it to the window. Ensure must
 * succeed before a frame uses the target: it builds what that frame's sizes call for and makes the
 * GL objects again only when the size changes. Bind then directs drawing into it, and Present
 * picks the copy or the scaled program by comparing sizes. PrepareNext fills the same program
 * slots ahead of time, one a call, so Ensure finds them built.
 */
#include "platform/gl/SceneTarget.h"

#include <string>
#include <utility>

#include <epoxy/gl.h>

#include "platform/gl/Shader.h"

namespace isle {

SceneTarget::~SceneTarget() {
  Destroy();
  // Kept out of Destroy, because the vertex array does not depend on the size and outlives every
  // resize.
  glDeleteVertexArrays(1, &_emptyVertexArray);
}

void SceneTarget::Destroy() {
  // GL ignores the name 0 in these calls, so this may run on a target that was never made or is
  // half made.
  glDeleteFramebuffers(1, &_framebuffer);
  glDeleteTextures(1, &_color);
  glDeleteRenderbuffers(1, &_depth);
  _framebuffer = _color = _depth = 0;
  _size = glm::ivec2(0);
}

Result<bool> SceneTarget::Build(Program& program, const char* name, const char* defines) {
  if (!program.shader && !program.failed) {
    auto built = Shader::FromFiles(name, "composite.vert.glsl", "present.frag.glsl", defines);
    if (!built) {
      // Set before returning, so later calls answer false at once instead of compiling the same
      // broken source again.
      program.failed = true;
      return Fail(built.error());
    }
    program.shader = std::move(*built);
  }
  return program.shader != nullptr;
}

Result<bool> SceneTarget::PrepareNext(bool edgeFilter) {
  if (!_copy.shader && !_copy.failed) {
    if (auto built = Build(_copy, "present", "#define COPY\n"); !built) return built;
    return true;
  }
  if (edgeFilter && !_filter.shader && !_filter.failed) {
    if (auto built = Build(_filter, "edge filter", "#define EDGE_FILTER\n"); !built) return built;
    return true;
  }
  // For the first frame drawn below the full resolution.
  if (!_scaled.shader && !_scaled.failed) {
    if (auto built = Build(_scaled, "present (scaled)", ""); !built) return built;
    return true;
  }
  return false;
}

Result<bool> SceneTarget::Ensure(glm::ivec2 size, glm::ivec2 window, bool edgeFilter) {
  if (window == glm::ivec2(0)) {
    // Drawn into, never presented.
  } else if (size == window) {
    if (auto copy = Build(_copy, "present", "#define COPY\n"); !copy || !*copy) return copy;
    // Cleared before the filter is tried: if its build fails and returns early, Present does not
    // reach for a null program.
    _edgeFilter = false;
    if (edgeFilter) {
      auto filter = Build(_filter, "edge filter", "#define EDGE_FILTER\n");
      if (!filter) return filter;
      _edgeFilter = *filter;
    }
  } else {
    if (auto scaled = Build(_scaled, "present (scaled)", ""); !scaled || !*scaled) return scaled;
    _edgeFilter = false;
  }
  if (_emptyVertexArray == 0) glGenVertexArrays(1, &_emptyVertexArray);
  // Tested after the programs, since the window may have changed while the target's size did not.
  if (size == _size && _framebuffer != 0) return true;
  Destroy();
  if (size.x <= 0 || size.y <= 0) return false;
  glGenTextures(1, &_color);
  glBindTexture(GL_TEXTURE_2D, _color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, _depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    // Leaves _size at zero and _framebuffer at 0, so the next Ensure tries again and Present draws
    // nothing.
    Destroy();
    return false;
  }
  _size = size;
  return true;
}

void SceneTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glViewport(0, 0, _size.x, _size.y);
}

int SceneTarget::Present(glm::ivec2 window, glm::ivec2 from, glm::ivec2 to, glm::vec4 veil) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window.x, window.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  const bool sameSize = _size == window;
  Shader* shader = sameSize ? _copy.shader.get() : _scaled.shader.get();
  // The window is already bound and the state reset by now, so a caller gets the same state even
  // when nothing is drawn.
  if (shader == nullptr || _framebuffer == 0) return 0;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _color);
  // A core profile refuses to draw without a vertex array bound, even though the triangle reads no
  // attributes.
  glBindVertexArray(_emptyVertexArray);
  const auto draw = [&](Shader& program) {
    program.Use();
    program.Set("uScene", 0);
    program.Set("uWindowToScene", glm::vec2(1.0f) / glm::vec2(window));
    program.Set("uTexel", glm::vec2(1.0f) / glm::vec2(_size));
    // Both passes need the veil: blending is off, so the filter's pixels replace the veiled ones
    // of the copy.
    program.Set("uVeil", veil);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  };
  draw(*shader);
  int draws = 1;
  if (sameSize && _edgeFilter && to.x > from.x && to.y > from.y) {
    // Only where edges can be: most of its pixels find none and keep what the copy drew.
    glEnable(GL_SCISSOR_TEST);
    // GL wants a corner and a size: from (100, 50) to (300, 200) gives a box of 200 by 150.
    glScissor(from.x, from.y, to.x - from.x, to.y - from.y);
    draw(*_filter.shader);
    glDisable(GL_SCISSOR_TEST);
    ++draws;
  }
  glBindVertexArray(0);
  return draws;
}

}  // namespace isle
