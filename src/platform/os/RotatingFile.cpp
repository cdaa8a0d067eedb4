#include "platform/os/RotatingFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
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

bool RotatingFile::Open() {
  if (_fd >= 0) return true;
  _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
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
  _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (moved ? 0 : O_TRUNC), 0644);
  _size = 0;
}

bool RotatingFile::Append(std::string_view bytes) {
  if (_fd < 0) return false;
  if (_size > 0 && _size + bytes.size() > _maxBytes) {
    Rotate();
    if (_fd < 0) return false;
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(_fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
    _size += static_cast<std::uintmax_t>(written);
  }
  return true;
}

}  // namespace isle
