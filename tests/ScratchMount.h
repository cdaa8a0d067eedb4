#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace isle::test {

/// A small tmpfs of its own, for the file systems only root can make: one that is full, one that is
/// mounted read-only. Unmounted with the object. Tests skip themselves when `Unavailable()` gives a reason or
/// `mounted()` is false.
class ScratchMount {
 public:
  /// Why no mount can be made here, or empty when one can.
  static std::string Unavailable() {
    if (::geteuid() != 0) return "mounting a scratch file system needs root";
    return {};
  }

  ScratchMount(std::filesystem::path where, std::size_t bytes)
      : _path(std::move(where)), _options("size=" + std::to_string(bytes)) {
    KeepMountsToThisProcess();
    std::filesystem::create_directories(_path);
    if (::mount("tmpfs", _path.c_str(), "tmpfs", 0, _options.c_str()) == 0) {
      _mounted = true;
    } else {
      _error = std::strerror(errno);
    }
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;
  ~ScratchMount() {
    if (_mounted) ::umount2(_path.c_str(), MNT_DETACH);
  }

  bool mounted() const { return _mounted; }
  /// The reason the mount failed.
  const std::string& error() const { return _error; }
  const std::filesystem::path& path() const { return _path; }

  bool RemountReadOnly() {
    return ::mount(nullptr, _path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, _options.c_str()) == 0;
  }

  /// Takes every free byte with one file, so the next write that needs a new block fails with ENOSPC.
  void Fill() {
    const std::string filler = (_path / "filler").string();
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
  /// Moves the test (and the games it starts) into a mount namespace of its own, once, so a run killed before
  /// its destructors takes its scratch mounts with it instead of leaving them in the machine's /tmp. Where that
  /// cannot be done the mounts are made where they were before, and unmounted by the destructor.
  static void KeepMountsToThisProcess() {
    static const bool once = [] {
      if (::unshare(CLONE_NEWNS) != 0) return false;
      // Mounts made from here on must not travel back out to the shared namespace.
      return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    (void)once;
  }

  std::filesystem::path _path;
  std::string _options;
  bool _mounted = false;
  std::string _error;
};

}  // namespace isle::test
