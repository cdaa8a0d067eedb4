// The command line on any arguments (the input split at NUL bytes): options or an error, never a crash,
// and never options that break their own rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  if (size == 0) args.clear();
  const auto parsed = isle::CommandLine::Parse(args);
  if (!parsed) {
    if (parsed.error().empty()) std::abort();
    return 0;
  }
  const isle::CommandLine& line = *parsed;
  if (line.frames < 0 || line.stages < 0) std::abort();
  if (line.headless && !line.screenshot.empty()) std::abort();
  return 0;
}
