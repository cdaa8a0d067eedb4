#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/foundation/Color.h"

namespace isle {

/// The screens' pictures, each drawn once into one texture at the size it is shown, so that a frame draws
/// an icon as a textured quad instead of running the pictures' program over its pixels: the program
/// evaluates every picture's code at each pixel, which a GPU skips by branching but a software rasteriser
/// pays in full, so the menu's few icons used to cost more than the 3D scene behind them.
///
/// A picture depends only on the pixel it is evaluated at, its half size and its colour, so that is the
/// key, with its centre's offset from an even pixel corner (in half pixels) so that a widget at rest
/// reads back pixel for pixel as the program drew it. A widget scaled by an animation keeps the cell of its size
/// at rest and is drawn scaled from it: the pop in and out of a panel draws nothing new.
///
/// Placing cells needs no GL context; Upload and the texture need the one that draws with it. Cells are
/// packed in shelves; when the texture is full, MakeRoom drops them all (and grows the texture when the
/// frame's own pictures fill much of it), and the frame is laid out again. Not thread-safe.
class UiPictureCache {
 public:
  static constexpr int INITIAL_SIZE = 512;  ///< texels per side of the first texture
  static constexpr int MAX_SIZE = 2048;     ///< texels per side; the most it grows to (16 MB)

  /// Where one drawn picture sits, texels from the texture's lower-left corner.
  struct Cell {
    glm::ivec2 min{0};         ///< lower-left corner of the whole cell, its clear border included
    glm::ivec2 size{0};        ///< the whole cell
    glm::vec2 center{0.0f};    ///< the picture's centre
    glm::vec2 half{0.0f};      ///< the half size it is drawn at (whole sixteenths of a pixel)
    glm::vec2 reach{0.0f};     ///< from the centre to the edge of what the picture may draw (its shadow)
    Color color;               ///< the colour it is drawn in (whole steps of 1/255, opaque)
    int picture = 0;           ///< the picture's place in the sprite set
    std::uint64_t usedIn = 0;  ///< the last frame that drew it
  };

  UiPictureCache();
  UiPictureCache(const UiPictureCache&) = delete;
  UiPictureCache& operator=(const UiPictureCache&) = delete;
  ~UiPictureCache();

  /// Starts a frame's layout: the cells it finds count as in use by it.
  void BeginFrame();
  /// The cell of `picture` at `half` pixels (its size at rest) in `color` (alpha left out), centred
  /// `phase` (0, 0.5, 1 or 1.5 per axis) from an even texel corner, with room for `reach` pixels from its centre (what
  /// it draws past its rectangle, a function of `half`): found, or placed and queued for TakeQueued. Valid until the
  /// next Find, BeginFrame or MakeRoom. nullptr when the texture has no room left: see full() and MakeRoom.
  const Cell* Find(int picture, glm::vec2 half, glm::vec2 reach, glm::vec2 phase, const Color& color);
  /// Whether a Find since the last MakeRoom found no room.
  bool full() const { return _full; }
  /// After a full frame: drops every cell, so that only what is shown now comes back, and doubles the
  /// texture (up to MAX_SIZE) when this frame's own pictures would fill more than half of it. False,
  /// keeping every cell, when even that cannot help (the frame's pictures overflow the largest texture):
  /// what does not fit is then for the caller to draw another way.
  bool MakeRoom();
  /// Cells placed since the last TakeQueued, to be drawn into the texture; the texture is to be cleared
  /// first when `cleared` comes back true (new, grown, or every cell dropped).
  std::vector<Cell> TakeQueued(bool& cleared);

  /// Texels per side of the texture.
  int size() const { return _size; }
  /// Cells held.
  std::size_t nCells() const { return _cells.size(); }
  /// Pictures placed since the cache was made: each one is a pass of the pictures' program over its cell.
  std::size_t nPlaced() const { return _nPlaced; }

  /// Creates (or resizes) the texture and its framebuffer to size(). Needs a current GL context.
  void Upload();
  /// The GL texture (premultiplied alpha) and a framebuffer drawing into it; 0 before the first Upload.
  unsigned texture() const { return _texture; }
  unsigned framebuffer() const { return _framebuffer; }
  /// Frees the GL objects (the context that made them must be current) and every cell. Safe to call twice.
  void Unload();

 private:
  struct Key {
    int picture;
    glm::ivec2 half16;  ///< half size in sixteenths of a pixel
    std::uint32_t rgb;  ///< 8 bits each
    glm::ivec2 phase;   ///< the centre's offset from an even texel corner, in half texels (0 to 3)
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;  ///< first free column
  };

  /// A free spot of `size`, or false.
  bool Pack(glm::ivec2 size, glm::ivec2& at);
  void Clear();

  int _size = INITIAL_SIZE;
  std::unordered_map<Key, Cell, KeyHash> _cells;
  std::vector<Shelf> _shelves;
  std::vector<Cell> _queued;
  bool _cleared = true;  ///< the texture is to be cleared before the queued cells are drawn
  bool _full = false;
  std::uint64_t _frame = 1;
  long long _usedArea = 0;    ///< texels of the cells this frame has found so far
  long long _wantedArea = 0;  ///< texels of the cells this frame found no room for
  std::size_t _nPlaced = 0;
  unsigned _texture = 0;
  unsigned _framebuffer = 0;
  int _textureSize = 0;
};

}  // namespace isle
