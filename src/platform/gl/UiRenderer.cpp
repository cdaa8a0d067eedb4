#include "platform/gl/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include <epoxy/gl.h>
#include <glm/common.hpp>

#include "platform/gl/Shader.h"
#include "platform/os/Log.h"
#include "platform/os/Resources.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

namespace isle {

namespace {

Color Darken(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
/// Most of the colour gone and a little darker: the look of a control that cannot be used now.
Color Greyed(Color c) {
  // The weights add up to 1, so a colour that is already grey is only darkened. Pure red has a
  // grey of 0.299 and ends as about (0.38, 0.18, 0.18): three quarters of the way to grey, then
  // times 0.8.
  const float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  const float k = 0.75f;
  return {(c.r + (grey - c.r) * k) * 0.8f, (c.g + (grey - c.g) * k) * 0.8f, (c.b + (grey - c.b) * k) * 0.8f, c.a};
}

// Label drop shadows: straight down, about a sixteenth of the text's height, dark and see-through.
constexpr Color TEXT_SHADOW{0.04f, 0.06f, 0.14f, 0.5f};
// A fraction of the text's pixel size, with a floor of one pixel applied in PushLabel: 50 pixel
// text drops its shadow 3 pixels, text under about 17 pixels gets the floor.
constexpr float TEXT_SHADOW_DROP = 0.06f;
constexpr float PRESSED_DARKEN = 0.86f;

}  // namespace

// Constructor and destructor are defined here, where Shader is a complete type: the header only
// declares it, and destroying the unique_ptrs in _shaders needs its definition.
UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() { Unload(); }

Result<void> UiRenderer::Load(UiSpriteSet sprites, const std::string& fontPath) {
  Unload();
  if (!epoxy_is_desktop_gl() ? epoxy_gl_version() < 30 : epoxy_gl_version() < 33) {
    return Fail("the UI needs OpenGL 3.3 or OpenGL ES 3.0; this context has version " +
                std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
  }
  std::string fontFile = fontPath;
  if (fontFile.empty()) {
    const auto shipped = Resources(Resources::DefaultRoots()).LocateFile(Resources::FONT);
    fontFile = shipped ? shipped->string() : std::string(Resources::FONT);
  }
  if (auto font = _atlas.Load(fontFile); !font) return font;
  _sprites = std::move(sprites);

  GLuint vao = 0;
  GLuint vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  _vao = vao;
  _vbo = vbo;
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  constexpr auto STRIDE = static_cast<GLsizei>(sizeof(Vertex));
  auto attribute = [](GLuint index, GLint count, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
  };
  attribute(0, 2, offsetof(Vertex, position));
  attribute(1, 2, offsetof(Vertex, local));
  attribute(2, 2, offsetof(Vertex, half));
  attribute(3, 4, offsetof(Vertex, color));
  attribute(4, 4, offsetof(Vertex, shape));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  _loaded = true;
  return {};
}

void UiRenderer::Unload() {
  _pictures.Unload();
  _drawnOnce = false;
  _cellVertices.clear();
  _shaders.clear();
  _failed.clear();
  if (_vao != 0) {
    const GLuint vao = _vao;
    glDeleteVertexArrays(1, &vao);
  }
  if (_vbo != 0) {
    const GLuint vbo = _vbo;
    glDeleteBuffers(1, &vbo);
  }
  _vao = _vbo = 0;
  _vboCapacity = 0;
  _atlas.Unload();
  _vertices.clear();
  _runs.clear();
  _loaded = false;
}

Shader* UiRenderer::ShaderFor(Build build, Scene& scene) {
  const auto slot = static_cast<std::size_t>(build);
  if (slot >= _shaders.size()) {
    _shaders.resize(slot + 1);
    _failed.resize(slot + 1, false);
  }
  if (_shaders[slot] || _failed[slot]) return _shaders[slot].get();
  std::string defines = "const int CIRCLE = " + std::to_string(static_cast<int>(UiShape::CIRCLE)) +
                        ";\nconst int TEXT = " + std::to_string(static_cast<int>(UiShape::TEXT)) + ";\n";
  std::string name = "ui ";
  switch (build == CACHED ? UiShape::PICTURE : static_cast<UiShape>(build)) {
    case UiShape::BUTTON:
    case UiShape::BUTTON_AD:
      defines += std::string("#define UI_BUTTON\n#define BADGE ") +
                 (build == static_cast<int>(UiShape::BUTTON_AD) ? "true" : "false") + "\n";
      name += build == static_cast<int>(UiShape::BUTTON_AD) ? "button with badge" : "button";
      break;
    case UiShape::HUE_STRIP:
      defines += "#define UI_HUE_STRIP\n";
      name += "hue strip";
      break;
    case UiShape::SLIDER_HANDLE:
      defines += "#define UI_HANDLE\n";
      name += "slider handle";
      break;
    case UiShape::PICTURE:
      if (build == CACHED) {
        defines += "#define UI_CACHED\n";
        name += "pictures from their cache";
      } else {
        defines += "#define UI_PICTURE\n" + _sprites.PictureDefines();
        name += "pictures";
      }
      break;
    default:
      defines += "#define UI_FLAT\n";
      name += "text and shapes";
      break;
  }
  // The set's pictures stand in for the one file the platform leaves to the game.
  const Shader::Files files = [this](std::string_view file) -> std::string_view {
    if (file == "ui_picture.glsl") return _sprites.pictureSource;
    return PlatformShaderFile(file);
  };
  auto built = Shader::FromFiles(name, "ui.vert.glsl", "ui.frag.glsl", defines, files);
  if (!built) {
    _failed[slot] = true;
    Report(scene, "UI: " + built.error());
    return nullptr;
  }
  _shaders[slot] = std::move(*built);
  _shaders[slot]->Use();
  _shaders[slot]->Set("uAtlas", 0);
  if (build == CACHED) _shaders[slot]->Set("uPictures", 1);
  return _shaders[slot].get();
}

bool UiRenderer::PrepareNext(Scene& scene) {
  if (!_loaded) return false;
  constexpr Build BUILDS[] = {FLAT,
                              static_cast<Build>(UiShape::BUTTON),
                              static_cast<Build>(UiShape::BUTTON_AD),
                              static_cast<Build>(UiShape::HUE_STRIP),
                              static_cast<Build>(UiShape::SLIDER_HANDLE),
                              PICTURES,
                              CACHED};
  const auto untried = [this](Build build) {
    const auto slot = static_cast<std::size_t>(build);
    return slot >= _shaders.size() || (!_shaders[slot] && !_failed[slot]);
  };
  for (const Build build : BUILDS) {
    if (!untried(build)) continue;
    ShaderFor(build, scene);
    glUseProgram(0);
    return true;
  }
  return false;
}

void UiRenderer::Render(Scene& scene, glm::ivec2 viewportPixels) {
  Layout(scene, viewportPixels);
  Draw(viewportPixels, false);
}

void UiRenderer::Layout(Scene& scene, glm::ivec2 viewportPixels) {
  _veil.reset();
  _laidOut = nullptr;
  if (!_loaded || viewportPixels.x <= 0 || viewportPixels.y <= 0) return;
  // Making room in a full atlas drops the glyphs already placed in this frame's quads, and a full picture
  // cache has to make room for this frame's: build again once.
  if (!BuildVertices(scene, viewportPixels)) {
    if (_pictures.full()) _pictures.MakeRoom();
    BuildVertices(scene, viewportPixels);
  }
  _veil = FindVeil(viewportPixels);
  _laidOut = &scene;
}

std::optional<Color> UiRenderer::FindVeil(glm::ivec2 viewportPixels) const {
  if (_runs.empty() || _runs.front().build != FLAT || _vertices.size() < 6) return std::nullopt;
  const Vertex& corner = _vertices.front();
  const auto shape = static_cast<UiShape>(static_cast<int>(corner.shape));
  if (shape != UiShape::RECT && shape != UiShape::ROUNDED) return std::nullopt;
  // Its edges (the shape's own, not the quad's margin) at or past every side of the screen. A rounded
  // one's corners are the screen's and go unseen: the veil is a rectangle.
  const glm::vec2 center = corner.position - corner.local;
  const glm::vec2 from = center - corner.half;
  const glm::vec2 to = center + corner.half;
  if (from.x > 0.0f || from.y > 0.0f || to.x < static_cast<float>(viewportPixels.x) ||
      to.y < static_cast<float>(viewportPixels.y)) {
    return std::nullopt;
  }
  return corner.color;
}

void UiRenderer::Draw(glm::ivec2 viewportPixels, bool veilLaid) {
  if (_laidOut == nullptr) return;
  Scene& scene = *_laidOut;
  _drawnOnce = true;
  _atlas.Upload();
  FillPictureCache(scene);

  glViewport(0, 0, viewportPixels.x, viewportPixels.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Straight alpha over whatever is there, keeping the framebuffer's alpha meaningful for screenshots.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (_vertices.empty()) return;

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _atlas.texture());
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  const std::size_t bytes = _vertices.size() * sizeof(Vertex);
  if (bytes > _vboCapacity) _vboCapacity = std::max(bytes, _vboCapacity * 2);
  // New storage each frame, so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vboCapacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());
  const glm::vec2 viewport(viewportPixels);
  const glm::vec2 atlasSize(_atlas.size());
  for (std::size_t i = 0; i < _runs.size(); ++i) {
    Run run = _runs[i];
    if (i == 0 && veilLaid && _veil) {
      // The veil is the first run's first quad.
      run.first += 6;
      run.count -= 6;
      if (run.count == 0) continue;
    }
    Shader* shader = ShaderFor(run.build, scene);
    if (shader == nullptr) continue;
    shader->Use();
    shader->Set("uViewport", viewport);
    if (run.build == FLAT) shader->Set("uAtlasSize", atlasSize);
    if (run.build == CACHED) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, _pictures.texture());
      glActiveTexture(GL_TEXTURE0);
      shader->Set("uPicturesSize", glm::vec2(static_cast<float>(_pictures.size())));
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
}

// Call it after the vertices are appended: the start of a new run is found by counting back from
// the end. With 12 flat vertices present and a button's 6 just added, the button's run starts at
// 18 - 6 = 12. Only the last run is extended, since joining an earlier one would change what
// covers what.
void UiRenderer::Extend(Build build, std::size_t vertices) {
  if (_runs.empty() || _runs.back().build != build) {
    _runs.push_back({build, _vertices.size() - vertices, vertices});
  } else {
    _runs.back().count += vertices;
  }
}

bool UiRenderer::BuildVertices(Scene& scene, glm::ivec2 viewportPixels) {
  _vertices.clear();
  _runs.clear();
  _pictures.BeginFrame();
  const std::uint32_t generation = _atlas.generation();
  Frame frame;
  frame.viewport = glm::vec2(viewportPixels);
  const auto& objects = scene.objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->parent() == nullptr) Visit(*objects[i], nullptr, glm::vec2(1.0f), frame);
  }
  return _atlas.generation() == generation && !_pictures.full();
}

// `scale` is passed by value, so siblings do not affect each other, while `frame` is shared by the
// whole walk and its canvasScale has to be put back after each child.
void UiRenderer::Visit(SceneObject& object, const Canvas* canvas, glm::vec2 scale, Frame& frame) {
  // The same walk as hit testing: a hidden object hides everything under it.
  if (!object.activeSelf() || object.isDestroying()) return;
  // Besides hiding the object, this keeps zero out of the accumulated scale, which PushLabel
  // divides by.
  if (object.localScale.x == 0.0f || object.localScale.y == 0.0f) return;
  if (const Canvas* own = object.GetComponent<Canvas>()) {
    // A canvas is the whole screen: its own transform does not scale what it holds.
    canvas = own;
    scale = glm::vec2(1.0f);
    frame.canvasScale = own->ScaleFactor(frame.viewport);
  } else if (canvas != nullptr) {
    // Scales multiply down the hierarchy: a parent at 0.5 and a child at 2 give 1. The sign is
    // dropped, so a negative scale sizes things like a positive one.
    scale *= glm::abs(glm::vec2(object.localScale.x, object.localScale.y));
  }
  // Outside a canvas an object draws nothing, but its children are still visited, so a canvas
  // further down is found.
  if (canvas != nullptr) DrawObject(object, scale, frame);
  for (std::size_t i = 0; i < object.children().size(); ++i) {
    Visit(*object.children()[i], canvas, scale, frame);
    // A nested canvas changed the scale for its subtree only.
    if (canvas != nullptr) frame.canvasScale = canvas->ScaleFactor(frame.viewport);
  }
}

void UiRenderer::DrawObject(SceneObject& object, glm::vec2 scale, Frame& frame) {
  const Image* image = object.GetComponent<Image>();
  const Label* label = object.GetComponent<Label>();
  const Slider* slider = object.GetComponent<Slider>();
  const bool drawsImage = image != nullptr && image->enabled() && image->color.a > 0.0f;
  const bool drawsLabel = label != nullptr && label->enabled() && label->color.a > 0.0f && !label->text.empty();
  const bool drawsSlider = slider != nullptr && slider->enabled();
  if (!drawsImage && !drawsLabel && !drawsSlider) return;

  const Rect rect = RectTransform::CanvasRectOf(object, frame.viewport);
  const glm::vec2 min = rect.min() * frame.canvasScale;
  const glm::vec2 max = rect.max() * frame.canvasScale;
  const glm::vec2 size = max - min;
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const glm::vec2 center = (min + max) * 0.5f;
  const glm::vec2 half = size * 0.5f;
  const float shortSide = std::min(size.x, size.y);
  const float unit = frame.canvasScale * std::min(scale.x, scale.y);

  if (drawsImage) {
    const UiSpriteSet::Found found = _sprites.Find(image->sprite);
    const UiShape shape = found.shape;
    if (!found.known) {
      Report(object.scene(),
             "UI: unknown sprite '" + image->sprite + "' on '" + object.name() + "', drawn as a rounded rectangle");
    }
    Color color = image->color;
    if (const Button* button = object.GetComponent<Button>()) {
      if (frame.ui == nullptr) frame.ui = &object.scene().runtime().Shared<UiSystem>();
      if (frame.ui->pressedButton() == button) color = Darken(color, PRESSED_DARKEN);
      // A button that takes no clicks looks it: greyed, so that BUY waiting for coins does not invite a tap.
      if (!button->interactable) color = Greyed(color);
    }
    switch (shape) {
      case UiShape::RECT:
        PushQuad(center, half, 1.0f, color, shape, 0.0f, unit, 0.0f, FLAT);
        break;
      case UiShape::ROUNDED:
        PushQuad(center, half, 1.0f, color, shape, std::min(0.5f * shortSide, 34.0f * unit), unit, 0.0f, FLAT);
        break;
      case UiShape::PILL:
      case UiShape::CIRCLE:
        PushQuad(center, half, 1.0f, color, shape, 0.5f * shortSide, unit, 0.0f, FLAT);
        break;
      case UiShape::HUE_STRIP:
        // A light rim, so that the strip reads on a panel of any colour.
        PushQuad(center, half, 1.0f, color, shape, 0.5f * shortSide, unit, std::max(0.75f, 3.0f * unit),
                 static_cast<Build>(shape));
        break;
      case UiShape::BUTTON:
      case UiShape::BUTTON_AD: {
        const float lip = std::min(0.12f * size.y, 14.0f * unit);
        const float badge = shape == UiShape::BUTTON_AD ? size.y * 0.3f : 0.0f;
        PushQuad(center, half, std::max(lip * 3.0f, badge) + 1.0f, color, shape,
                 std::min(0.5f * shortSide, 44.0f * unit), unit, lip, static_cast<Build>(shape));
        break;
      }
      default: {
        PushPicture(center, half, scale, color, found.picture, unit);
        break;
      }
    }
  }
  if (drawsSlider) {
    const float handleRadius = 0.62f * size.y;
    const glm::vec2 at{min.x + slider->value() * size.x, center.y};
    // On a hue strip the knob shows the hue it stands on.
    const bool hue = drawsImage && _sprites.Find(image->sprite).shape == UiShape::HUE_STRIP;
    const Color handleColor{1.0f, 1.0f, 1.0f, drawsImage ? image->color.a : 1.0f};
    PushQuad(at, glm::vec2(handleRadius), 0.3f * handleRadius + 1.0f, handleColor, UiShape::SLIDER_HANDLE, 0.0f, unit,
             hue ? slider->value() : -1.0f, static_cast<Build>(UiShape::SLIDER_HANDLE));
  }
  if (drawsLabel) PushLabel(object, min, max, scale, frame);
}

void UiRenderer::PushLabel(const SceneObject& object, glm::vec2 rectMin, glm::vec2 rectMax, glm::vec2 scale,
                           const Frame& frame) {
  const Label& label = *object.GetComponent<Label>();
  const float pixelSize = label.fontSize * frame.canvasScale * scale.y;
  if (!(pixelSize >= 1.0f)) return;
  const int bucket = TextAtlas::BucketFor(pixelSize);
  const std::u32string text = TextAtlas::DecodeUtf8(label.text);

  std::vector<std::u32string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(U'\n', start);
    lines.emplace_back(std::u32string_view(text).substr(start, end == std::u32string::npos ? end : end - start));
    if (end == std::u32string::npos) break;
    start = end + 1;
  }
  // Bucket pixels to screen pixels; a widget squashed in x squashes its text in x too.
  float k = pixelSize / static_cast<float>(bucket);
  const float stretch = scale.y > 0.0f ? scale.x / scale.y : 1.0f;
  // A trailing picture takes the place of the last line's trailing spaces: a square a little taller than
  // the capitals, after a small gap, in bucket pixels like the widths.
  const bool withIcon = !label.trailingIcon.empty();
  const TextAtlas::Metrics& bucketMetrics = _atlas.MetricsOf(bucket);
  const float iconSize = 1.3f * bucketMetrics.capHeight;
  const float iconGap = 0.3f * bucketMetrics.capHeight;
  if (withIcon) {
    std::u32string_view& last = lines.back();
    while (!last.empty() && last.back() == U' ') last.remove_suffix(1);
  }
  float widest = 0.0f;
  std::vector<float> widths;
  for (const auto& line : lines) {
    widths.push_back(_atlas.LineWidth(bucket, line));
    widest = std::max(widest, widths.back());
  }
  if (withIcon) {
    widths.back() += (lines.back().empty() ? 0.0f : iconGap) + iconSize;
    widest = std::max(widest, widths.back());
  }
  const float rectWidth = rectMax.x - rectMin.x;
  if (widest * k * stretch > rectWidth && widest > 0.0f) k = rectWidth / (widest * stretch);
  const float kx = k * stretch;
  // At the bucket's own size, whole pixels keep the glyphs exactly as rasterised.
  const bool snap = std::abs(kx - 1.0f) < 0.01f && std::abs(k - 1.0f) < 0.01f;

  const TextAtlas::Metrics& metrics = _atlas.MetricsOf(bucket);
  const float lineSkip = metrics.lineSkip * k;
  const float capHeight = metrics.capHeight * k;
  const float blockHeight = static_cast<float>(lines.size() - 1) * lineSkip + capHeight;
  const float centerY = (rectMin.y + rectMax.y) * 0.5f;
  const float firstBaseline = centerY + blockHeight * 0.5f - capHeight;

  const bool withShadow = label.dropShadow;
  // Not rounded to whole pixels: the shadow keeps its place relative to the text at every window size.
  const glm::vec2 shadowOffset{0.0f, -std::max(1.0f, TEXT_SHADOW_DROP * pixelSize)};
  Color shadowColor = TEXT_SHADOW;
  shadowColor.a *= label.color.a;

  // Shadows of the whole label first, so that no glyph's shadow falls on its neighbour.
  for (int pass = withShadow ? 0 : 1; pass < 2; ++pass) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const float width = widths[n] * kx;
      float x = label.align == Label::Align::LEFT    ? rectMin.x
                : label.align == Label::Align::RIGHT ? rectMax.x - width
                                                     : (rectMin.x + rectMax.x - width) * 0.5f;
      float baseline = firstBaseline - static_cast<float>(n) * lineSkip;
      if (snap) {
        x = std::round(x);
        baseline = std::round(baseline);
      }
      char32_t previous = 0;
      for (char32_t c : lines[n]) {
        if (previous != 0) x += _atlas.Kerning(bucket, previous, c) * kx;
        const TextAtlas::Glyph glyph = _atlas.GetGlyph(bucket, c);
        if (glyph.size.x > 0) {
          const glm::vec2 topLeft{x + glyph.bearing.x * kx, baseline + glyph.bearing.y * k};
          glm::vec2 lo{topLeft.x, topLeft.y - static_cast<float>(glyph.size.y) * k};
          glm::vec2 hi{topLeft.x + static_cast<float>(glyph.size.x) * kx, topLeft.y};
          if (pass == 0) {
            PushGlyph(lo + shadowOffset, hi + shadowOffset, glyph.texel, glyph.size, shadowColor);
          } else {
            PushGlyph(lo, hi, glyph.texel, glyph.size, label.color);
          }
        }
        x += glyph.advance * kx;
        previous = c;
      }
      if (pass == 1 && withShadow && withIcon && n + 1 == lines.size()) {
        const UiSpriteSet::Found found = _sprites.Find(label.trailingIcon);
        if (found.picture >= 0) {
          const float side = iconSize * k;
          const float left = x + (lines[n].empty() ? 0.0f : iconGap * kx);
          const glm::vec2 centre{left + 0.5f * side * stretch, baseline + 0.5f * capHeight};
          const glm::vec2 half{0.5f * side * stretch, 0.5f * side};
          Color color = label.iconColor;
          color.a *= label.color.a;
          PushPicture(centre, half, scale, color, found.picture, frame.canvasScale * std::min(scale.x, scale.y));
        }
      }
    }
  }
}

void UiRenderer::PushQuad(glm::vec2 center, glm::vec2 half, float margin, const Color& color, UiShape shape,
                          float radius, float unit, float extra, Build build) {
  // The quad is larger than the shape by the margin, while `half` keeps the true size. A half of
  // (50, 20) with a margin of 1 puts the corners at 51 and 21 from the centre.
  const glm::vec2 reach = half + glm::vec2(margin);
  const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const glm::vec2& corner : corners) {
    const glm::vec2 local = corner * reach;
    _vertices.push_back(Vertex{center + local, local, half, color, static_cast<float>(shape), radius, unit, extra});
  }
  Extend(build, 6);
}

void UiRenderer::PushGlyph(glm::vec2 min, glm::vec2 max, glm::ivec2 texel, glm::ivec2 size, const Color& color) {
  // For glyphs `local` holds atlas texels and `half` stays zero. A glyph at (10, 20) of size 8 x
  // 12 spans (10, 20) to (18, 32), and its lower-left screen corner gets (10, 32).
  const glm::vec2 t0(texel);
  const glm::vec2 t1 = t0 + glm::vec2(size);
  // Atlas rows run top to bottom, screen y runs up.
  const Vertex a{{min.x, min.y}, {t0.x, t1.y}, {}, color, static_cast<float>(UiShape::TEXT), 0, 0, 0};
  const Vertex b{{max.x, min.y}, {t1.x, t1.y}, {}, color, static_cast<float>(UiShape::TEXT), 0, 0, 0};
  const Vertex c{{max.x, max.y}, {t1.x, t0.y}, {}, color, static_cast<float>(UiShape::TEXT), 0, 0, 0};
  const Vertex d{{min.x, max.y}, {t0.x, t0.y}, {}, color, static_cast<float>(UiShape::TEXT), 0, 0, 0};
  _vertices.insert(_vertices.end(), {a, b, c, a, c, d});
  Extend(FLAT, 6);
}

void UiRenderer::PushPicture(glm::vec2 center, glm::vec2 half, glm::vec2 scale, const Color& color, int picture,
                             float unit) {
  // Pictures (icons, the coin) are badges with a shadow that reaches a little past the rectangle: a quarter
  // of the short side and a pixel.
  const auto margin = [](glm::vec2 h) { return 0.5f * std::min(h.x, h.y) + 1.0f; };
  constexpr float STILL = 1e-3f;
  const bool atRest = std::abs(scale.x - 1.0f) < STILL && std::abs(scale.y - 1.0f) < STILL;
  const glm::vec2 restHalf = atRest ? half : half / scale;
  glm::vec2 at = center;
  glm::vec2 phase{0.0f};
  if (atRest) {
    // The nearest centre a whole or half pixel off the grid, as the cell's is: every pixel then reads one
    // texel exactly, the picture the program would draw there.
    at = glm::round(center * 2.0f) * 0.5f;
    phase = at - 2.0f * glm::floor(at * 0.5f);
  }
  // The first frame draws them where they stand: the cache's framebuffer costs a software rasteriser
  // draw-time code of its own (about 30 ms on llvmpipe), which the first frame should not wait for.
  const UiPictureCache::Cell* cell = _picturesCached && _drawnOnce
                                         ? _pictures.Find(picture, restHalf, restHalf + margin(restHalf), phase, color)
                                         : nullptr;
  if (cell != nullptr) {
    // Texel t of the cell goes to at + (t - centre) * scale.
    const glm::vec2 lo(cell->min);
    const glm::vec2 hi(cell->min + cell->size);
    const glm::vec2 texels[6] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    for (const glm::vec2& t : texels) {
      _vertices.push_back(Vertex{at + (t - cell->center) * scale, t, restHalf, color,
                                 static_cast<float>(UiShape::PICTURE), 0.0f, unit, static_cast<float>(picture)});
    }
    Extend(CACHED, 6);
    return;
  }
  // No room in the cache even after making some: drawn by the pictures' program where it stands.
  PushQuad(center, half, margin(half), color, UiShape::PICTURE, 0.0f, unit, static_cast<float>(picture), PICTURES);
}

void UiRenderer::FillPictureCache(Scene& scene) {
  if (_pictures.nPlaced() == 0) return;
  _pictures.Upload();
  bool cleared = false;
  const std::vector<UiPictureCache::Cell> cells = _pictures.TakeQueued(cleared);
  if (cells.empty() && !cleared) return;
  GLint read = 0;
  GLint draw = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glBindFramebuffer(GL_FRAMEBUFFER, _pictures.framebuffer());
  const int side = _pictures.size();
  glViewport(0, 0, side, side);
  if (cleared) {
    GLfloat clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  }
  Shader* shader = cells.empty() ? nullptr : ShaderFor(PICTURES, scene);
  if (shader != nullptr) {
    _cellVertices.clear();
    const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const UiPictureCache::Cell& cell : cells) {
      for (const glm::vec2& corner : corners) {
        const glm::vec2 local = corner * cell.reach;
        _cellVertices.push_back(Vertex{cell.center + local, local, cell.half, cell.color,
                                       static_cast<float>(UiShape::PICTURE), 0.0f, 1.0f,
                                       static_cast<float>(cell.picture)});
      }
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The screens' own blending over the cleared cell stores premultiplied colour, so that an animation's
    // scaled quad filters without dark fringes.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_cellVertices.size() * sizeof(Vertex)), _cellVertices.data(),
                 GL_STREAM_DRAW);
    shader->Use();
    shader->Set("uViewport", glm::vec2(static_cast<float>(side)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_cellVertices.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
}

void UiRenderer::Report(Scene& scene, const std::string& line) {
  // The same problem comes up again in each frame, so a line is logged only when it is new to the
  // set. Unload does not empty the set, so a reload does not repeat old lines.
  if (_reported.insert(line).second) scene.runtime().log().Warn(line);
}

}  // namespace isle
