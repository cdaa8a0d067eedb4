/*
 * Reads the window's pixels into memory and encodes them as a PNG through libpng. Read flips GL's
 * rows into top-first order, and WritePng drops the alpha and hands libpng one pointer per row. A
 * size without pixels travels through as an empty image, which WritePng turns into a failure, so
 * Save needs no check of its own.
 */
#include "platform/gl/Screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <epoxy/gl.h>
#include <png.h>

namespace isle {

Color Screenshot::Image::At(int x, int y) const {
  // Four bytes a pixel, row after row: in an image 4 wide, x = 1 and y = 2 start at byte (2 * 4 +
  // 1) * 4 = 36.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  constexpr float TO_UNIT = 1.0f / 255.0f;
  return {static_cast<float>(rgba[i]) * TO_UNIT, static_cast<float>(rgba[i + 1]) * TO_UNIT,
          static_cast<float>(rgba[i + 2]) * TO_UNIT, static_cast<float>(rgba[i + 3]) * TO_UNIT};
}

Screenshot::Image Screenshot::Read(glm::ivec2 size) {
  Image image;
  if (size.x <= 0 || size.y <= 0) return image;
  image.width = size.x;
  image.height = size.y;
  const std::size_t row = static_cast<std::size_t>(size.x) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(size.y));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Keeps rows tightly packed whatever was set before; an alignment of 8 would pad odd widths and
  // write past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL's first row is the bottom one; images start at the top.
  image.rgba.resize(bottomUp.size());
  for (int y = 0; y < size.y; ++y) {
    // With 3 rows, y = 0 takes GL's row 2, y = 1 takes row 1 and y = 2 takes row 0.
    const auto from = static_cast<std::size_t>(size.y - 1 - y) * row;
    std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * row, bottomUp.data() + from, row);
  }
  return image;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Result<void> Screenshot::WritePng(const Image& image, const std::filesystem::path& file) {
  // Comes before the file is opened, because opening with "wb" would already have emptied an
  // existing one.
  if (image.empty()) {
    return Fail("no pixels to write to " + file.string());
  }
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) {
    return Fail("cannot write " + file.string() + ": " + std::strerror(errno));
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return Fail("libpng could not start writing " + file.string());
  }
  // Sized from width and height but filled by walking rgba, so rgba must hold exactly width *
  // height * 4 bytes.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
  for (std::size_t i = 0, j = 0; i < image.rgba.size(); i += 4, j += 3) {
    rgb[j] = image.rgba[i];
    rgb[j + 1] = image.rgba[i + 1];
    rgb[j + 2] = image.rgba[i + 2];
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = rgb.data() + y * static_cast<std::size_t>(image.width) * 3;

  // libpng reports failures by jumping back here; nothing with a destructor is created after this point.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return Fail("libpng failed writing " + file.string());
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The last bytes may still sit in stdio's buffer, and a full disk can first show here.
  // FileCloser ignores what fclose returns, so this is the last chance to report it.
  if (std::fflush(out.get()) != 0) {
    return Fail("cannot write " + file.string() + ": " + std::strerror(errno));
  }
  return {};
}

Result<void> Screenshot::Save(glm::ivec2 size, const std::filesystem::path& file) { return WritePng(Read(size), file); }

}  // namespace isle
