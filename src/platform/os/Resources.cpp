/*
 * Finds asset files under the root directories and reads them. Both lookups try the roots in order
 * and take the first regular file; LoadText and SizeOf go through Locate, so their paths carry no
 * extension. A file that is missing or unreadable gives nullopt.
 */
#include "platform/os/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace isle {

namespace {
constexpr const char* TEXT_EXTENSIONS[] = {".json", ".txt"};
}

std::vector<std::filesystem::path> Resources::DefaultRoots() {
  std::vector<std::filesystem::path> candidates;
  // An empty variable counts as unset; one that names no directory falls through to the next
  // candidate.
  if (const char* env = std::getenv("ISLE_ASSETS"); env != nullptr && *env != '\0') candidates.emplace_back(env);
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // For /opt/isle/bin/game these are /opt/isle/bin/assets, then
    // /opt/isle/share/islestack/assets.
    candidates.push_back(exe.parent_path() / "assets");
    candidates.push_back(exe.parent_path().parent_path() / "share" / "islestack" / "assets");
  }
#ifdef ISLE_SOURCE_ASSETS
  candidates.emplace_back(ISLE_SOURCE_ASSETS);
#endif
  // One tree, never a blend: a file missing from the installed assets must show up as missing, not be
  // quietly read from the build machine's source tree.
  for (const auto& candidate : candidates) {
    if (std::filesystem::is_directory(candidate, error)) return {candidate};
  }
  return {};
}

std::optional<std::filesystem::path> Resources::Locate(std::string_view path) const {
  for (const auto& root : _roots) {
    // Within a root .json wins over .txt, but a .txt in an earlier root wins over a .json in a
    // later one.
    for (const char* extension : TEXT_EXTENSIONS) {
      auto candidate = root / std::filesystem::path(std::string(path) + extension);
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> Resources::LocateFile(std::string_view relative) const {
  for (const auto& root : _roots) {
    auto candidate = root / std::filesystem::path(relative);
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  const auto file = Locate(path);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file sets the fail bit of `text`, not the bad bit of `in`, so it loads as an empty
  // text and not as a failure.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

std::optional<std::uintmax_t> Resources::SizeOf(std::string_view path) const {
  const auto file = Locate(path);
  if (!file) return std::nullopt;
  std::error_code error;
  const auto size = std::filesystem::file_size(*file, error);
  if (error) return std::nullopt;
  return size;
}

}  // namespace isle
