#include "platform/os/RotatingFile.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace isle {

RotatingFile::RotatingFile(std::filesystem::path path, std::uintmax_t maxBytes)
    : _path(std::move(path)), _maxBytes(maxBytes) {}

RotatingFile::~RotatingFile() {
  if (_fd >= 0) ::close(_fd);
}

std::filesystem::path RotatingFile::previousPath() const {
  std::filesystem::path previous = _path;
  previous += ".1";
  return previous;
}

int RotatingFile::OpenFile(int extraFlags) {
  // O_NOFOLLOW: a link planted under the file's name would have the game append to (or, on rotation,
  // truncate) whatever it points at. O_NONBLOCK keeps a FIFO under the name from hanging the open.
  const int fd =
      ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | extraFlags, 0644);
  if (fd < 0) {
    if (errno == ELOOP) _refusal = _path.string() + " is a symbolic link, which the game does not follow";
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    _refusal = _path.string() + " is not a regular file";
  } else if (info.st_nlink > 1) {
    _refusal = _path.string() + " has other hard links, so writing it would change another file too";
  } else if (info.st_uid != ::geteuid()) {
    _refusal = _path.string() + " belongs to another user";
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

bool RotatingFile::Open() {
  if (_fd >= 0) return true;
  _refusal.clear();
  _fd = OpenFile(0);
  if (_fd < 0) return false;
  struct stat info {};
  _size = ::fstat(_fd, &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
  return true;
}

void RotatingFile::Rotate() {
  ::close(_fd);
  _fd = -1;
  // When the rename fails the file is truncated instead: bounded matters more than the old lines.
  const bool moved = std::rename(_path.c_str(), previousPath().c_str()) == 0;
  _fd = OpenFile(moved ? 0 : O_TRUNC);
  _size = 0;
}

bool RotatingFile::Append(std::string_view bytes) {
  if (_fd < 0) return false;
  // The last free space of a nearly full disk is the save's: the log and the analytics give way to it.
  struct statvfs disk {};
  if (::fstatvfs(_fd, &disk) == 0 &&
      static_cast<std::uintmax_t>(disk.f_bavail) * disk.f_frsize < bytes.size() + DISK_RESERVE_BYTES) {
    return false;
  }
  if (_size > 0 && _size + bytes.size() > _maxBytes) {
    Rotate();
    if (_fd < 0) return false;
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  const std::uintmax_t before = _size;
  while (left > 0) {
    const ssize_t written = ::write(_fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      // A full disk, most likely: the part that went in comes out again.
      if (_size != before && ::ftruncate(_fd, static_cast<off_t>(before)) == 0) _size = before;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
    _size += static_cast<std::uintmax_t>(written);
  }
  return true;
}

}  // namespace isle
