/*
 * Saves linked GL programs as files and loads them back. A caller derives a key from the two stage
 * sources and tries Load with it; after a miss it builds the program itself and hands it to Store
 * under the same key. Both directions share one layout of magic, header and binary, so a change to
 * what Store writes must be matched in Load. The constructor decides once whether the context can
 * do this at all, and Load and Store return at once when it cannot.
 */
#include "platform/gl/ProgramCache.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "platform/os/Log.h"

namespace isle {

namespace {

constexpr std::array<char, 8> MAGIC = {'I', 'S', 'L', 'E', 'P', 'R', 'G', '1'};

/// The file: MAGIC, then these, then the driver's binary.
struct Header {
  // Written and read as raw memory, so the order and widths of these fields are the file format: 8
  // + 8 + 4 + 4 = 24 bytes, with no padding.
  std::uint64_t key;
  std::uint64_t checksum;  ///< of the binary
  std::uint32_t format;    ///< the driver's binary format
  std::uint32_t length;    ///< bytes of the binary
};

// Passing an earlier result as `hash` continues it: Fnv1a(b, Fnv1a(a)) equals the hash of a and b
// joined. The cast keeps bytes above 127 from being sign-extended into the upper bits.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 14695981039346656037ull) {
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// glGetString gives null on an error, which a std::string must not be built from.
std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "";
}

}  // namespace

ProgramCache::ProgramCache(std::filesystem::path directory, Log& log) : _directory(std::move(directory)), _log(log) {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  // Epoxy reports versions as ten times the major plus the minor, so 41 is GL 4.1 and 30 is GLES
  // 3.0.
  const bool hasCall = epoxy_is_desktop_gl()
                           ? (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary"))
                           : epoxy_gl_version() >= 30;
  _enabled = hasCall && formats > 0;
  _driver = GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" + GlString(GL_VERSION) + "\n";
}

std::uint64_t ProgramCache::Key(std::string_view vertexSource, std::string_view fragmentSource) const {
  // The stages' lengths go in too, so that no two different pairs join into the same text.
  const std::string lengths = std::to_string(vertexSource.size()) + ":" + std::to_string(fragmentSource.size());
  // Hashed from the inside out: driver, lengths, vertex, fragment. Sources "ab" + "c" and "a" +
  // "bc" join alike, but their lengths "2:1" and "1:2" set them apart.
  return Fnv1a(fragmentSource, Fnv1a(vertexSource, Fnv1a(lengths, Fnv1a(_driver))));
}

std::filesystem::path ProgramCache::FileOf(std::uint64_t key) const {
  return _directory / fmt::format("{:016x}.bin", key);
}

bool ProgramCache::Load(std::uint64_t key, unsigned int program) {
  if (!_enabled) return false;
  const std::filesystem::path file = FileOf(key);
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;  // not kept yet: the usual case on a first start
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto reject = [&](const std::string& reason) {
    _log.Write(fmt::format("Shader cache: {} {}; building the program from its source", file.string(), reason));
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return false;
  };
  Header header{};
  // The size test comes first, so that the comparison and the header copy below stay within the
  // bytes read: at least 8 + 24 = 32.
  if (bytes.size() < MAGIC.size() + sizeof header || std::memcmp(bytes.data(), MAGIC.data(), MAGIC.size()) != 0) {
    return reject("is not a program file of this game");
  }
  std::memcpy(&header, bytes.data() + MAGIC.size(), sizeof header);
  const char* binary = bytes.data() + MAGIC.size() + sizeof header;
  const std::size_t length = bytes.size() - MAGIC.size() - sizeof header;
  if (header.key != key) return reject("was made for another program");
  if (header.length != length) return reject("is cut short or too long");
  if (Fnv1a(std::string_view(binary, length)) != header.checksum) return reject("does not match its checksum");
  // Clears errors left by earlier calls, which would otherwise be blamed on this binary.
  while (glGetError() != GL_NO_ERROR) {
  }
  glProgramBinary(program, header.format, binary, static_cast<GLsizei>(length));
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (glGetError() != GL_NO_ERROR || linked != GL_TRUE) return reject("was refused by the driver");
  return true;
}

void ProgramCache::Store(std::uint64_t key, unsigned int program) {
  if (!_enabled) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> binary(static_cast<std::size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, binary.data());
  if (written <= 0) return;
  // The driver may write less than it announced; the checksum and length must cover just the
  // written bytes, since Load compares them with the rest of the file.
  binary.resize(static_cast<std::size_t>(written));
  const Header header{key, Fnv1a(std::string_view(binary.data(), binary.size())), format,
                      static_cast<std::uint32_t>(binary.size())};
  // A failure here is not tested: the stream below then cannot open, and that is logged.
  std::error_code error;
  std::filesystem::create_directories(_directory, error);
  const std::filesystem::path file = FileOf(key);
  // Written aside and renamed over, so that a start never reads half a file.
  const std::filesystem::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(MAGIC.data(), MAGIC.size());
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(binary.data(), static_cast<std::streamsize>(binary.size()));
    if (!out) {
      _log.Write(
          fmt::format("Shader cache: cannot write {}; the program is built from source next time", partial.string()));
      std::filesystem::remove(partial, error);
      return;
    }
  }
  // Replaces a file already kept under this key; if that fails, only the partial one is removed.
  std::filesystem::rename(partial, file, error);
  if (error) std::filesystem::remove(partial, error);
}

}  // namespace isle
