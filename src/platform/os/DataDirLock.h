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

  /// Thrown when another process holds the directory; what() says so, naming the directory and that
  /// process.
  class InUse : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  /// Takes the lock on `dataDir` (created when missing) or throws InUse. In a read-only directory without
  /// a lock file it holds nothing, as no copy can write there either; when the lock fails for another
  /// reason it holds nothing and `reason()` says why.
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
