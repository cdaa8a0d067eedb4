#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/scene/Runtime.h"

namespace isle::test {

/// A fresh directory under the system's temp directory, removed with the object. Its name is made by
/// mkdtemp, not from the process id: a run killed before its destructors leaves its directories (and any
/// scratch mount inside them) behind, and a later test whose process reused that id must not land in them.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "islestack-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::filesystem::filesystem_error("cannot make a scratch directory", pattern,
                                              std::error_code(errno, std::generic_category()));
    }
    _path = pattern;
    // mkdtemp keeps it to its owner; tests that play as another user need to reach inside, as before.
    std::filesystem::permissions(_path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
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
