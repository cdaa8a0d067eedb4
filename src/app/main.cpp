#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "content/ContentValidator.h"
#include "platform/Runtime.h"

namespace {

int ValidateContent(isle::Runtime& runtime) {
  const auto result = isle::ContentValidator::Validate(runtime);
  for (const auto& line : result.checked) std::printf("ok  %s\n", line.c_str());
  if (result.fault) {
    std::fprintf(stderr, "islestack: %s\n", result.fault->c_str());
    return 1;
  }
  std::printf("content is valid: %zu items checked\n", result.checked.size());
  return 0;
}

int RunHeadless(isle::Runtime& runtime, int frames) {
  constexpr float kFrameSeconds = 1.0f / 60.0f;
  for (int i = 0; i < frames; ++i) runtime.Step(kFrameSeconds);
  std::printf("ran %d frames headless (%.2f s of game time)\n", frames,
              static_cast<double>(runtime.clock().time()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto line = isle::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (line.error) {
    std::fprintf(stderr, "islestack: %s\n\n%s", line.error->c_str(), isle::CommandLine::Usage());
    return 2;
  }
  if (line.help) {
    std::fputs(isle::CommandLine::Usage(), stdout);
    return 0;
  }
  isle::Runtime runtime(isle::RuntimeConfig{line.dataDir, {}, true});
  if (line.validateContent) return ValidateContent(runtime);
  return RunHeadless(runtime, line.frames > 0 ? line.frames : 600);
}
