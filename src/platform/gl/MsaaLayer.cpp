#include "platform/gl/MsaaLayer.h"

#include <string>

#include <epoxy/gl.h>

#include "platform/gl/Shader.h"

namespace isle {

MsaaLayer::~MsaaLayer() {
  Destroy();
  glDeleteVertexArrays(1, &emptyVertexArray_);
}

void MsaaLayer::Destroy() {
  glDeleteFramebuffers(1, &multisampled_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
  glDeleteFramebuffers(1, &resolved_);
  glDeleteTextures(1, &texture_);
  glDeleteTextures(1, &depthTexture_);
  multisampled_ = color_ = depth_ = resolved_ = texture_ = depthTexture_ = 0;
  size_ = glm::ivec2(0);
  samples_ = 0;
}

bool MsaaLayer::Ensure(glm::ivec2 size, int samples, std::string& error) {
  if (!composite_) {
    if (compositeFailed_) return false;
    // Built on first use: a quality level without multisampling never pays for it.
    composite_ = Shader::FromFiles("composite", "composite.vert.glsl", "composite.frag.glsl", "", error);
    compositeFailed_ = !composite_;
    if (!composite_) return false;
    glGenVertexArrays(1, &emptyVertexArray_);
  }
  if (size == size_ && samples == samples_ && multisampled_ != 0) return true;
  Destroy();
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &multisampled_);
  glBindFramebuffer(GL_FRAMEBUFFER, multisampled_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The same format as the multisampled depth, so that the resolve may copy it.
  glGenTextures(1, &depthTexture_);
  glBindTexture(GL_TEXTURE_2D, depthTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &resolved_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolved_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Destroy();
    return false;
  }
  size_ = size;
  samples_ = samples;
  return true;
}

void MsaaLayer::Begin(glm::ivec2 from, glm::ivec2 to) {
  from_ = from;
  to_ = to;
  glBindFramebuffer(GL_FRAMEBUFFER, multisampled_);
  glEnable(GL_SCISSOR_TEST);
  glScissor(from.x, from.y, to.x - from.x, to.y - from.y);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void MsaaLayer::Composite(bool withDepth) {
  Shader* shader = composite_.get();
  bool depthByShader = false;
  if (withDepth && directDepth_) {
    // The parts' depth straight into the window's: where the layer holds nothing it writes the far plane
    // over the water, which nothing drawn after the layer can lie behind.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    while (glGetError() != GL_NO_ERROR) {
    }
    glBlitFramebuffer(from_.x, from_.y, to_.x, to_.y, from_.x, from_.y, to_.x, to_.y, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    // A window whose depth format differs from the layer's refuses it: then the composite writes the depth.
    directDepth_ = glGetError() == GL_NO_ERROR;
  }
  if (withDepth && !directDepth_) {
    std::string error;
    if (!compositeWithDepth_) {
      compositeWithDepth_ =
          Shader::FromFiles("composite with depth", "composite.vert.glsl", "composite.frag.glsl", "#define LAYER_DEPTH\n",
                            error);
    }
    // Without it the effects are drawn over the parts; everything else stays right.
    if (compositeWithDepth_) shader = compositeWithDepth_.get();
    depthByShader = compositeWithDepth_ != nullptr;
  }
  withDepth = depthByShader;
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_);
  glBlitFramebuffer(from_.x, from_.y, to_.x, to_.y, from_.x, from_.y, to_.x, to_.y,
                    GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT : 0u), GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glEnable(GL_SCISSOR_TEST);
  shader->Use();
  shader->Set("uLayer", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, texture_);
  if (withDepth) {
    shader->Set("uLayerDepth", 2);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, depthTexture_);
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
  glBindVertexArray(emptyVertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace isle
