/*
 * Finds and reads text resources that are named without an extension. DefaultRoots lists candidate
 * folders in order of preference, Locate returns the first match among roots_, and LoadText reads
 * that file whole.
 */
#include "platform/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace isle {

namespace {
constexpr const char* kTextExtensions[] = {".json", ".txt"};
}

std::vector<std::filesystem::path> Resources::DefaultRoots() {
  std::vector<std::filesystem::path> roots;
  if (const char* env = std::getenv("ISLE_ASSETS"); env != nullptr && *env != '\0') roots.emplace_back(env);
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    roots.push_back(exe.parent_path() / "assets");
    // An executable at /opt/game/bin/run gives /opt/game/bin/assets and then
    // /opt/game/share/islestack/assets.
    roots.push_back(exe.parent_path().parent_path() / "share" / "islestack" / "assets");
  }
#ifdef ISLE_SOURCE_ASSETS
  roots.emplace_back(ISLE_SOURCE_ASSETS);
#endif
  return roots;
}

std::optional<std::filesystem::path> Resources::Locate(std::string_view path) const {
  for (const auto& root : roots_) {
    for (const char* extension : kTextExtensions) {
      // The extension is appended, not replaced, so "map.v2" becomes "map.v2.json". Both
      // extensions are tried in one root before the next root.
      auto candidate = root / std::filesystem::path(std::string(path) + extension);
      std::error_code error;
      // The error_code form makes a path that cannot be examined count as absent instead of
      // throwing.
      if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  const auto file = Locate(path);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file passes this test and gives an empty string; only a missing or unreadable one
  // gives nullopt.
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace isle
