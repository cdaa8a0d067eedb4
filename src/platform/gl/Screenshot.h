#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/foundation/Color.h"
#include "platform/foundation/Result.h"

namespace isle {

/// Pixels read back from the default framebuffer, and PNG files written from them.
class Screenshot {
 public:
  /// An RGBA image, 8 bits a channel, top row first (as it is seen, not as GL stores it).
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    /// The pixel at column x, row y from the top; x and y must lie inside the image.
    Color At(int x, int y) const;
  };

  /// The default framebuffer's pixels from its bottom-left corner to `size`. Call it after drawing and
  /// before presenting: what a swap leaves in the back buffer is undefined.
  static Image Read(glm::ivec2 size);
  /// Writes `image` as an 8-bit RGB PNG (the window is opaque, so alpha is dropped); a failure saying why
  /// when the file cannot be written.
  static Result<void> WritePng(const Image& image, const std::filesystem::path& file);
  /// Read, then WritePng.
  static Result<void> Save(glm::ivec2 size, const std::filesystem::path& file);
};

}  // namespace isle
