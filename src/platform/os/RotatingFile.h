#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace isle {

/// A text file that only grows at its end and stays bounded: when an append would take it past its limit,
/// the file is renamed to "<name>.1" (replacing the one before) and a fresh file starts. At most twice the
/// limit is kept, and the newest lines are always in the file of the plain name. The log and the analytics
/// file use it, so a game left running for weeks never fills the player's disk.
class RotatingFile {
 public:
  /// Free space on the file's disk that an append never takes: room for the preference store's WAL to
  /// grow to its full size, so that a small disk filled by lines never costs the player a save.
  static constexpr std::uintmax_t DISK_RESERVE_BYTES = 24 * 1024;

  /// Does not touch the disk yet; Open() does.
  RotatingFile(std::filesystem::path path, std::uintmax_t maxBytes);
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;
  ~RotatingFile();

  /// Opens the file for appending, creating it (not its directory) when missing. False when it cannot be
  /// opened; the file then stays closed. A symbolic link is never followed, and a file with other hard
  /// links or another owner is not written through: those are refused, and refusal() says why.
  bool Open();
  /// Why Open() refused the file that is there (a link, another user's), or empty.
  const std::string& refusal() const { return _refusal; }

  /// Appends `bytes` whole, rotating first when they would not fit under the limit (a single append larger
  /// than the limit still goes in whole, into a fresh file). False when the bytes could not all be written,
  /// or would have left less than DISK_RESERVE_BYTES free;
  /// the file is then cut back to where it was, so a retry does not leave half a line before the whole.
  bool Append(std::string_view bytes);

  /// The open file's descriptor, or -1: for writing the last words from a signal handler.
  int fd() const { return _fd; }

 private:
  /// Where the previous file goes when this one is full.
  std::filesystem::path previousPath() const;
  void Rotate();
  /// Opens `_path` for appending without following a link; -1 (with _refusal set) when refused.
  int OpenFile(int extraFlags);

  std::filesystem::path _path;
  std::uintmax_t _maxBytes;
  std::uintmax_t _size = 0;
  int _fd = -1;
  std::string _refusal;
};

}  // namespace isle
