#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/foundation/Color.h"
#include "platform/foundation/Result.h"
#include "platform/gl/TextAtlas.h"
#include "platform/gl/UiPictureCache.h"
#include "platform/gl/UiSpriteSet.h"

namespace isle {

class Canvas;
class Scene;
class SceneObject;
class Shader;
class UiSystem;

/// Draws the UI model of a scene with OpenGL (3.3 core, or GLES 3: the code keeps to what both have).
/// Every canvas is drawn in the order that hit testing uses (the hierarchy in order, children over their
/// parents, later roots over earlier ones), hidden objects skipped: inactive, being destroyed, or scaled to
/// zero anywhere up the hierarchy. Images are procedural shapes chosen by sprite name from the sprite set
/// the game gives (UiSpriteSet), labels come from a glyph atlas. Each kind of widget (text and plain shapes,
/// buttons, hue strips, slider knobs) has a shader build of its own, made the first time one is drawn, so
/// that a pixel runs only its kind's code; the set's pictures share one build that draws each picture once
/// into a cache (UiPictureCache), and frames draw them from there. The quads go out in one buffer, one draw
/// call per run of quads that share a build.
class UiRenderer {
 public:
  UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;
  /// Unloads; the GL context must still be current if the renderer is loaded.
  ~UiRenderer();

  /// Makes the buffers and opens the font (empty: the game's own font, Resources::FONT under the asset
  /// root); `sprites` says how the Images' sprites are drawn. Needs a current GL context. A failure saying
  /// why when any of that fails. The shaders are built when first needed; one that fails is reported in the
  /// scene's log and its widgets are left out.
  Result<void> Load(UiSpriteSet sprites = UiSpriteSet::Basic(), const std::string& fontPath = {});
  /// Frees the GL objects; the context that Load used must still be current. Safe to call twice.
  void Unload();
  bool isLoaded() const { return _loaded; }

  /// Draws every canvas of `scene` over the current framebuffer, whose size is `viewportPixels`. Sets the
  /// viewport to the whole of it, turns depth testing and face culling off and blending on, and leaves
  /// them so. Does nothing until Load has succeeded.
  void Render(Scene& scene, glm::ivec2 viewportPixels);
  /// Render in two steps, for a scene drawn between them: Layout works out the quads (and the veil),
  /// Draw sends them, leaving the veil out when `veilLaid` (the scene laid it over its own picture).
  void Layout(Scene& scene, glm::ivec2 viewportPixels);
  void Draw(glm::ivec2 viewportPixels, bool veilLaid);
  /// A plain colour over the whole screen under every other widget (the dimming behind a menu or a
  /// dialog), when the screens of the last Layout begin with one: a scene presented through a pass of its
  /// own may blend it in there, which spares a software rasteriser a blended pass over every pixel.
  std::optional<Color> veil() const { return _veil; }
  /// Builds one of the screens' programs that no frame has needed yet and returns true; false once all are
  /// built. The window calls it once a frame after the first, so that opening the shop or the gift panel
  /// never waits for a compile.
  bool PrepareNext(Scene& scene);

  /// Whether the set's pictures are drawn from their cache (the default, from the second frame after
  /// Load on), or each frame by the pictures' program where they stand, as the first frame draws them and
  /// a picture that finds no room in the cache is: for comparing the two.
  void SetPicturesCached(bool cached) { _picturesCached = cached; }

  /// Quads sent by the last Render (glyphs, shadows and shapes each count one).
  std::size_t nQuads() const { return _vertices.size() / 6; }
  /// Draw calls of the last Render.
  std::size_t nDraws() const { return _runs.size(); }
  TextAtlas& textAtlas() { return _atlas; }
  const UiPictureCache& pictureCache() const { return _pictures; }

 private:
  /// One corner of a quad, as the shader reads it.
  struct Vertex {
    glm::vec2 position;  ///< pixels, origin at the framebuffer's lower-left corner
    glm::vec2 local;     ///< pixels from the shape's centre; texels of the atlas for glyphs
    glm::vec2 half;      ///< half the shape's size, pixels
    Color color;         ///< straight alpha
    float shape;         ///< UiShape as a number (UI_FLAT tells circles from the rest by it)
    float radius;        ///< corner radius, pixels
    float unit;          ///< pixels per canvas unit at this object's scale
    float extra;         ///< shape-specific: a button's bottom edge, a slider handle's hue
  };
  /// What one object draws with, worked out once per object.
  struct Frame {
    glm::vec2 viewport{0.0f};
    float canvasScale = 1.0f;  ///< pixels per canvas unit
    UiSystem* ui = nullptr;
  };

  /// Which shader build a quad is drawn with, named by the first UiShape it draws.
  using Build = int;
  /// Glyphs, rectangles, rounded rectangles, pills and circles.
  static constexpr Build FLAT = static_cast<Build>(UiShape::ROUNDED);
  /// Every picture in one build: into the cache, or straight to the screen for one that has no room there.
  static constexpr Build PICTURES = static_cast<Build>(UiShape::PICTURE);
  /// Pictures from the cache.
  static constexpr Build CACHED = PICTURES + 1;
  /// Quads in a row drawn with the same build.
  struct Run {
    Build build;
    std::size_t first;  ///< vertex
    std::size_t count;  ///< vertices
  };

  bool BuildVertices(Scene& scene, glm::ivec2 viewportPixels);
  /// The first quad, when it is a plain shape over the whole viewport.
  std::optional<Color> FindVeil(glm::ivec2 viewportPixels) const;
  /// The build's shader, made on first use; nullptr when it does not compile (reported once).
  Shader* ShaderFor(Build build, Scene& scene);
  void Visit(SceneObject& object, const Canvas* canvas, glm::vec2 scale, Frame& frame);
  void DrawObject(SceneObject& object, glm::vec2 scale, Frame& frame);
  void PushQuad(glm::vec2 center, glm::vec2 half, float margin, const Color& color, UiShape shape, float radius,
                float unit, float extra, Build build);
  void PushGlyph(glm::vec2 min, glm::vec2 max, glm::ivec2 texel, glm::ivec2 size, const Color& color);
  /// A picture at `half` pixels as shown, `scale` times its size at rest.
  void PushPicture(glm::vec2 center, glm::vec2 half, glm::vec2 scale, const Color& color, int picture, float unit);
  /// Draws the pictures placed in the cache since the last frame into it; restores the framebuffer.
  void FillPictureCache(Scene& scene);
  void PushLabel(const SceneObject& object, glm::vec2 rectMin, glm::vec2 rectMax, glm::vec2 scale, const Frame& frame);
  void Report(Scene& scene, const std::string& line);

  void Extend(Build build, std::size_t vertices);

  TextAtlas _atlas;
  UiSpriteSet _sprites;
  UiPictureCache _pictures;
  bool _picturesCached = true;
  bool _drawnOnce = false;  ///< the cache starts with the second frame
  std::vector<Vertex> _vertices;
  std::vector<Vertex> _cellVertices;  ///< quads drawing new pictures into the cache
  std::vector<Run> _runs;
  std::optional<Color> _veil;
  Scene* _laidOut = nullptr;                      ///< the scene of the last Layout, whose shaders Draw builds
  std::vector<std::unique_ptr<Shader>> _shaders;  ///< by build
  std::vector<bool> _failed;                      ///< by build: did not compile, not tried again
  std::set<std::string> _reported;
  bool _loaded = false;
  unsigned _vao = 0;
  unsigned _vbo = 0;
  std::size_t _vboCapacity = 0;
};

}  // namespace isle
