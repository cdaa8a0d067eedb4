#include "platform/gl/MsaaLayer.h"

#include <string>

#include <epoxy/gl.h>

#include "platform/gl/Shader.h"

namespace isle {

MsaaLayer::~MsaaLayer() {
  Destroy();
  glDeleteVertexArrays(1, &_emptyVertexArray);
}

void MsaaLayer::Destroy() {
  glDeleteFramebuffers(1, &_multisampled);
  glDeleteRenderbuffers(1, &_color);
  glDeleteRenderbuffers(1, &_depth);
  glDeleteFramebuffers(1, &_resolved);
  glDeleteTextures(1, &_texture);
  glDeleteTextures(1, &_depthTexture);
  _multisampled = _color = _depth = _resolved = _texture = _depthTexture = 0;
  _size = glm::ivec2(0);
  _samples = 0;
}

Result<bool> MsaaLayer::Ensure(glm::ivec2 size, int samples) {
  if (!_composite) {
    if (_compositeFailed) return false;
    // Built on first use: a quality level without multisampling never pays for it.
    auto composite = Shader::FromFiles("composite", "composite.vert.glsl", "composite.frag.glsl", "");
    _compositeFailed = !composite;
    if (!composite) return Fail(composite.error());
    _composite = std::move(*composite);
    glGenVertexArrays(1, &_emptyVertexArray);
  }
  if (size == _size && samples == _samples && _multisampled != 0) return true;
  Destroy();
  glGenRenderbuffers(1, &_color);
  glBindRenderbuffer(GL_RENDERBUFFER, _color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
  glGenRenderbuffers(1, &_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, _depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &_multisampled);
  glBindFramebuffer(GL_FRAMEBUFFER, _multisampled);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  glGenTextures(1, &_texture);
  glBindTexture(GL_TEXTURE_2D, _texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The same format as the multisampled depth, so that the resolve may copy it.
  glGenTextures(1, &_depthTexture);
  glBindTexture(GL_TEXTURE_2D, _depthTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &_resolved);
  glBindFramebuffer(GL_FRAMEBUFFER, _resolved);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _depthTexture, 0);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Destroy();
    return false;
  }
  _size = size;
  _samples = samples;
  return true;
}

void MsaaLayer::Begin(glm::ivec2 from, glm::ivec2 to) {
  _from = from;
  _to = to;
  glBindFramebuffer(GL_FRAMEBUFFER, _multisampled);
  glEnable(GL_SCISSOR_TEST);
  glScissor(from.x, from.y, to.x - from.x, to.y - from.y);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void MsaaLayer::Composite(bool withDepth) {
  Shader* shader = _composite.get();
  bool depthByShader = false;
  if (withDepth && _directDepth) {
    // The parts' depth straight into the window's: where the layer holds nothing it writes the far plane
    // over the water, which nothing drawn after the layer can lie behind.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _multisampled);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    while (glGetError() != GL_NO_ERROR) {
    }
    glBlitFramebuffer(_from.x, _from.y, _to.x, _to.y, _from.x, _from.y, _to.x, _to.y, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // A window whose depth format differs from the layer's refuses it: then the composite writes the depth.
    _directDepth = glGetError() == GL_NO_ERROR;
  }
  if (withDepth && !_directDepth) {
    if (!_compositeWithDepth && !_compositeWithDepthTried) {
      // Tried once: a driver that refuses it refuses it every frame.
      _compositeWithDepthTried = true;
      if (auto built = Shader::FromFiles("composite with depth", "composite.vert.glsl", "composite.frag.glsl",
                                         "#define LAYER_DEPTH\n")) {
        _compositeWithDepth = std::move(*built);
      }
    }
    // Without it the effects are drawn over the parts; everything else stays right.
    if (_compositeWithDepth) shader = _compositeWithDepth.get();
    depthByShader = _compositeWithDepth != nullptr;
  }
  withDepth = depthByShader;
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _multisampled);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolved);
  glBlitFramebuffer(_from.x, _from.y, _to.x, _to.y, _from.x, _from.y, _to.x, _to.y,
                    GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT : 0u), GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glEnable(GL_SCISSOR_TEST);
  shader->Use();
  shader->Set("uLayer", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _texture);
  if (withDepth) {
    shader->Set("uLayerDepth", 2);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, _depthTexture);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The layer is premultiplied; the window's alpha stays opaque, so what is read back is what is seen.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glBindVertexArray(_emptyVertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace isle
