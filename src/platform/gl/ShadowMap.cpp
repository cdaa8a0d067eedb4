/*
 * Keeps a depth texture of the casters as the light sees them and redraws only the part that
 * changed. Ensure comes first, since Fit derives its texel size from the map's size. Begin then
 * compares Fit's matrix and the casters with its stored copies through DirtyRect, and sets up GL
 * when there is something to draw. It records the casters as drawn at once, so after it returns
 * true the caller must really draw them, then call End.
 */
#include "platform/gl/ShadowMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace isle {

namespace {
/// The fitted box grows in steps this big, so the map only changes scale when the stack grows past one.
constexpr float FIT_STEP = 4.0f;
// A caster top of 3 rounds up to 4 and is then raised to 8, so low stacks share one box height.
constexpr float MIN_TOP = 8.0f;
/// Receivers lie this far beyond the casters along the light (a tall stack's shadow on the water).
constexpr float DEPTH_REACH = 80.0f;
}  // namespace

ShadowMap::~ShadowMap() { Destroy(); }

void ShadowMap::Destroy() {
  _cacheValid = false;
  // GL ignores the name 0, so this also works on a map that was never made, but a context must
  // still be current.
  glDeleteFramebuffers(1, &_framebuffer);
  glDeleteTextures(1, &_texture);
  _framebuffer = 0;
  _texture = 0;
  _size = 0;
}

bool ShadowMap::Ensure(int size) {
  if (size == _size && _texture != 0) return true;
  Destroy();
  glGenTextures(1, &_texture);
  glBindTexture(GL_TEXTURE_2D, _texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // GLES 3 has no border colour: lookups outside the map are caught in the shader instead.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a sampler2DShadow lookup return the result of reference <= stored depth instead of the
  // depth itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _texture, 0);
  // There is no colour attachment, so drawing and reading colour are both turned off.
  // glDrawBuffers is used because GLES 3 has no glDrawBuffer.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Destroy();
    return false;
  }
  _size = size;
  return true;
}

glm::mat4 ShadowMap::Fit(const glm::vec3& direction, const Bounds& casters, const Bounds& area,
                         float& texelWorld) const {
  Bounds box = casters;
  box.min = glm::max(box.min, area.min);
  box.max = glm::min(box.max, area.max);
  // Rounds outwards after clipping, so the box may pass the area by less than one step: -5.3
  // becomes -8 and 6.1 becomes 8.
  box.min = glm::floor(box.min / FIT_STEP) * FIT_STEP;
  box.max = glm::ceil(box.max / FIT_STEP) * FIT_STEP;
  box.max.y = std::max(box.max.y, MIN_TOP);

  // lookAt breaks down when up is parallel to the view direction, so a nearly vertical light uses
  // z instead.
  const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), direction, up);
  const Bounds inLight = box.Transform(view);
  // Whole texels: the map moves in texel steps and its edges do not crawl.
  const float extent = std::max(inLight.size().x, inLight.size().y);
  // The map's size may still be 0 here, hence the max. An extent of 64 over 2048 texels gives
  // 0.03125 units a texel.
  texelWorld = extent / static_cast<float>(std::max(_size, 1));
  const glm::vec2 low = glm::floor(glm::vec2(inLight.min) / texelWorld) * texelWorld;
  const glm::mat4 projection =
      glm::ortho(low.x, low.x + extent, low.y, low.y + extent, -inLight.max.z - 1.0f, -inLight.min.z + DEPTH_REACH);
  return projection * view;
}

glm::ivec4 ShadowMap::DirtyRect(const glm::mat4& lightViewProj, const Casters& casters) const {
  const glm::ivec4 all(0, 0, _size, _size);
  // An exact comparison suffices because Fit's rounding returns the same matrix while the casters
  // stay within the same steps.
  if (!_cacheValid || lightViewProj != _cachedLightViewProj) return all;
  for (std::size_t i = 0; i < casters.size(); ++i) {
    // Old and new instances are paired by index below, which needs equal counts.
    if (casters[i].size() != _cachedCasters[i].size()) return all;
  }
  glm::vec2 low(std::numeric_limits<float>::infinity());
  glm::vec2 high(-std::numeric_limits<float>::infinity());
  // The most that one world unit in any direction can move a point along clip x and y. The
  // projection is orthographic, so w stays 1 and no divide is needed.
  const glm::vec2 unitsToMap(
      std::abs(lightViewProj[0][0]) + std::abs(lightViewProj[1][0]) + std::abs(lightViewProj[2][0]),
      std::abs(lightViewProj[0][1]) + std::abs(lightViewProj[1][1]) + std::abs(lightViewProj[2][1]));
  const auto cover = [&](const RenderQueue::Instance& instance) {
    const glm::vec4 clip = lightViewProj * instance.model[3];
    const glm::vec3 scale(glm::length(glm::vec3(instance.model[0])), glm::length(glm::vec3(instance.model[1])),
                          glm::length(glm::vec3(instance.model[2])));
    // Half the diagonal of a scaled unit cube, a radius that holds whatever the rotation. A scale
    // of (2, 1, 2) gives 0.5 * 3 = 1.5.
    const glm::vec2 reach = unitsToMap * (0.5f * glm::length(scale));
    low = glm::min(low, glm::vec2(clip) - reach);
    high = glm::max(high, glm::vec2(clip) + reach);
  };
  for (std::size_t i = 0; i < casters.size(); ++i) {
    for (std::size_t j = 0; j < casters[i].size(); ++j) {
      if (std::memcmp(&casters[i][j], &_cachedCasters[i][j], sizeof(RenderQueue::Instance)) == 0) continue;
      // The new place needs its depth drawn and the old one needs its depth cleared.
      cover(casters[i][j]);
      cover(_cachedCasters[i][j]);
    }
  }
  // Still at their infinite start values: no instance differed.
  if (low.x > high.x) return {0, 0, 0, 0};
  // Clip space -1..1 to texels, with texels to spare for the filtering.
  const float size = static_cast<float>(_size);
  // On a 1024 map, clip 0 to 0.25 covers texels 512 to 640, widened to 510 to 642. A mover wholly
  // outside the map clamps to an empty rectangle.
  const glm::ivec2 from = glm::clamp(glm::ivec2(glm::floor((low * 0.5f + 0.5f) * size)) - 2, 0, _size);
  const glm::ivec2 to = glm::clamp(glm::ivec2(glm::ceil((high * 0.5f + 0.5f) * size)) + 2, 0, _size);
  return {from.x, from.y, to.x, to.y};
}

bool ShadowMap::Begin(const glm::mat4& lightViewProj, const Casters& casters, glm::ivec4& dirty) {
  // Must run before the stored copies are overwritten below, or nothing would ever seem to have
  // moved.
  dirty = DirtyRect(lightViewProj, casters);
  _cachedLightViewProj = lightViewProj;
  for (std::size_t i = 0; i < casters.size(); ++i) _cachedCasters[i].assign(casters[i].begin(), casters[i].end());
  _cacheValid = true;
  if (dirty.x >= dirty.z || dirty.y >= dirty.w) return false;

  glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
  glViewport(0, 0, _size, _size);
  // glClear obeys the scissor, so it is set first; the depth outside the rectangle survives.
  if (dirty != glm::ivec4(0, 0, _size, _size)) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(dirty.x, dirty.y, dirty.z - dirty.x, dirty.w - dirty.y);
  }
  // glClear skips the depth buffer while depth writes are masked.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Thin parts (slats, the flag's cloth) must cast from both sides; the offset keeps lit faces clean.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  return true;
}

// The viewport, the depth settings and the disabled culling stay as Begin left them.
void ShadowMap::End() {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace isle
