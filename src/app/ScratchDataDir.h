#pragma once

#include <filesystem>

namespace isle {

/// A fresh data directory for one run, removed with everything in it when the object goes: headless runs
/// and the content check without --data-dir must never advance, or move aside, the player's own save.
class ScratchDataDir {
 public:
  /// Makes "islestack-XXXXXX" in the temp directory ($TMPDIR, else /tmp).
  ScratchDataDir();
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;
  ~ScratchDataDir();

  /// Empty when no directory could be made.
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

}  // namespace isle
