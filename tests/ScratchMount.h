#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace isle::test {

/// A small tmpfs of its own, for the file systems only root can make: one that is full, one that is
/// mounted read-only. Unmounted with the object. Tests skip themselves when `Available()` is false.
class ScratchMount {
 public:
  /// Why no mount can be made here, or empty when one can.
  static std::string Unavailable() {
    if (::geteuid() != 0) return "mounting a scratch file system needs root";
    return {};
  }

  ScratchMount(std::filesystem::path where, std::size_t bytes)
      : path_(std::move(where)), options_("size=" + std::to_string(bytes)) {
    std::filesystem::create_directories(path_);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options_.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;
  ~ScratchMount() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }

  bool mounted() const { return mounted_; }
  /// The reason the mount failed.
  const std::string& error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }

  bool RemountReadOnly() {
    return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
  }

  /// Takes every free byte with one file, so the next write that needs a new block fails with ENOSPC.
  void Fill() {
    const std::string filler = (path_ / "filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Down to the last byte: a partly free block would still take a small write.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }

 private:
  std::filesystem::path path_;
  std::string options_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace isle::test
