#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace isle {

/// A text file that only grows at its end and stays bounded: when an append would take it past its limit,
/// the file is renamed to "<name>.1" (replacing the one before) and a fresh file starts. At most twice the
/// limit is kept, and the newest lines are always in the file of the plain name. The log and the analytics
/// file use it, so a game left running for weeks never fills the player's disk.
class RotatingFile {
 public:
  /// Does not touch the disk yet; Open() does.
  RotatingFile(std::filesystem::path path, std::uintmax_t maxBytes);
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;
  ~RotatingFile();

  /// Opens the file for appending, creating it (not its directory) when missing. False when it cannot be
  /// opened; the file then stays closed.
  bool Open();

  /// Appends `bytes` whole, rotating first when they would not fit under the limit (a single append larger
  /// than the limit still goes in whole, into a fresh file). False when the bytes could not all be written.
  bool Append(std::string_view bytes);

  /// The open file's descriptor, or -1: for writing the last words from a signal handler.
  int fd() const { return _fd; }

 private:
  /// Where the previous file goes when this one is full.
  std::filesystem::path previousPath() const;
  void Rotate();

  std::filesystem::path _path;
  std::uintmax_t _maxBytes;
  std::uintmax_t _size = 0;
  int _fd = -1;
};

}  // namespace isle
