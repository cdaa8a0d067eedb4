#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/Color.h"
#include "platform/gl/TextAtlas.h"
#include "platform/gl/UiShapes.h"

namespace isle {

class Canvas;
class Scene;
class SceneObject;
class UiSystem;

/// Draws the UI model of a scene with OpenGL (3.3 core, or GLES 3: the code keeps to what both have).
/// Every canvas is drawn in the order that hit testing uses (the hierarchy in order, children over their
/// parents, later roots over earlier ones), hidden objects skipped: inactive, being destroyed, or scaled to
/// zero anywhere up the hierarchy. Images are procedural shapes chosen by sprite name (see UiShapes.h),
/// labels come from a glyph atlas, and everything goes out in one draw call.
class UiRenderer {
 public:
  UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;
  /// Unloads; the GL context must still be current if the renderer is loaded.
  ~UiRenderer();

  /// Compiles the shader, makes the buffers and opens the font (empty: the system font the build names).
  /// Needs a current GL context. Returns false, with the reason in error(), when any of that fails.
  bool Load(const std::string& fontPath = {});
  /// Frees the GL objects; the context that Load used must still be current. Safe to call twice.
  void Unload();
  bool isLoaded() const { return loaded_; }
  /// Why the last Load failed; empty after a success.
  const std::string& error() const { return error_; }

  /// Draws every canvas of `scene` over the current framebuffer, whose size is `viewportPixels`. Sets the
  /// viewport to the whole of it, turns depth testing and face culling off and blending on, and leaves
  /// them so. Does nothing until Load has succeeded.
  void Render(Scene& scene, glm::ivec2 viewportPixels);

  /// Quads sent by the last Render (glyphs, shadows and shapes each count one).
  std::size_t nQuads() const { return vertices_.size() / 6; }
  TextAtlas& textAtlas() { return atlas_; }

 private:
  /// One corner of a quad, as the shader reads it.
  struct Vertex {
    glm::vec2 position;  ///< pixels, origin at the framebuffer's lower-left corner
    glm::vec2 local;     ///< pixels from the shape's centre; texels of the atlas for glyphs
    glm::vec2 half;      ///< half the shape's size, pixels
    Color color;         ///< straight alpha
    float shape;         ///< UiShape as a number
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

  bool BuildVertices(Scene& scene, glm::ivec2 viewportPixels);
  void Visit(SceneObject& object, const Canvas* canvas, glm::vec2 scale, Frame& frame);
  void DrawObject(SceneObject& object, glm::vec2 scale, Frame& frame);
  void PushQuad(glm::vec2 center, glm::vec2 half, float margin, const Color& color, UiShape shape, float radius,
                float unit, float extra);
  void PushGlyph(glm::vec2 min, glm::vec2 max, glm::ivec2 texel, glm::ivec2 size, const Color& color);
  void PushLabel(const SceneObject& object, glm::vec2 rectMin, glm::vec2 rectMax, glm::vec2 scale,
                 const Frame& frame);
  void Report(Scene& scene, const std::string& line);

  TextAtlas atlas_;
  std::vector<Vertex> vertices_;
  std::set<std::string> reported_;
  std::string error_;
  bool loaded_ = false;
  unsigned program_ = 0;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  int uViewport_ = -1;
  int uAtlasSize_ = -1;
  int uAtlas_ = -1;
};

}  // namespace isle
