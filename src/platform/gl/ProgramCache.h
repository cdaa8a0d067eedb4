#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace isle {

class Log;

/// Linked GL programs kept on disk (GL_ARB_get_program_binary, core in GL 4.1 and GLES 3), so that a later
/// start links them from the driver's own binary instead of compiling their sources again. One file per
/// program, named by a hash of its sources and of the driver (vendor, renderer, version): a new driver or
/// a changed shader never meets an old binary. Every file is checked (its header, the hash it was made for,
/// its length and a checksum) before the driver sees it, and a binary the driver refuses is thrown away and
/// built again from source; such faults are logged with the file and the reason.
///
/// Inert where the context offers no binary format. Needs a current GL context in every call.
class ProgramCache {
 public:
  /// Files go in `directory` (made when first needed); faults are written to `log`, which must outlive
  /// the cache.
  ProgramCache(std::filesystem::path directory, Log& log);
  ProgramCache(const ProgramCache&) = delete;
  ProgramCache& operator=(const ProgramCache&) = delete;

  /// The key of a program from its two full stage sources and the current driver.
  std::uint64_t Key(std::string_view vertexSource, std::string_view fragmentSource) const;
  /// Loads the program stored under `key` into `program` (a new, empty program object); false when there
  /// is none or it does not load (the file is then removed).
  bool Load(std::uint64_t key, unsigned int program);
  /// Keeps the linked `program` under `key`. Call glProgramParameteri(program,
  /// GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE) before linking it.
  void Store(std::uint64_t key, unsigned int program);

  bool enabled() const { return _enabled; }
  std::filesystem::path FileOf(std::uint64_t key) const;

 private:
  std::filesystem::path _directory;
  Log& _log;
  std::string _driver;
  bool _enabled = false;
};

}  // namespace isle
