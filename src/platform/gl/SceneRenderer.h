#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "platform/foundation/Color.h"
#include "platform/foundation/Result.h"
#include "platform/render/RenderSettings.h"

namespace isle {

class Camera;
class Scene;

/// Draws a scene's render model (mesh parts, the main light, blob shadows, water, particle effects and
/// trails) with GL 3.3 core, keeping to what GLES 3 also has. The look and the cost follow the runtime's
/// RenderSettings: fog, sky tint, ambient light, and the quality level's shadow map and multisampling.
///
/// The frame: the light's shadow map first (when the quality level has shadows and the main light casts
/// them), drawn again only where casters moved. Then the parts, lit per vertex by the first active light
/// with soft wrap-around shading and linear fog, darkened by the shadow map or, where there is none, by
/// blob shadows; parts under the water are tinted as seen through it. The water and the sky gradient are
/// drawn behind them, only where nothing else is, then see-through parts far to near, particles and trails.
/// Quality 1 smooths edges by multisampling on a GPU and by an edge filter over the finished picture on a
/// software rasteriser (RenderSettings::QualityOf). With the filter, or at a render scale below 1, the
/// whole scene is drawn into a target of its own (SceneTarget) and laid over the window from there.
/// With multisampling, the parts go into a multisampled layer over the rectangle they cover, which is
/// resolved and laid over the single-sampled water and sky with its depth; particles and trails follow
/// single-sampled.
///
/// The pieces: RenderQueue decides what to draw (no GL), ShadowMap and MsaaLayer own their targets, and
/// the shaders (platform/gl/shaders) are built through Shader the first time a frame needs each one.
///
/// The camera must be above the water (the game's always is). Needs a current GL context from creation to
/// destruction.
class SceneRenderer {
 public:
  /// What the last Render call drew, for tests, benchmarks and logs.
  struct FrameStats {
    int parts = 0;          ///< mesh parts drawn in the camera's view
    int shadowCasters = 0;  ///< parts drawn into the shadow map (0 when nothing moved and it was kept)
    int shadowTexels = 0;   ///< texels of the shadow map drawn again
    int drawCalls = 0;
    int triangles = 0;  ///< in every pass, the shadow map's included
    int vertices = 0;   ///< vertices shaded, in every pass
    int particles = 0;
    int trailPoints = 0;
    int blobShadows = 0;
    int waterBlobs = 0;       ///< of them, the spots the water's pixels test (those that can reach it)
    bool shadowMap = false;   ///< the shadow map was drawn and used
    int msaaSamples = 0;      ///< samples of the target drawn into; 0 single-sampled
    int layerPixels = 0;      ///< pixels of the multisampled layer in use (the parts' reach)
    bool edgeFilter = false;  ///< the picture went through the edge filter
    glm::ivec2 drawnSize{0};  ///< the scene's own resolution: the viewport's, or less at a render scale below 1
    bool veilLaid = false;    ///< the screens' veil went into the pass that presented the scene
  };

  /// Uploads the primitive meshes and makes the buffers; a failure saying how when GL fails. The shaders
  /// are built on first use (see error()).
  static Result<std::unique_ptr<SceneRenderer>> Create();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  /// Draws `scene` as `camera` sees it into the default framebuffer, over the viewport from its bottom-left
  /// corner to `viewportPixels`, every pixel of it (no clear is needed before). Uses the default
  /// framebuffer's depth buffer. Leaves framebuffer 0 bound with depth test, blending and culling off, so
  /// that the screens can be drawn on top. A failure naming the first program that did not build, once one
  /// has not (when a frame first needed it, or PrepareNext tried it): its pass is left out of this frame and
  /// every later one, and the rest is drawn. A `veil` (a plain colour the screens lay over everything, see
  /// UiRenderer::veil) is blended into the pass that presents a scene drawn off screen; lastFrame() says
  /// whether it was, and the screens then leave it out.
  Result<void> Render(Scene& scene, const Camera& camera, glm::ivec2 viewportPixels, std::optional<Color> veil = {});

  /// What kind of rasteriser a GL_RENDERER string names (`reason` says why, for the log).
  static RenderSettings::Rasteriser RasteriserOf(std::string_view rendererName, std::string& reason);
  /// Decided at creation from the context's renderer (or ISLE_RASTERISER=gpu|software); tests pick one.
  void UseRasteriser(RenderSettings::Rasteriser rasteriser);
  RenderSettings::Rasteriser rasteriser() const;
  /// One line for the log: how quality 1 smooths edges here and why.
  std::string DescribeQuality() const;

  /// Builds one program that later frames at the current quality level may need and has not been built
  /// yet (one lit build drawn once into a small target of its own, so that the driver's code for the draw
  /// is made too), and returns true; false once there is nothing left. The window calls it once a frame
  /// after the first, so that play never waits for a compile. Leaves the state as Render does.
  bool PrepareNext(Scene& scene, const Camera& camera, glm::ivec2 viewportPixels);
  /// From now until PrepareNext has built what the quality level's look needs, frames are drawn as at
  /// quality 0, whose programs are the fewest: the window's first frame shows at the least cost, and the
  /// level's shadows and smoothing follow a few frames later.
  void DrawCheaplyUntilPrepared();

  const FrameStats& lastFrame() const;

 private:
  struct Impl;
  SceneRenderer();
  std::unique_ptr<Impl> _impl;
};

}  // namespace isle
