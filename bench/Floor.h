#pragma once
// The floor the benchmarks measure against, and the clocks they read. A figure from a shared, busy machine
// means little alone; beside what the same window costs at the least (a clear and one textured quad over
// all of it), measured in the same run in turns, it becomes a ratio that load moves far less.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <sys/resource.h>
#include <glm/vec2.hpp>

#include "platform/gl/Shader.h"

namespace isle::bench {

/// CPU time of the whole process so far, every thread (a software rasteriser's included), milliseconds.
inline double ProcessCpuMillis() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto millis = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
  };
  return millis(usage.ru_utime) + millis(usage.ru_stime);
}

/// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg has them ("?" where it does not).
inline std::string LoadAverage() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr) return "?";
  double one = 0.0, five = 0.0, fifteen = 0.0;
  const int n = std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen);
  std::fclose(file);
  if (n != 3) return "?";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %.1f %.1f", one, five, fifteen);
  return text;
}

/// The least frame a window can draw: cleared, then one quad over all of it sampling a small texture.
/// Needs a current GL context for its whole life.
class FloorFrame {
 public:
  FloorFrame() = default;
  FloorFrame(const FloorFrame&) = delete;
  FloorFrame& operator=(const FloorFrame&) = delete;
  ~FloorFrame() {
    glDeleteTextures(1, &_texture);
    glDeleteVertexArrays(1, &_vertexArray);
  }

  bool Create(std::string& error) {
    auto shader = Shader::Create("floor",
                                 "out vec2 vUv;\n"
                                 "void main() {\n"
                                 "  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                                 "  vUv = p;\n"
                                 "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
                                 "}\n",
                                 "uniform sampler2D uTexture;\n"
                                 "in vec2 vUv;\n"
                                 "layout(location = 0) out vec4 fragColor;\n"
                                 "void main() { fragColor = texture(uTexture, vUv * 4.0); }\n");
    if (!shader) {
      error = shader.error();
      return false;
    }
    _shader = std::move(*shader);
    std::vector<unsigned char> texels(64 * 64 * 4);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>((i * 37) & 0xff);
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenVertexArrays(1, &_vertexArray);
    return true;
  }

  void Draw(glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _shader->Use();
    _shader->Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glBindVertexArray(_vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }

 private:
  std::unique_ptr<Shader> _shader;
  unsigned int _texture = 0;
  unsigned int _vertexArray = 0;
};

}  // namespace isle::bench
