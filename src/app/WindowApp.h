#pragma once

#include <filesystem>

#include "app/CommandLine.h"

namespace isle {

/// The game in a window: the session stepped with the measured frame time, drawn by the scene and UI
/// renderers, heard through the sound device, played with the mouse, a touch screen and the keyboard.
class WindowApp {
 public:
  WindowApp() = delete;
  /// Runs until the window closes (or after --frames N); returns the process's exit status.
  static int Run(const CommandLine& line, const std::filesystem::path& dataDir);
};

}  // namespace isle
