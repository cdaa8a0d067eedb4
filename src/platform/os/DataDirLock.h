#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Result.h"

namespace isle {

/// Keeps other copies of the game off a data directory while this one uses it: an exclusive lock on
/// "islestack.lock" in the directory, held for the object's life. The kernel lets go of it when the process
/// ends in any way, a crash or a kill included, so a stale lock file never keeps the game out.
class DataDirLock {
 public:
  /// The lock file's name inside the data directory.
  static constexpr const char* FILE_NAME = "islestack.lock";

  /// Takes the lock on `dataDir` (created when missing). A failure, saying why and naming the directory,
  /// when this copy must not play there: another process holds it (naming that process), the lock file is a
  /// symbolic link or not a regular file, or the lock cannot be taken (a file system without locks, as some
  /// network ones are), so another copy could be writing there unseen. In a read-only directory without a
  /// lock file it holds nothing, as no copy can write there either, and `reason()` stays empty; when the
  /// lock file cannot be opened for another reason it holds nothing and `reason()` says why. A lock file
  /// with other hard links or another owner is locked but never written.
  static Result<std::unique_ptr<DataDirLock>> Take(const std::filesystem::path& dataDir);
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  bool held() const { return _fd >= 0; }
  /// Why the lock could not be taken, or empty.
  const std::string& reason() const { return _reason; }

 private:
  DataDirLock(int fd, std::string reason) : _fd(fd), _reason(std::move(reason)) {}

  int _fd = -1;
  std::string _reason;
};

}  // namespace isle
