/*
 * Tests that linked GL programs are kept on disk and reused, on a hidden 16x16 context shared by
 * the suite. SetUp makes the context current and hands the fixture's cache to Shader, so the
 * builds in DrawRed go through it; TearDown takes it away again. The helpers find, read and
 * overwrite the stored file, and the tests judge the outcome by the drawn pixel, the file and the
 * log. Where the context has no program binary format the tests are skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "TestRuntime.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/ProgramCache.h"
#include "platform/gl/Shader.h"
#include "platform/os/Log.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

// One triangle that covers the screen without a vertex buffer: ids 0, 1 and 2 give (-1, -1), (3,
// -1) and (-1, 3).
constexpr const char* VERTEX = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* FRAGMENT = R"(
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = uColor; }
)";

class ProgramCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto context = GlContext::CreateHidden({16, 16});
    if (context) {
      _context = std::move(*context);
    } else {
      _contextError = context.error();
    }
  }
  static void TearDownTestSuite() { _context.reset(); }
  void SetUp() override {
    ASSERT_NE(_context, nullptr) << _contextError;
    _context->MakeCurrent();
    if (!cache.enabled()) GTEST_SKIP() << "the context offers no program binary format";
    Shader::UseCache(&cache);
  }
  // Shader was given the address of a member of this fixture, so it must let go of it before the
  // fixture is destroyed.
  void TearDown() override { Shader::UseCache(nullptr); }

  /// Builds the program and draws the screen in `color` with it; returns the red of the drawn pixel.
  int DrawRed(float red) {
    auto built = Shader::Create("fill", VERTEX, FRAGMENT);
    EXPECT_TRUE(built) << built.error();
    if (!built) return -1;
    const auto& shader = *built;
    GLuint vertexArray = 0;
    // A core profile draws nothing without a bound vertex array, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    shader->Use();
    shader->Set("uColor", glm::vec4(red, 0.0f, 0.0f, 1.0f));
    glViewport(0, 0, 16, 16);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    unsigned char pixel[4] = {};
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glDeleteVertexArrays(1, &vertexArray);
    return pixel[0];
  }
  // The key covers the sources with the version header in front; without the header the path would
  // be one that no build here writes.
  fs::path File() const {
    return cache.FileOf(cache.Key(Shader::VersionHeader() + VERTEX, Shader::VersionHeader() + FRAGMENT));
  }
  // A missing file reads as empty, so it cannot pass for the stored program.
  std::vector<char> Bytes() const {
    std::ifstream in(File(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Write(const std::vector<char>& bytes) const {
    std::ofstream(File(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  bool Logged(const std::string& reason) const {
    const auto lines = log.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(File().string()) != std::string::npos && line.find(reason) != std::string::npos;
    });
  }

  static inline std::unique_ptr<GlContext> _context;
  static inline std::string _contextError;
  // The cache is built from dir and log, so it is declared after them and destroyed before them.
  test::TempDir dir;
  Log log;
  ProgramCache cache{dir.path() / "shader-cache", log};
};

TEST_F(ProgramCacheTest, AProgramBuiltFromSourceIsKeptAndTheNextBuildLinksFromTheFile) {
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(DrawRed(1.0f), 255);
  ASSERT_TRUE(fs::exists(File()));
  const GLuint program = glCreateProgram();
  EXPECT_TRUE(cache.Load(cache.Key(Shader::VersionHeader() + VERTEX, Shader::VersionHeader() + FRAGMENT), program));
  glDeleteProgram(program);
  // A build from source would store the file again: pinned to a time no write leaves, it shows which happened.
  const auto pinned = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(File(), pinned);
  // Built again, from the file: it draws the same.
  EXPECT_EQ(DrawRed(0.0f), 0);
  EXPECT_EQ(DrawRed(1.0f), 255);
  EXPECT_EQ(fs::last_write_time(File()), pinned) << "linked from the file, not built and stored again";
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ProgramCacheTest, ADamagedFileIsLoggedRemovedAndTheProgramBuiltFromSourceAgain) {
  ASSERT_EQ(DrawRed(1.0f), 255);
  const std::vector<char> good = Bytes();
  // Guards the edits below, which touch bytes 8 and 24 and cut 7 from the end.
  ASSERT_GT(good.size(), 40u);
  struct Case {
    const char* reason;
    std::vector<char> bytes;
  };
  std::vector<char> flipped = good;
  flipped.back() = static_cast<char>(flipped.back() ^ 0x5a);
  std::vector<char> cut(good.begin(), good.end() - 7);
  std::vector<char> foreign = good;
  foreign[0] = 'X';
  std::vector<char> otherProgram = good;
  otherProgram[8] = static_cast<char>(otherProgram[8] ^ 1);  // the key it was made for
  std::vector<char> otherFormat = good;
  otherFormat[24] = static_cast<char>(otherFormat[24] ^ 0x33);  // the driver's binary format
  // Each kind of damage must be reported with its own reason: the altered format, for instance,
  // has to reach the driver and not be taken for a bad checksum.
  for (const Case& c :
       {Case{"does not match its checksum", flipped}, Case{"is cut short or too long", cut},
        Case{"is not a program file of this game", foreign}, Case{"was made for another program", otherProgram},
        Case{"was refused by the driver", otherFormat}}) {
    Write(c.bytes);
    EXPECT_EQ(DrawRed(1.0f), 255) << c.reason;
    EXPECT_TRUE(Logged(c.reason)) << c.reason;
    EXPECT_EQ(Bytes(), good) << c.reason << ": kept again from the program built from source";
  }
}

TEST_F(ProgramCacheTest, OtherSourcesHaveOtherFiles) {
  // Both pairs join to "abc", so the key must also depend on where the first source ends.
  EXPECT_NE(cache.Key("a", "bc"), cache.Key("ab", "c"));
  EXPECT_NE(cache.Key(VERTEX, FRAGMENT), cache.Key(VERTEX, std::string(FRAGMENT) + " "));
}

}  // namespace
}  // namespace isle
