#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/scene/Runtime.h"

namespace isle::fuzz {

/// A scratch directory of the fuzzing process (on /dev/shm when there is one: each input is a file write).
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    auto path = base / ("islestack-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path, error);
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

/// Writes `data` to `path` whole, replacing what was there.
inline void WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

/// One runtime for the whole fuzzing process, reading its assets from a root of its own that each input
/// overwrites. Silent: the fuzzer's output is its own.
inline Runtime& SharedRuntime() {
  static std::unique_ptr<Runtime> runtime =
      std::make_unique<Runtime>(RuntimeConfig{ScratchDir() / "data", {ScratchDir() / "assets"}, false});
  return *runtime;
}

}  // namespace isle::fuzz
