#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace isle {

/// Keeps other copies of the game off a data directory while this one uses it: an exclusive lock on
/// "islestack.lock" in the directory, held for the object's life. The kernel lets go of it when the process
/// ends in any way, a crash or a kill included, so a stale lock file never keeps the game out.
class DataDirLock {
 public:
  /// The lock file's name inside the data directory.
  static constexpr const char* FILE_NAME = "islestack.lock";

  /// Thrown when this copy must not play on the directory: the lock file is a symbolic link, or the lock
  /// cannot be taken (a file system without locks, as some network ones are), so another copy could be
  /// writing there unseen. what() says why, naming the directory.
  class Refused : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };
  /// Thrown when another process holds the directory; what() says so, naming the directory and that
  /// process.
  class InUse : public Refused {
   public:
    using Refused::Refused;
  };

  /// Takes the lock on `dataDir` (created when missing) or throws InUse or Refused. In a read-only
  /// directory without a lock file it holds nothing, as no copy can write there either, and `reason()`
  /// stays empty; when the lock file cannot be opened for another reason it holds nothing and `reason()`
  /// says why. A lock file with other hard links or another owner is locked but never written.
  explicit DataDirLock(const std::filesystem::path& dataDir);
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  bool held() const { return _fd >= 0; }
  /// Why the lock could not be taken, or empty.
  const std::string& reason() const { return _reason; }

 private:
  std::filesystem::path _path;
  int _fd = -1;
  std::string _reason;
};

}  // namespace isle
