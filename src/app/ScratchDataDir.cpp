/*
 * Makes a private temp directory on construction and deletes its whole tree on destruction; a
 * failure in either step is not reported here.
 */
#include "app/ScratchDataDir.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace isle {

ScratchDataDir::ScratchDataDir() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "islestack-XXXXXX").string();
  if (error) pattern = "/tmp/islestack-XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) != nullptr) _path = pattern;
}

ScratchDataDir::~ScratchDataDir() {
  std::error_code ignored;
  if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
}

}  // namespace isle
