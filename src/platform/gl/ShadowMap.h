#pragma once

#include <array>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Bounds.h"
#include "platform/render/RenderQueue.h"

namespace isle {

/// The main light's depth map over the shadow area, made at the size the quality level asks for. It keeps
/// what it holds between frames and is drawn again only where casters moved: a resting stack costs
/// nothing, the sweeping offered object a small rectangle. Needs a current GL context for its whole life.
class ShadowMap {
 public:
  using Casters = std::array<std::vector<RenderQueue::Instance>, RenderQueue::N_BATCHES>;

  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();

  /// Makes the map `size` texels square unless it is already; false when the driver cannot.
  bool Ensure(int size);
  /// Forgets what the map holds, so that the next frame draws all of it.
  void Invalidate() { _cacheValid = false; }

  /// The light's view of the casters inside `area`: an orthographic box grown in steps so that it keeps
  /// still while the offered object sweeps, deep enough to reach the water under a tall stack's shadow.
  /// `texelWorld` receives the world size of one texel.
  glm::mat4 Fit(const glm::vec3& direction, const Bounds& casters, const Bounds& area, float& texelWorld) const;

  /// The texels to draw again, from what moved since the map was last drawn: all of it when the light's
  /// view, the map or the set of casters changed; none when all stood still; otherwise the rectangle around
  /// the moved casters, where they were and where they are. Empty: x >= z.
  glm::ivec4 DirtyRect(const glm::mat4& lightViewProj, const Casters& casters) const;

  /// Remembers `casters` as what the map holds; when some of it must be drawn again, binds the map's
  /// framebuffer with the state for drawing depth into `dirty` (cleared) and returns true. The caller then
  /// draws the casters and calls End.
  bool Begin(const glm::mat4& lightViewProj, const Casters& casters, glm::ivec4& dirty);
  /// Restores the state Begin changed; leaves the map's framebuffer bound.
  void End();

  unsigned int texture() const { return _texture; }
  int size() const { return _size; }

 private:
  void Destroy();

  unsigned int _texture = 0;
  unsigned int _framebuffer = 0;
  int _size = 0;
  bool _cacheValid = false;
  glm::mat4 _cachedLightViewProj{0.0f};
  Casters _cachedCasters;
};

}  // namespace isle
