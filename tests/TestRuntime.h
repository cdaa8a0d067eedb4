#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/scene/Runtime.h"

namespace isle::test {

/// A fresh directory under the system's temp directory, removed with the object.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    _path = std::filesystem::temp_directory_path() /
            ("islestack-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

/// A runtime on a temporary data directory, reading the shipped assets unless told otherwise.
struct TestRuntime {
  explicit TestRuntime(std::filesystem::path assets = ISLE_SOURCE_ASSETS)
      : runtime(RuntimeConfig{.dataDir = dataDir.path(), .assetRoots = {std::move(assets)}, .logToStderr = false}) {}

  /// Steps `frames` frames of `seconds` real time each.
  void Frames(int frames, float seconds = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) runtime.Step(seconds);
  }
  /// Steps frames of `frameSeconds` until `seconds` of real time have passed.
  void Run(float seconds, float frameSeconds = 1.0f / 60.0f) {
    const int frames = static_cast<int>(seconds / frameSeconds + 0.5f);
    Frames(frames, frameSeconds);
  }

  TempDir dataDir;
  Runtime runtime;
};

}  // namespace isle::test
