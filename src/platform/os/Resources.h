#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace isle {

/// Text resources by a path without extension, looked up under a list of asset roots in order:
/// "Areas/Area7" reads "<root>/Areas/Area7.json" (or ".txt").
class Resources {
 public:
  explicit Resources(std::vector<std::filesystem::path> roots) : _roots(std::move(roots)) {}
  /// The root a game binary uses: the first directory of $ISLE_ASSETS, "assets" beside the binary, the
  /// installed share directory and the source tree's assets. Only that one: the game and its content check
  /// read the same tree.
  static std::vector<std::filesystem::path> DefaultRoots();

  /// The resource's text, or nothing when no root holds it or it cannot be read.
  std::optional<std::string> LoadText(std::string_view path) const;
  /// The size in bytes of the resource at `path`, without reading it; none when there is no such file.
  std::optional<std::uintmax_t> SizeOf(std::string_view path) const;
  /// The font every label is drawn with, relative to the asset root (the same on every platform).
  static constexpr const char* FONT = "Fonts/IslestackSans-Bold.ttf";

  /// The file that LoadText would read, if any.
  std::optional<std::filesystem::path> Locate(std::string_view path) const;
  /// The first root's file at `relative` (with its extension), if it is there.
  std::optional<std::filesystem::path> LocateFile(std::string_view relative) const;
  const std::vector<std::filesystem::path>& roots() const { return _roots; }

 private:
  std::vector<std::filesystem::path> _roots;
};

}  // namespace isle
