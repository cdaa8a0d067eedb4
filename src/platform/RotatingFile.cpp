/*
 * Appends bytes to a file and, when an append would pass the size limit, renames that file with a
 * ".1" suffix and starts an empty one. Open has to succeed before Append writes anything, and
 * size_ follows the bytes written, so an append need not ask the file system.
 */
#include "platform/RotatingFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace isle {

RotatingFile::RotatingFile(std::filesystem::path path, std::uintmax_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

RotatingFile::~RotatingFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path RotatingFile::previousPath() const {
  std::filesystem::path previous = path_;
  previous += ".1";
  return previous;
}

bool RotatingFile::Open() {
  if (fd_ >= 0) return true;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  struct stat info {};
  // Content left by an earlier run counts towards the limit.
  size_ = ::fstat(fd_, &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
  return true;
}

void RotatingFile::Rotate() {
  ::close(fd_);
  fd_ = -1;
  // When the rename fails the file is truncated instead: bounded matters more than the old lines.
  const bool moved = std::rename(path_.c_str(), previousPath().c_str()) == 0;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (moved ? 0 : O_TRUNC), 0644);
  size_ = 0;
}

bool RotatingFile::Append(std::string_view bytes) {
  if (fd_ < 0) return false;
  // An empty file takes a piece of any size, since rotating it would gain nothing. With a limit of
  // 100 and 90 bytes present, 10 more still fit and 11 rotate.
  if (size_ > 0 && size_ + bytes.size() > maxBytes_) {
    Rotate();
    if (fd_ < 0) return false;
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
    size_ += static_cast<std::uintmax_t>(written);
  }
  return true;
}

}  // namespace isle
