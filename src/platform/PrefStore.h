#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace isle {

class Log;

/// The persistent key-value preference store: named 32-bit integers and floats, kept in one SQLite file.
/// Every value is loaded into memory when the store opens, so a read is a map lookup and never touches the
/// file; every write updates memory and is committed to the file at once (one upserted row, so two copies
/// of the game on the same file keep each other's writes of other keys). Keys are case-sensitive. An int
/// and a float are different kinds: reading a key as the other kind gives the caller's default.
/// A damaged file is moved aside and the store starts from defaults; when no file can be used at all, the
/// store keeps working in memory only. Either way it says so once in the log. Main thread only.
class PrefStore {
 public:
  /// The version in the file's user_version. Raise it, and migrate older files when opening, whenever the
  /// table changes; a file of any other version is treated as damaged.
  static constexpr std::int32_t SCHEMA_VERSION = 1;

  /// Opens (or creates) the store at `path`, usually `<dataDir>/prefs.sqlite`. Never throws for a bad file.
  /// `log` must outlive the store.
  PrefStore(std::filesystem::path path, Log& log);
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;
  ~PrefStore();

  /// The int stored under `key`, or `defaultValue` when none was (or the key holds a float).
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const;
  /// The float stored under `key`, or `defaultValue` when none was (or the key holds an int).
  float GetFloat(std::string_view key, float defaultValue) const;
  /// True when `key` holds a value of either kind.
  bool HasKey(std::string_view key) const;

  /// Stores an int under `key`, replacing a value of either kind, and commits it to the file.
  void SetInt(std::string_view key, std::int32_t value);
  /// Stores a float under `key` (NaN and infinities included), replacing a value of either kind, and
  /// commits it to the file.
  void SetFloat(std::string_view key, float value);

  /// False when the store could not use its file and keeps its values in memory only.
  bool IsPersistent() const { return db != nullptr; }
  const std::filesystem::path& path() const { return _path; }

 private:
  using Value = std::variant<std::int32_t, float>;
  enum class OpenResult { OPENED, READ_ONLY, DAMAGED, UNAVAILABLE };

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };

  /// Opens the file, checks it is a store of this version (creating the table in an empty file) and loads
  /// it; `code` gets the SQLite result of a failure. Closes again unless the result is OPENED.
  OpenResult Open(bool fileExisted, int& code);
  int CreateSchema();
  int LoadValues();
  void Close();
  /// Moves the store file and its side files aside; returns the new path of the store file, or an empty
  /// path when it could not be moved.
  std::filesystem::path MoveAside() const;
  void Store(std::string_view key, const Value& value);

  std::filesystem::path _path;
  Log& log;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values;
};

}  // namespace isle
