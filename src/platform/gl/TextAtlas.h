#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/foundation/Result.h"

namespace isle {

/// The glyphs of one font, rasterised on first use into a single-channel atlas texture. Glyphs are cached
/// per size bucket: text of any pixel size is drawn from the nearest bucket at or above it, scaled down a
/// little, so a label that pops in from scale zero renders each glyph once per bucket and not per frame.
///
/// CPU side (Load, GetGlyph, metrics) needs no GL context; Upload and the texture need the context that
/// will draw with it. Not thread-safe: the render thread only.
class TextAtlas {
 public:
  /// One rasterised glyph. Positions are in texels of the atlas; sizes and offsets in pixels of its bucket.
  struct Glyph {
    glm::ivec2 texel{0};      ///< top-left corner of the ink in the atlas
    glm::ivec2 size{0};       ///< ink size in texels; zero for blank glyphs such as a space
    glm::vec2 bearing{0.0f};  ///< the ink's top-left corner from the pen on the baseline (x right, y up)
    float advance = 0.0f;     ///< pen movement to the next glyph, before kerning
  };
  /// Line measures of one bucket, pixels at the bucket size.
  struct Metrics {
    float ascent = 0.0f;     ///< baseline to the top of the tallest glyphs
    float descent = 0.0f;    ///< baseline to the bottom of the lowest glyphs (negative)
    float lineSkip = 0.0f;   ///< baseline to baseline
    float capHeight = 0.0f;  ///< height of a capital letter, for centring text by what the eye sees
  };

  static constexpr int MIN_BUCKET = 8;       ///< pixels; smaller text is drawn from this bucket
  static constexpr int MAX_BUCKET = 360;     ///< pixels; larger text is scaled up from this bucket
  static constexpr int INITIAL_SIZE = 1024;  ///< texels per side when loaded
  static constexpr int MAX_SIZE = 4096;      ///< texels per side; when full at this size the atlas restarts

  TextAtlas();
  TextAtlas(const TextAtlas&) = delete;
  TextAtlas& operator=(const TextAtlas&) = delete;
  ~TextAtlas();

  /// Opens the font file; a failure saying why when it cannot be read as a font.
  Result<void> Load(const std::string& fontPath);
  /// Frees the fonts, the glyphs and the GL texture (which needs the GL context to still be current).
  void Unload();
  bool isLoaded() const { return _loaded; }

  /// The bucket (a pixel size) that text of `pixelSize` pixels is drawn from.
  static int BucketFor(float pixelSize);
  /// The glyph of a code point at a bucket, rasterised on first use. Code points the font lacks show '?'.
  /// The reference stays valid until the next GetGlyph call.
  const Glyph& GetGlyph(int bucket, char32_t codepoint);
  /// Extra pen movement between two glyphs at a bucket (usually negative or zero).
  float Kerning(int bucket, char32_t left, char32_t right);
  /// Line measures of a bucket.
  const Metrics& MetricsOf(int bucket);
  /// The width of one line of text at a bucket: advances and kerning.
  float LineWidth(int bucket, std::u32string_view line);

  /// Texels per side of the atlas.
  glm::ivec2 size() const { return _size; }
  /// The atlas image, one byte of coverage per texel, rows top to bottom.
  const std::vector<std::uint8_t>& texels() const { return _texels; }
  /// Increases whenever the atlas is cleared to make room: glyphs fetched before are no longer in it.
  std::uint32_t generation() const { return _generation; }
  /// Glyphs held, across buckets.
  std::size_t glyphCount() const { return _glyphs.size(); }

  /// Creates the texture on first use and sends the glyphs added since the last call. Needs a current GL
  /// context; call it before drawing with the texture.
  void Upload();
  /// The GL texture name; 0 before the first Upload.
  unsigned texture() const { return _texture; }

  /// UTF-8 to code points; malformed bytes become U+FFFD.
  static std::u32string DecodeUtf8(std::string_view text);

 private:
  struct Fonts;
  struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;  ///< first free column
  };

  /// Finds room for a w x h block; grows or clears the atlas when needed. False when it can never fit.
  bool Allocate(int w, int h, glm::ivec2& at);
  void Grow();
  void Clear();
  Glyph Rasterise(int bucket, char32_t codepoint);
  void MarkDirty(int y0, int y1);

  std::unique_ptr<Fonts> _fonts;
  bool _loaded = false;
  std::unordered_map<std::uint64_t, Glyph> _glyphs;
  std::unordered_map<int, Metrics> _metrics;
  glm::ivec2 _size{0};
  std::vector<std::uint8_t> _texels;
  std::vector<Shelf> _shelves;
  int _nextShelfY = 0;
  std::uint32_t _generation = 0;
  int _dirtyY0 = 0;
  int _dirtyY1 = 0;           ///< rows [_dirtyY0, _dirtyY1) changed since the last Upload
  bool _textureStale = true;  ///< the texture must be created again at the atlas's size
  unsigned _texture = 0;
  glm::ivec2 _textureSize{0};
};

}  // namespace isle
