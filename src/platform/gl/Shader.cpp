/*
 * Turns shader text into linked GL programs and sets their uniforms. FromFiles expands the
 * includes of both stages and passes the text to Create, which adds the version header, then
 * either loads the program from the cache or compiles, links and stores it. The cache pointer and
 * the two build tallies are shared by all shaders of the process. Once built, a shader must be
 * made current with Use before its setters are called, since they write to whichever program is
 * current.
 */
#include "platform/gl/Shader.h"

#include <ctime>
#include <set>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/ProgramCache.h"

namespace isle {

namespace {

// Not owned, and like the tallies below not guarded by a lock, so builds on two threads must not
// overlap.
ProgramCache* cache = nullptr;
int nBuilt = 0;
double buildCpuMillis = 0.0;

double ThreadCpuMillis() {
  timespec t{};
  // Counts only the time this thread really ran, so waiting, or work the driver does on threads of
  // its own, is left out.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

/// Adds the thread's CPU time from its making to its end to the build tally.
class BuildTimer {
 public:
  BuildTimer() : _start(ThreadCpuMillis()) {}
  BuildTimer(const BuildTimer&) = delete;
  BuildTimer& operator=(const BuildTimer&) = delete;
  // Done in the destructor so that every way out of Create is counted, failures and cache hits
  // included.
  ~BuildTimer() { buildCpuMillis += ThreadCpuMillis() - _start; }

 private:
  double _start;
};

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // GL counts the terminating zero in the length, so 1 also means an empty log.
  if (length <= 1) return "(no info log)";
  std::vector<GLchar> text(static_cast<std::size_t>(length));
  if (isProgram) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return std::string(text.data());
}

// Returns 0 with the reason in `log` when the stage does not compile; GL never gives a real shader
// that name. On success the caller owns the shader and must delete it.
GLuint CompileStage(GLenum stage, const std::string& full, std::string& log) {
  const GLchar* text = full.c_str();
  const auto length = static_cast<GLint>(full.size());
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    log = InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

Result<void> ExpandInto(std::string_view file, const Shader::Files& files, std::set<std::string, std::less<>>& seen,
                        std::string& out) {
  // Entering the name before reading the file is what stops include cycles: a file that includes
  // itself, directly or through others, adds nothing the second time.
  if (!seen.insert(std::string(file)).second) return {};
  const std::string_view text = files(file);
  if (text.empty()) {
    return Fail("shader file \"" + std::string(file) + "\" not found");
  }
  constexpr std::string_view INCLUDE = "#include \"";
  for (std::size_t at = 0; at < text.size();) {
    // Without a final newline, find gives npos and the line runs to the end of the text; `at` then
    // passes the size and the loop ends.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.substr(0, INCLUDE.size()) == INCLUDE && line.find('"', INCLUDE.size()) != std::string_view::npos) {
      // For `#include "noise.glsl"` the name starts at 10 and the closing quote is at 20, so 10
      // characters are taken. The directive must start its line; an indented one is copied as
      // ordinary text.
      const std::string_view included = line.substr(INCLUDE.size(), line.find('"', INCLUDE.size()) - INCLUDE.size());
      if (auto expanded = ExpandInto(included, files, seen, out); !expanded) return expanded;
    } else {
      out.append(line);
      out.push_back('\n');
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

Result<std::string> Shader::Expand(std::string_view file, const Files& files) {
  // A new set for each call, so a file included by both stages appears in each of them.
  std::set<std::string, std::less<>> seen;
  std::string out;
  if (auto expanded = ExpandInto(file, files, seen, out); !expanded) return Fail(expanded.error());
  return out;
}

Result<std::unique_ptr<Shader>> Shader::FromFiles(std::string_view name, std::string_view vertexFile,
                                                  std::string_view fragmentFile, std::string_view defines,
                                                  const Files& files) {
  const auto vertex = Expand(vertexFile, files);
  if (!vertex) return Fail(vertex.error());
  const auto fragment = Expand(fragmentFile, files);
  if (!fragment) return Fail(fragment.error());
  // The defines are joined straight to the file's text, so a non-empty string must end in a
  // newline. They come first so that included files see them too.
  return Create(name, std::string(defines) + *vertex, std::string(defines) + *fragment);
}

std::string Shader::VersionHeader() {
  // GLSL wants #version ahead of all other code. ES also gives fragment shaders no default
  // precision for float, and none for sampler2DShadow, so they are declared here.
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
}

int Shader::BuildCount() { return nBuilt; }

double Shader::BuildCpuMillis() { return buildCpuMillis; }

void Shader::UseCache(ProgramCache* programCache) { cache = programCache; }

Result<std::unique_ptr<Shader>> Shader::Create(std::string_view name, std::string_view vertexSource,
                                               std::string_view fragmentSource) {
  const std::string vertexText = VersionHeader() + std::string(vertexSource);
  const std::string fragmentText = VersionHeader() + std::string(fragmentSource);
  // The constructor is private, which rules out make_unique. Until a program is ready _program
  // stays 0, so an early return destroys the shader without touching GL.
  std::unique_ptr<Shader> shader(new Shader());
  shader->_name = std::string(name);
  // Counted before anything can fail, so attempts that fail are in the tally as well.
  ++nBuilt;
  const BuildTimer timer;
  const bool cached = cache != nullptr && cache->enabled();
  // Made from the full text, header and defines included, so a change in any of them asks for
  // another program.
  const std::uint64_t key = cached ? cache->Key(vertexText, fragmentText) : 0;
  if (cached) {
    const GLuint program = glCreateProgram();
    if (cache->Load(key, program)) {
      shader->_program = program;
      return shader;
    }
    // A miss drops this program, and the build from source below starts on a new one.
    glDeleteProgram(program);
  }

  std::string log;
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexText, log);
  if (vertex == 0) {
    return Fail("shader \"" + std::string(name) + "\": vertex stage does not compile: " + log);
  }
  const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentText, log);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return Fail("shader \"" + std::string(name) + "\": fragment stage does not compile: " + log);
  }
  const GLuint program = glCreateProgram();
  // The hint must be set before linking to have an effect on the binary that Store reads back.
  if (cached) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // The stages are kept alive by the program from here on.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log is read before the program is deleted, as it goes with it.
    Failure failure = Fail("shader \"" + std::string(name) + "\" does not link: " + InfoLog(program, true));
    glDeleteProgram(program);
    return failure;
  }
  if (cached) cache->Store(key, program);
  shader->_program = program;
  return shader;
}

Shader::~Shader() {
  if (_program != 0) glDeleteProgram(_program);
}

void Shader::Use() const { glUseProgram(_program); }

int Shader::Uniform(std::string_view uniformName) {
  if (const auto found = _locations.find(uniformName); found != _locations.end()) return found->second;
  // GL needs a terminated string, which a view does not promise. The copy is made only on the
  // first lookup, as the map can be searched by view.
  const std::string key(uniformName);
  const GLint location = glGetUniformLocation(_program, key.c_str());
  // A location of -1 is stored too, so a missing uniform does not ask the driver again each frame.
  // Stored locations stay valid because the program is never linked again.
  _locations.emplace(key, location);
  return location;
}

void Shader::Set(std::string_view uniformName, int value) {
  if (const int at = Uniform(uniformName); at >= 0) glUniform1i(at, value);
}
void Shader::Set(std::string_view uniformName, float value) {
  if (const int at = Uniform(uniformName); at >= 0) glUniform1f(at, value);
}
void Shader::Set(std::string_view uniformName, const glm::vec2& value) {
  if (const int at = Uniform(uniformName); at >= 0) glUniform2fv(at, 1, glm::value_ptr(value));
}
void Shader::Set(std::string_view uniformName, const glm::vec3& value) {
  if (const int at = Uniform(uniformName); at >= 0) glUniform3fv(at, 1, glm::value_ptr(value));
}
void Shader::Set(std::string_view uniformName, const glm::vec4& value) {
  if (const int at = Uniform(uniformName); at >= 0) glUniform4fv(at, 1, glm::value_ptr(value));
}
void Shader::Set(std::string_view uniformName, const glm::mat3& value) {
  // GL_FALSE means no transposing: glm stores matrices by column, as GL expects.
  if (const int at = Uniform(uniformName); at >= 0) glUniformMatrix3fv(at, 1, GL_FALSE, glm::value_ptr(value));
}
void Shader::Set(std::string_view uniformName, const glm::mat4& value) {
  if (const int at = Uniform(uniformName); at >= 0) glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(value));
}
void Shader::SetArray(std::string_view uniformName, const glm::vec4* values, int count) {
  // Returns before values[0] is read, so an empty array may come with a null pointer.
  if (count <= 0) return;
  if (const int at = Uniform(uniformName); at >= 0) glUniform4fv(at, count, glm::value_ptr(values[0]));
}

}  // namespace isle
