#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace isle {

class Camera;
class Scene;

/// Draws a scene's render model (mesh parts, the main light, blob shadows, water, particle effects and
/// trails) with GL 3.3 core, keeping to what GLES 3 also has. The look and the cost follow the runtime's
/// RenderSettings: fog, sky tint, ambient light, and the quality level's shadow map and multisampling.
///
/// The frame, in order: the light's shadow map (when the quality level has shadows and the main light casts
/// them), the sky gradient, opaque parts lit by the main light with blob shadows where the shadow map is
/// not drawn, the water, other see-through parts far to near, then particles and trails.
/// Needs a current GL context from creation to destruction.
class SceneRenderer {
 public:
  /// What the last Render call drew, for tests, benchmarks and logs.
  struct FrameStats {
    int parts = 0;         ///< mesh parts drawn in the camera's view
    int shadowCasters = 0; ///< parts drawn into the shadow map
    int drawCalls = 0;
    int particles = 0;
    int trailPoints = 0;
    int blobShadows = 0;
    bool shadowMap = false;  ///< the shadow map was drawn and used
    int msaaSamples = 0;     ///< samples of the target drawn into; 0 single-sampled
  };

  /// Compiles the shaders and uploads the primitive meshes. nullptr when that fails, with `error` holding
  /// the GL info log of the shader at fault.
  static std::unique_ptr<SceneRenderer> Create(std::string& error);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  /// Draws `scene` as `camera` sees it into the default framebuffer, over the viewport from its bottom-left
  /// corner to `viewportPixels`. Leaves framebuffer 0 bound with depth test, blending and culling off, so
  /// that the screens can be drawn on top.
  void Render(Scene& scene, const Camera& camera, glm::ivec2 viewportPixels);

  const FrameStats& lastFrame() const;

 private:
  struct Impl;
  SceneRenderer();
  std::unique_ptr<Impl> impl_;
};

}  // namespace isle
