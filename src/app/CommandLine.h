#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace isle {

/// The options of the `islestack` program.
struct CommandLine {
  bool help = false;
  bool validateContent = false;
  bool headless = false;
  bool fullscreen = false;
  std::filesystem::path screenshot;  ///< saved after the last of --frames N frames
  std::filesystem::path dataDir;     ///< empty: the per-user preference path
  int frames = 0;                    ///< frames to run before quitting; 0: until the window closes
  bool autoplay = false;             ///< the bot plays
  bool monkey = false;               ///< the monkey plays and checks the game's invariants
  int seconds = 60;                  ///< game seconds the monkey plays
  int stages = 3;                    ///< stages the bot plays before it stops
  std::optional<std::int32_t> seed;  ///< varies the bot's aim and the monkey's choices
  /// The options of `args`, or what is wrong with them (an unknown option, a missing or malformed value, or
  /// options that cannot go together).
  static Result<CommandLine> Parse(const std::vector<std::string>& args);
  static const char* Usage();
};

}  // namespace isle
