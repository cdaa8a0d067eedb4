#include "platform/os/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace isle {

namespace {

// The process id the holder wrote into the file, or empty when it cannot be read.
std::string HolderOf(int fd) {
  char buffer[32] = {};
  const ssize_t n = ::pread(fd, buffer, sizeof(buffer) - 1, 0);
  if (n <= 0) return {};
  std::string text(buffer, static_cast<std::size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

}  // namespace

Result<std::unique_ptr<DataDirLock>> DataDirLock::Take(const std::filesystem::path& dataDir) {
  const std::filesystem::path path = dataDir / FILE_NAME;
  std::error_code ignored;
  std::filesystem::create_directories(dataDir, ignored);
  bool writable = true;
  // Not passed on to programs the game starts, which would otherwise keep the directory locked. Never
  // through a link: the process id would overwrite whatever file it points at.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  const int createError = errno;
  if (fd < 0 && createError == ELOOP) {
    return Fail(
        fmt::format("the lock file {} is a symbolic link, which the game does not follow; this copy "
                    "does not start until it is removed",
                    path.string()));
  }
  if (fd < 0) {
    // A lock file left in a directory that became read-only still locks: flock needs no write access.
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  }
  if (fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return Fail(fmt::format("the lock file {} is not a regular file; this copy does not start until it is removed",
                              path.string()));
    }
    // Someone else's file, or one shared with another name: locked all the same, never written.
    if (info.st_nlink > 1 || info.st_uid != ::geteuid()) writable = false;
  }
  if (fd < 0) {
    // Where no file can be made, no copy of the game can write either: there is nothing to guard.
    std::string reason;
    if (createError != EROFS && createError != EACCES && createError != EPERM) {
      reason = fmt::format("the lock file {} could not be opened: {}", path.string(), std::strerror(createError));
    }
    return std::unique_ptr<DataDirLock>(new DataDirLock(-1, std::move(reason)));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const std::string holder = HolderOf(fd);
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return Fail(
          fmt::format("the data directory {} is in use by another copy of the game{}; this copy does not "
                      "start, so that the two cannot overwrite each other's progress",
                      dataDir.string(), holder.empty() ? "" : " (process " + holder + ")"));
    }
    // Without the lock a second copy would play and write unseen (a file system without locks).
    return Fail(
        fmt::format("the data directory {} cannot be locked against other copies of the game ({}: {}); "
                    "this copy does not start, so that two cannot overwrite each other's progress",
                    dataDir.string(), path.string(), std::strerror(error)));
  }
  if (writable) {
    // Only for the message of a copy that finds the directory taken; the lock itself is the kernel's.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
      [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
  }
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd, {}));
}

DataDirLock::~DataDirLock() {
  if (_fd >= 0) ::close(_fd);
}

}  // namespace isle
