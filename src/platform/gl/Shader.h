#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/foundation/Result.h"

namespace isle {

class ProgramCache;

/// The text of one of the platform's shader files (src/platform/gl/shaders), put into the program at build
/// time; an empty view for a name it does not hold.
std::string_view PlatformShaderFile(std::string_view fileName);

/// A linked GL program from one vertex and one fragment stage. Sources are written without a #version
/// line: the version header of the current context is put in front ("#version 330 core" on desktop GL,
/// "#version 300 es" with default precisions on GLES), so shaders must keep to what both languages have.
/// Needs a current context for its whole life.
class Shader {
 public:
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  ~Shader();

  /// Compiles and links; on failure, the reason names the shader, the stage and the GL info log.
  static Result<std::unique_ptr<Shader>> Create(std::string_view name, std::string_view vertexSource,
                                                std::string_view fragmentSource);
  /// Where shader files are found by name: the platform's own, or a game's that falls back to them.
  using Files = std::function<std::string_view(std::string_view fileName)>;
  /// Compiles and links shader files. Each stage is the version header, then `defines`, then the file with
  /// every `#include "name"` line replaced by that file (each file at most once per stage). On failure,
  /// the reason names the shader, the stage and the GL info log, or the file not found.
  static Result<std::unique_ptr<Shader>> FromFiles(std::string_view name, std::string_view vertexFile,
                                                   std::string_view fragmentFile, std::string_view defines,
                                                   const Files& files = PlatformShaderFile);
  /// A stage's text from a file as FromFiles puts it together, without the version header; a failure
  /// naming the file when one is missing.
  static Result<std::string> Expand(std::string_view file, const Files& files);
  /// Programs are linked from `cache` when it holds them and kept there when they are built from source;
  /// nullptr (the default) builds every program from source. The window sets the game's cache for its
  /// context; the cache must outlive every Create that follows.
  static void UseCache(ProgramCache* cache);
  /// Programs built so far in this process, compiled or linked from the cache (frame traces mark the frames
  /// that built one).
  static int BuildCount();
  /// CPU time of the calling threads spent building programs so far (compiling, linking, or loading from
  /// the cache), milliseconds: the start-up's breakdown shows what the first frame's programs cost.
  static double BuildCpuMillis();
  /// The #version line (and precisions) for the current context.
  static std::string VersionHeader();

  void Use() const;
  /// The uniform's location, looked up once and cached; -1 for a uniform the program does not have (or
  /// that the compiler dropped), which every setter below ignores.
  int Uniform(std::string_view uniformName);

  void Set(std::string_view uniformName, int value);
  void Set(std::string_view uniformName, float value);
  void Set(std::string_view uniformName, const glm::vec2& value);
  void Set(std::string_view uniformName, const glm::vec3& value);
  void Set(std::string_view uniformName, const glm::vec4& value);
  void Set(std::string_view uniformName, const glm::mat3& value);
  void Set(std::string_view uniformName, const glm::mat4& value);
  /// A uniform array of vec4 from its first element.
  void SetArray(std::string_view uniformName, const glm::vec4* values, int count);

  unsigned int program() const { return _program; }
  const std::string& name() const { return _name; }

 private:
  Shader() = default;

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  unsigned int _program = 0;
  std::string _name;
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> _locations;
};

}  // namespace isle
