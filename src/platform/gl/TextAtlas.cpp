/*
 * Rasterises glyphs with SDL_ttf on demand and packs their coverage into one single-channel image
 * that is mirrored in a GL texture. Text sizes are rounded to a fixed set of buckets, and fonts,
 * metrics and glyphs are cached per bucket. GetGlyph goes to Rasterise on a miss, which takes room
 * from Allocate, writes the texels and marks the rows dirty. Load must succeed first, and Upload
 * must run after the glyphs are fetched and before they are drawn, because only Upload touches the
 * texture's contents. When the image is full it grows, and at its largest size it is emptied and
 * filled anew.
 */
#include "platform/gl/TextAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include <glm/common.hpp>

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

namespace isle {

namespace {

constexpr int PADDING = 1;  // empty texels around each glyph, so linear filtering never bleeds a neighbour
constexpr char32_t REPLACEMENT = U'?';

/// Bucket sizes step by about 12%: scaled down by at most that much, text stays sharp.
const std::vector<int>& Buckets() {
  static const std::vector<int> buckets = [] {
    std::vector<int> sizes;
    double size = TextAtlas::MIN_BUCKET;
    while (size < TextAtlas::MAX_BUCKET) {
      const int rounded = static_cast<int>(std::lround(size));
      // Small sizes can round to the same number twice, and the repeat is skipped. The unrounded
      // size carries on, so rounding errors do not add up: 20 gives 22.4 and then 25.088, stored
      // as 22 and 25.
      if (sizes.empty() || rounded > sizes.back()) sizes.push_back(rounded);
      size *= 1.12;
    }
    sizes.push_back(TextAtlas::MAX_BUCKET);
    return sizes;
  }();
  return buckets;
}

std::uint64_t Key(int bucket, char32_t codepoint) {
  // Bucket in the upper half, code point in the lower: bucket 20 with 'A' (65) gives 20 * 2^32 +
  // 65, so no two pairs share a key.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(bucket)) << 32) | codepoint;
}

}  // namespace

struct TextAtlas::Fonts {
  std::string path;
  std::map<int, TTF_Font*> bySize;
  bool ttfStarted = false;

  TTF_Font* At(int bucket) {
    auto it = bySize.find(bucket);
    if (it != bySize.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), bucket);
    if (font != nullptr) TTF_SetFontKerning(font, 1);
    // A null font is remembered too, so a size that does not open is not tried again for each
    // glyph.
    bySize.emplace(bucket, font);
    return font;
  }
  // Fonts are closed before TTF_Quit, as they belong to the library it may shut down.
  ~Fonts() {
    for (auto& [size, font] : bySize) {
      if (font != nullptr) TTF_CloseFont(font);
    }
    // TTF_Init and TTF_Quit count, so other users of SDL_ttf in the process keep it running.
    if (ttfStarted) TTF_Quit();
  }
};

TextAtlas::TextAtlas() = default;

TextAtlas::~TextAtlas() { Unload(); }

Result<void> TextAtlas::Load(const std::string& fontPath) {
  // The old font goes first, so a failed load leaves the atlas empty rather than on the previous
  // font.
  Unload();
  auto fonts = std::make_unique<Fonts>();
  fonts->path = fontPath;
  if (TTF_Init() != 0) {
    return Fail(std::string("SDL_ttf could not start: ") + TTF_GetError());
  }
  // Set only once TTF_Init has succeeded, so the destructor calls TTF_Quit exactly when there is a
  // start to undo.
  fonts->ttfStarted = true;
  // Opening the smallest bucket now makes a missing or broken file fail here rather than at the
  // first glyph.
  if (fonts->At(Buckets().front()) == nullptr) {
    return Fail("cannot open font '" + fontPath + "': " + TTF_GetError());
  }
  _fonts = std::move(fonts);
  _size = glm::ivec2(INITIAL_SIZE);
  _texels.assign(static_cast<std::size_t>(_size.x) * static_cast<std::size_t>(_size.y), 0);
  _shelves.clear();
  _nextShelfY = 0;
  _dirtyY0 = _dirtyY1 = 0;
  _textureStale = true;
  _loaded = true;
  return {};
}

void TextAtlas::Unload() {
  if (_texture != 0) {
    const GLuint name = _texture;
    glDeleteTextures(1, &name);
    _texture = 0;
  }
  _textureSize = glm::ivec2(0);
  _fonts.reset();
  _glyphs.clear();
  _metrics.clear();
  _texels.clear();
  _shelves.clear();
  _size = glm::ivec2(0);
  _loaded = false;
}

int TextAtlas::BucketFor(float pixelSize) {
  const std::vector<int>& buckets = Buckets();
  // Written as a negation so that NaN also ends up in the smallest bucket.
  if (!(pixelSize > static_cast<float>(buckets.front()))) return buckets.front();
  // The smallest bucket at or above the size, allowing 2% so that sizes just over a bucket do not jump up.
  for (int bucket : buckets) {
    // A bucket of 50 still serves a size of 50.9, since 50 * 1.02 is 51; 51.5 goes on to the next
    // one.
    if (static_cast<float>(bucket) * 1.02f >= pixelSize) return bucket;
  }
  return buckets.back();
}

const TextAtlas::Metrics& TextAtlas::MetricsOf(int bucket) {
  auto it = _metrics.find(bucket);
  if (it != _metrics.end()) return it->second;
  Metrics m;
  if (TTF_Font* font = _fonts ? _fonts->At(bucket) : nullptr) {
    m.ascent = static_cast<float>(TTF_FontAscent(font));
    m.descent = static_cast<float>(TTF_FontDescent(font));
    m.lineSkip = static_cast<float>(TTF_FontLineSkip(font));
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    // The top of 'H' above the baseline is the capital height. A font that cannot measure it gets
    // three quarters of its ascent: 20 gives 15.
    m.capHeight = TTF_GlyphMetrics32(font, U'H', &minx, &maxx, &miny, &maxy, &advance) == 0 ? static_cast<float>(maxy)
                                                                                            : m.ascent * 0.75f;
  }
  return _metrics.emplace(bucket, m).first->second;
}

float TextAtlas::Kerning(int bucket, char32_t left, char32_t right) {
  TTF_Font* font = _fonts ? _fonts->At(bucket) : nullptr;
  if (font == nullptr) return 0.0f;
  return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, left, right));
}

// Sums the advances and the kerning between neighbours: advances of 10 and 9 with a kerning of -1
// make 18. Measuring fetches the glyphs, so it can rasterise new ones and even grow or clear the
// atlas.
float TextAtlas::LineWidth(int bucket, std::u32string_view line) {
  float width = 0.0f;
  char32_t previous = 0;
  for (char32_t c : line) {
    if (previous != 0) width += Kerning(bucket, previous, c);
    width += GetGlyph(bucket, c).advance;
    previous = c;
  }
  return width;
}

// The reference lasts no longer than the next Clear or Unload, and fetching another glyph can
// cause a Clear. Glyphs that failed or have no ink are cached as well, so they are not rendered
// again.
const TextAtlas::Glyph& TextAtlas::GetGlyph(int bucket, char32_t codepoint) {
  const std::uint64_t key = Key(bucket, codepoint);
  auto it = _glyphs.find(key);
  if (it != _glyphs.end()) return it->second;
  const Glyph glyph = Rasterise(bucket, codepoint);
  return _glyphs.insert_or_assign(key, glyph).first->second;
}

TextAtlas::Glyph TextAtlas::Rasterise(int bucket, char32_t codepoint) {
  Glyph glyph;
  TTF_Font* font = _fonts ? _fonts->At(bucket) : nullptr;
  if (font == nullptr) return glyph;
  if (TTF_GlyphIsProvided32(font, codepoint) == 0) {
    // Ends the recursion when the font lacks even the replacement; the glyph is then empty.
    if (codepoint == REPLACEMENT) return glyph;
    // The copy shares the replacement's texels, so missing characters take no more room in the
    // image.
    return GetGlyph(bucket, REPLACEMENT);
  }
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) return glyph;
  // Set before rendering, so a space, or a glyph that fails further down, still moves the pen.
  glyph.advance = static_cast<float>(advance);

  SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) return glyph;
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) {
    SDL_FreeSurface(surface);
    return glyph;
  }
  SDL_LockSurface(argb);
  auto alphaAt = [argb](int x, int y) {
    std::uint32_t pixel = 0;
    // Rows are found by pitch because a surface may pad them. Copying the pixel out as a number
    // puts alpha in the top byte on any byte order.
    std::memcpy(&pixel, static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch + x * 4, 4);
    return static_cast<std::uint8_t>(pixel >> 24);
  };
  // The ink's bounding box: blended rendering leaves a full line height of empty rows around it.
  int x0 = argb->w, x1 = -1, y0 = argb->h, y1 = -1;
  for (int y = 0; y < argb->h; ++y) {
    for (int x = 0; x < argb->w; ++x) {
      if (alphaAt(x, y) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  // x1 is still -1 when no pixel had ink, as for a space, and no room is taken.
  if (x1 >= x0) {
    const int w = x1 - x0 + 1;
    const int h = y1 - y0 + 1;
    glm::ivec2 at;
    // May replace _texels and change _size, so row pointers are worked out only afterwards. Ink of
    // 7 by 9 asks for 9 by 11 and starts one texel in from the block's corner.
    if (Allocate(w + 2 * PADDING, h + 2 * PADDING, at)) {
      glyph.texel = at + glm::ivec2(PADDING);
      glyph.size = {w, h};
      for (int y = 0; y < h; ++y) {
        std::uint8_t* row =
            _texels.data() + static_cast<std::size_t>(glyph.texel.y + y) * static_cast<std::size_t>(_size.x);
        for (int x = 0; x < w; ++x) row[glyph.texel.x + x] = alphaAt(x0 + x, y0 + y);
      }
      MarkDirty(at.y, at.y + h + 2 * PADDING);
      // Where SDL_ttf put the pen: a glyph reaching left of it is shifted right by that much, and the
      // baseline sits at the ascent unless the glyph rises above it.
      const int originX = std::max(0, -minx);
      const int baselineRow = TTF_FontAscent(font) + std::max(0, maxy - TTF_FontAscent(font));
      // The ink's offset from the pen, with y as the height of its top above the baseline. With an
      // ascent of 20 and the first ink in row 5, y is 15; with minx = -2 and x0 = 0, x is -2.
      glyph.bearing = {static_cast<float>(x0 - originX), static_cast<float>(baselineRow - y0)};
    }
  }
  SDL_UnlockSurface(argb);
  if (argb != surface) SDL_FreeSurface(argb);
  SDL_FreeSurface(surface);
  return glyph;
}

// Shelf packing: blocks stand side by side on shelves, and new shelves open below the last. When
// neither has room the image is grown or cleared and the search starts over.
bool TextAtlas::Allocate(int w, int h, glm::ivec2& at) {
  // Refused before the loop, so a block that could never fit does not wipe the atlas for nothing.
  if (w > MAX_SIZE || h > MAX_SIZE) return false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The shortest shelf that takes the block without wasting much of its height.
    Shelf* best = nullptr;
    for (Shelf& shelf : _shelves) {
      // A block 12 high takes shelves from 12 to 18 (12 + 4 + 2), so small glyphs do not use up
      // tall shelves.
      if (shelf.height < h || shelf.height > h + h / 3 + 2 || shelf.x + w > _size.x) continue;
      if (best == nullptr || shelf.height < best->height) best = &shelf;
    }
    if (best != nullptr) {
      at = {best->x, best->y};
      best->x += w;
      return true;
    }
    if (_nextShelfY + h <= _size.y && w <= _size.x) {
      _shelves.push_back(Shelf{_nextShelfY, h, w});
      at = {0, _nextShelfY};
      _nextShelfY += h;
      return true;
    }
    if (_size.x < MAX_SIZE) {
      Grow();
    } else {
      Clear();
    }
  }
  return false;
}

void TextAtlas::Grow() {
  const glm::ivec2 old = _size;
  _size = glm::min(_size * 2, glm::ivec2(MAX_SIZE));
  std::vector<std::uint8_t> grown(static_cast<std::size_t>(_size.x) * static_cast<std::size_t>(_size.y), 0);
  // Copied row by row because the stride changes: going from 256 to 512 wide, row 3 moves from
  // byte 768 to byte 1536.
  for (int y = 0; y < old.y; ++y) {
    std::memcpy(grown.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_size.x),
                _texels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(old.x),
                static_cast<std::size_t>(old.x));
  }
  _texels = std::move(grown);
  // Glyph texel positions stay where they were; only the texture must be made again.
  _textureStale = true;
}

void TextAtlas::Clear() {
  _glyphs.clear();
  _shelves.clear();
  _nextShelfY = 0;
  // The padding is never written on its own, so old ink left here would show around new glyphs.
  std::fill(_texels.begin(), _texels.end(), std::uint8_t{0});
  // Glyphs fetched earlier now point at texels that will be reused; the count tells one filling of
  // the image from the next.
  ++_generation;
  _textureStale = true;
}

void TextAtlas::MarkDirty(int y0, int y1) {
  // The range is half open, so equal ends mean nothing is dirty; later marks widen it to one span
  // covering all of them.
  if (_dirtyY1 <= _dirtyY0) {
    _dirtyY0 = y0;
    _dirtyY1 = y1;
  } else {
    _dirtyY0 = std::min(_dirtyY0, y0);
    _dirtyY1 = std::max(_dirtyY1, y1);
  }
}

void TextAtlas::Upload() {
  if (!_loaded) return;
  // Rows are one byte a texel, and GL's default alignment of 4 would misread widths that are not a
  // multiple of it.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (_texture == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    _texture = name;
    _textureStale = true;
  }
  glBindTexture(GL_TEXTURE_2D, _texture);
  if (_textureStale || _textureSize != _size) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _size.x, _size.y, 0, GL_RED, GL_UNSIGNED_BYTE, _texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    _textureSize = _size;
    _textureStale = false;
  } else if (_dirtyY1 > _dirtyY0) {
    // Whole rows are sent so that the source is one unbroken block: a dirty range of 10 to 22
    // sends 12 rows from byte 10 * _size.x.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, _dirtyY0, _size.x, _dirtyY1 - _dirtyY0, GL_RED, GL_UNSIGNED_BYTE,
                    _texels.data() + static_cast<std::size_t>(_dirtyY0) * static_cast<std::size_t>(_size.x));
  }
  _dirtyY0 = _dirtyY1 = 0;
}

std::u32string TextAtlas::DecodeUtf8(std::string_view text) {
  std::u32string out;
  // Each code point uses at least one byte, so this is enough room.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      // The lead byte keeps its low bits and each following byte adds six: C3 A9 gives 3, then 3 *
      // 64 + 0x29 = 0xE9.
      cp = b0 & 0x1Fu;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0Fu;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07u;
      extra = 3;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The whole sequence must lie inside the text, which keeps the loop below from reading past
    // the end.
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3Fu);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Only the lead byte is skipped, so a valid character right after a broken sequence is still
      // found. E2 82 at the end of the text gives two replacement characters.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace isle
