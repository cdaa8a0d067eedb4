#include "platform/gl/SceneTarget.h"

#include <string>

#include <epoxy/gl.h>

#include "platform/gl/Shader.h"

namespace isle {

SceneTarget::~SceneTarget() {
  Destroy();
  glDeleteVertexArrays(1, &_emptyVertexArray);
}

void SceneTarget::Destroy() {
  glDeleteFramebuffers(1, &_framebuffer);
  glDeleteTextures(1, &_color);
  glDeleteRenderbuffers(1, &_depth);
  _framebuffer = _color = _depth = 0;
  _size = glm::ivec2(0);
}

bool SceneTarget::Ensure(glm::ivec2 size, bool edgeFilter, std::string& error) {
  // Each program is built the first time a frame needs it, and tried once.
  std::unique_ptr<Shader>& program = edgeFilter ? _filtered : _plain;
  bool& failed = edgeFilter ? _filteredFailed : _plainFailed;
  if (!program && !failed) {
    program = Shader::FromFiles(edgeFilter ? "present (edge filter)" : "present", "composite.vert.glsl",
                                "present.frag.glsl", edgeFilter ? "#define EDGE_FILTER\n" : "", error);
    failed = !program;
  }
  if (!program) return false;
  _edgeFilter = edgeFilter;
  if (_emptyVertexArray == 0) glGenVertexArrays(1, &_emptyVertexArray);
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

void SceneTarget::Present(glm::ivec2 window) {
  Shader* shader = _edgeFilter ? _filtered.get() : _plain.get();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window.x, window.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (shader == nullptr || _framebuffer == 0) return;
  shader->Use();
  shader->Set("uScene", 0);
  shader->Set("uWindowToScene", glm::vec2(1.0f) / glm::vec2(window));
  shader->Set("uTexel", glm::vec2(1.0f) / glm::vec2(_size));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _color);
  glBindVertexArray(_emptyVertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace isle
