#include "platform/store/PrefStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "platform/os/Log.h"
#include "platform/web/BrowserPage.h"

namespace isle {

namespace {

// Another copy of the game may hold the write lock for the few milliseconds of its own commit.
constexpr int BUSY_TIMEOUT_MS = 2000;

constexpr const char* CREATE_SCHEMA_SQL =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'float')),"
    // No declared type, so an int stays an INTEGER and a float a REAL; SQLite turns a NaN into NULL.
    " value"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;";
static_assert(PrefStore::SCHEMA_VERSION == 1, "CREATE_SCHEMA_SQL writes the schema version");

constexpr const char* SELECT_SQL = "SELECT key, kind, value FROM prefs";
// One row per write, never the whole table: a second copy of the game writing other keys loses nothing.
constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

constexpr std::string_view KIND_INT = "int";
constexpr std::string_view KIND_FLOAT = "float";

// SQLite keeps the database's own companions beside it under these suffixes; a store moved aside takes them
// along, so that the moved copy opens as it was and the fresh file does not pick up a stale journal.
constexpr std::array<std::string_view, 3> SIDE_FILE_SUFFIXES = {"-wal", "-shm", "-journal"};

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // A null pointer would bind NULL rather than an empty text.
  return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC);
}

// Runs a query whose first row's first column is an integer.
int QueryInt(sqlite3* db, const char* sql, std::int64_t& result) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      result = sqlite3_column_int64(statement, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return rc;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  const int nBytes = sqlite3_column_bytes(statement, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(nBytes)};
}

// Every SQLite database starts with these 16 bytes. Checked before SQLite opens the file, because SQLite
// would treat side files beside a file that is not a database as its own and rewrite or remove them.
bool LooksLikeDatabase(const std::filesystem::path& path) {
  constexpr std::string_view MAGIC{"SQLite format 3\0", 16};
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be read may still be a sound store; the open says why it cannot be used.
  if (!in) return true;
  std::array<char, MAGIC.size()> header{};
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  const auto nRead = static_cast<std::size_t>(in.gcount());
  // An empty file is what a store looks like before its first write.
  return nRead == 0 || std::string_view(header.data(), nRead) == MAGIC;
}

std::uint32_t BigEndian(const unsigned char* bytes, std::size_t n) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < n; ++i) value = (value << 8) | bytes[i];
  return value;
}

// The pages a WAL holds for its current generation: those of the frames that carry the salts of its header.
// Frames of an unfinished commit count too, so this errs towards a page being there, never towards damage.
std::set<std::uint32_t> PagesInWal(const std::filesystem::path& path, std::uint32_t pageSize) {
  constexpr std::size_t HEADER_SIZE = 32;
  constexpr std::size_t FRAME_HEADER_SIZE = 24;
  std::set<std::uint32_t> pages;
  std::ifstream in(path.string() + "-wal", std::ios::binary);
  std::array<unsigned char, HEADER_SIZE> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return pages;
  if (BigEndian(&header[8], 4) != pageSize) return pages;
  const std::uint32_t salt1 = BigEndian(&header[16], 4);
  const std::uint32_t salt2 = BigEndian(&header[20], 4);
  std::array<unsigned char, FRAME_HEADER_SIZE> frame{};
  while (in.read(reinterpret_cast<char*>(frame.data()), frame.size())) {
    if (BigEndian(&frame[8], 4) != salt1 || BigEndian(&frame[12], 4) != salt2) break;
    if (!in.seekg(pageSize, std::ios::cur)) break;
    pages.insert(BigEndian(&frame[0], 4));
  }
  return pages;
}

// True when the WAL's last committed version of some page differs from that page in the file: the WAL holds
// commits not yet folded into the file, which a reader that cannot write the WAL's index does not see.
bool WalIsAheadOfFile(const std::filesystem::path& path) {
  constexpr std::size_t HEADER_SIZE = 32;
  constexpr std::size_t FRAME_HEADER_SIZE = 24;
  std::ifstream wal(path.string() + "-wal", std::ios::binary);
  std::ifstream file(path, std::ios::binary);
  std::array<unsigned char, HEADER_SIZE> header{};
  if (!wal.read(reinterpret_cast<char*>(header.data()), header.size()) || !file) return false;
  const std::uint32_t pageSize = BigEndian(&header[8], 4);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return false;
  const std::uint32_t salt1 = BigEndian(&header[16], 4);
  const std::uint32_t salt2 = BigEndian(&header[20], 4);
  std::map<std::uint32_t, std::vector<char>> pending, committed;
  std::array<unsigned char, FRAME_HEADER_SIZE> frame{};
  std::vector<char> page(pageSize);
  while (wal.read(reinterpret_cast<char*>(frame.data()), frame.size()) &&
         wal.read(page.data(), static_cast<std::streamsize>(page.size()))) {
    if (BigEndian(&frame[8], 4) != salt1 || BigEndian(&frame[12], 4) != salt2) break;
    pending[BigEndian(&frame[0], 4)] = page;
    // A frame that ends a commit holds the database's size in pages; the others hold 0.
    if (BigEndian(&frame[4], 4) != 0) {
      for (auto& [number, bytes] : pending) committed[number] = std::move(bytes);
      pending.clear();
    }
  }
  std::vector<char> onFile(pageSize);
  for (const auto& [number, bytes] : committed) {
    file.clear();
    file.seekg(static_cast<std::streamoff>(number - 1) * pageSize);
    if (!file.read(onFile.data(), static_cast<std::streamsize>(onFile.size())) || onFile != bytes) return true;
  }
  return false;
}

// SQLite trusts the page count in the header and reads missing bytes as zeros, so a file cut short loses
// values without any error. Its own checks cannot see it either; the header and the file size can. Pages
// that a kill left in the WAL may rightly be missing from the file, so those need not be there.
bool IsCutShort(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size == 0) return false;
  // A kill while the table was first made leaves a rollback journal; SQLite undoes the half-written file.
  const auto journalSize = std::filesystem::file_size(path.string() + "-journal", error);
  if (!error && journalSize > 0) return false;

  constexpr std::size_t HEADER_SIZE = 100;
  if (size < HEADER_SIZE) return true;
  std::array<unsigned char, HEADER_SIZE> header{};
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
  if (in.gcount() != static_cast<std::streamsize>(header.size())) return true;
  std::uint32_t pageSize = BigEndian(&header[16], 2);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return true;
  // The header's page count holds only while its change counter matches the version it was written for;
  // otherwise every page the file has begun must be whole.
  const std::uint64_t nPagesBegun = (size + pageSize - 1) / pageSize;
  const bool countValid = BigEndian(&header[24], 4) == BigEndian(&header[92], 4);
  const std::uint64_t nPages =
      countValid ? std::max<std::uint64_t>(BigEndian(&header[28], 4), nPagesBegun) : nPagesBegun;
  const std::uint64_t nWholePages = size / pageSize;
  if (nWholePages >= nPages) return false;
  const std::set<std::uint32_t> inWal = PagesInWal(path, pageSize);
  for (std::uint64_t page = nWholePages + 1; page <= nPages; ++page) {
    if (inWal.count(static_cast<std::uint32_t>(page)) == 0) return true;
  }
  return false;
}

// An SQLite URI for `path`, with the characters that URIs give a meaning escaped.
std::string FileUri(const std::filesystem::path& path, std::string_view parameters) {
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(path).string()) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::string_view("/-._~").find(c) != std::string_view::npos) {
      uri.push_back(c);
    } else {
      uri += fmt::format("%{:02X}", byte);
    }
  }
  uri += '?';
  uri += parameters;
  return uri;
}

// A read-only mount, directory or file: SQLite's own codes do not tell this from other failures to open,
// since a WAL store fails on its side files first.
bool IsWriteProtected(const std::filesystem::path& path) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  return ::access(dir.c_str(), W_OK) != 0 || ::access(path.c_str(), W_OK) != 0;
}

// "ok" from a check that found nothing wrong.
int QuickCheck(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(statement, 0);
      rc =
          text != nullptr && std::string_view(reinterpret_cast<const char*>(text)) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }
  }
  sqlite3_finalize(statement);
  return rc;
}

// In rising order of what it keeps the store from: a link anywhere is the worst, as nothing of it is read.
enum class FileTrust { ABSENT, OURS, SHARED, NOT_A_FILE, SYMLINK };

// What the store may do with the file at `path`, looked at without following a link: a symbolic link is
// never followed (it could point anywhere the player can write), and a file with other hard links or
// another owner is only read, so that writing it cannot change a file somewhere else or someone else's.
FileTrust Examine(const std::string& path, std::string& why) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return FileTrust::ABSENT;
  if (S_ISLNK(info.st_mode)) {
    why = path + " is a symbolic link, which the game does not follow";
    return FileTrust::SYMLINK;
  }
  if (!S_ISREG(info.st_mode)) {
    why = path + " is not a file";
    return FileTrust::NOT_A_FILE;
  }
  if (info.st_nlink > 1) {
    why = fmt::format("{} has {} hard links, so writing it would change another file too", path, info.st_nlink);
    return FileTrust::SHARED;
  }
  if (info.st_uid != ::geteuid()) {
    why = fmt::format("{} belongs to another user (uid {})", path, info.st_uid);
    return FileTrust::SHARED;
  }
  return FileTrust::OURS;
}

bool IsDeviceFull(sqlite3* db, int rc) { return (rc & 0xff) == SQLITE_FULL || sqlite3_system_errno(db) == ENOSPC; }

bool AnyExists(const std::string& storePath) {
  std::error_code error;
  if (std::filesystem::exists(storePath, error)) return true;
  for (const auto suffix : SIDE_FILE_SUFFIXES) {
    if (std::filesystem::exists(storePath + std::string(suffix), error)) return true;
  }
  return false;
}

}  // namespace

PrefStore::PrefStore(std::filesystem::path path, Log& target, CommitThread commitThread)
    : _path(std::move(path)), _log(target) {
  const std::string shownPath = _path.string();
  std::error_code error;
  // The store and its side files, none followed: the worst finding decides.
  FileTrust trust = FileTrust::ABSENT;
  std::string why;
  for (const std::string_view suffix :
       {std::string_view(), SIDE_FILE_SUFFIXES[0], SIDE_FILE_SUFFIXES[1], SIDE_FILE_SUFFIXES[2]}) {
    std::string reason;
    const FileTrust found = Examine(shownPath + std::string(suffix), reason);
    // A side file that is a directory is SQLite's to report, at its first use of it.
    if (found == FileTrust::NOT_A_FILE && !suffix.empty()) continue;
    if (found > trust) {
      trust = found;
      why = std::move(reason);
    }
  }
  if (trust == FileTrust::NOT_A_FILE) {
    // Something else sits where the file belongs; it is not ours to move or delete.
    _log.Warn(fmt::format("Preference store {} is not a file; keeping preferences in memory only", shownPath));
    return;
  }
  if (trust == FileTrust::SYMLINK) {
    _log.Warn(fmt::format("Preference store {} not opened: {}; keeping preferences in memory only", shownPath, why));
    return;
  }
  if (trust == FileTrust::SHARED) {
    const int readCode = ReadWithoutWriting();
    _log.Warn(fmt::format("Preference store {} is not written: {}; {}, changes are kept in memory only", shownPath, why,
                          readCode == SQLITE_OK ? "playing from its stored values" : "it could not be read"));
    return;
  }
  if (_path.has_parent_path()) std::filesystem::create_directories(_path.parent_path(), error);

  int code = SQLITE_OK;
  const bool fileExisted = trust == FileTrust::OURS && std::filesystem::is_regular_file(_path, error);
  const bool badHeader = fileExisted && (!LooksLikeDatabase(_path) || IsCutShort(_path));
  OpenResult result = badHeader ? OpenResult::DAMAGED : Open(code);
  if (result == OpenResult::DAMAGED) {
    const std::filesystem::path movedTo = MoveAside();
    if (movedTo.empty()) {
      _log.Warn(
          fmt::format("Preference store {} is damaged and could not be moved aside; keeping preferences in memory only",
                      shownPath));
      return;
    }
    _log.Warn(fmt::format("Preference store {} was damaged and moved to {}; starting from defaults", shownPath,
                          movedTo.string()));
    result = Open(code);
    if (result != OpenResult::OPENED && result != OpenResult::READ_ONLY) {
      _log.Warn(fmt::format("Preference store {} could not be created ({}); keeping preferences in memory only",
                            shownPath, sqlite3_errstr(code)));
      return;
    }
  }

  if (result == OpenResult::OPENED) {
    if (commitThread == CommitThread::WRITER) {
      try {
        _writer = std::thread([this] { RunWriter(); });
      } catch (const std::system_error& threadError) {
        _log.Warn(fmt::format("Preference store {} has no writer thread ({}); changes are committed as they are made",
                              shownPath, threadError.what()));
      }
    }
    return;
  }
  if (result == OpenResult::READ_ONLY) {
    _log.Warn(fmt::format("Preference store {} is read-only; changes are kept in memory only", shownPath));
    return;
  }
  if (!fileExisted) {
    _log.Warn(fmt::format("Preference store {} could not be opened ({}); keeping preferences in memory only", shownPath,
                          sqlite3_errstr(code)));
    return;
  }
  // The file is there but cannot be written: full disk, read-only mount or directory, an I/O error. It is
  // no damage, so it stays as it is, and the game plays from whatever can be read of it.
  const bool readOnly = IsWriteProtected(_path);
  const int readCode = result == OpenResult::OTHER_VERSION || !_values.empty() ? SQLITE_OK : ReadWithoutWriting();
  if (_fileVersion != 0) {
    _log.Warn(
        fmt::format("Preference store {} comes from {} version of the game (store version {}, this game "
                    "writes {}); playing from the values this version knows, changes are kept in memory only "
                    "and the file is left as it is",
                    shownPath, _fileVersion > SCHEMA_VERSION ? "a newer" : "another", _fileVersion, SCHEMA_VERSION));
  } else if (readCode != SQLITE_OK) {
    _log.Warn(
        fmt::format("Preference store {} could not be read ({}); it is left as it is and preferences are "
                    "kept in memory only",
                    shownPath, sqlite3_errstr(readCode)));
  } else if (_readOlderState) {
    _log.Warn(
        fmt::format("Preference store {} is read-only and its newest changes (in {}-wal) cannot be read "
                    "without writing; playing from an older saved state, changes are kept in memory only",
                    shownPath, shownPath));
  } else if (readOnly) {
    _log.Warn(fmt::format("Preference store {} is read-only; changes are kept in memory only", shownPath));
  } else {
    _log.Warn(
        fmt::format("Preference store {} could not be opened for writing ({}); playing from its stored "
                    "values, changes are kept in memory only",
                    shownPath, sqlite3_errstr(code)));
  }
}

PrefStore::~PrefStore() {
  std::unique_lock lock(_queueMutex);
  _stopping = true;
  if (_writer.joinable()) {
    lock.unlock();
    _wakeWriter.notify_all();
    _writer.join();
  } else if (!_unsaved.empty() && _db != nullptr) {
    CommitQueued(lock);  // one last try for what could not be saved
  }
  if (lock.owns_lock()) lock.unlock();
  Close();
}

std::int32_t PrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const std::lock_guard lock(_valuesMutex);
  const auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  const std::lock_guard lock(_valuesMutex);
  const auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  const auto* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

std::optional<PrefStore::Value> PrefStore::Get(std::string_view key) const {
  const std::lock_guard lock(_valuesMutex);
  const auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

bool PrefStore::HasKey(std::string_view key) const {
  const std::lock_guard lock(_valuesMutex);
  return _values.find(key) != _values.end();
}

void PrefStore::SetInt(std::string_view key, std::int32_t value) { Store(key, Value(value)); }

void PrefStore::SetFloat(std::string_view key, float value) { Store(key, Value(value)); }

void PrefStore::Store(std::string_view key, const Value& value) {
  const std::lock_guard lock(_valuesMutex);
  // Memory first and always: it is the truth for this run, whatever becomes of the commit.
  if (const auto it = _values.find(key); it != _values.end()) {
    it->second = value;
  } else {
    _values.emplace(std::string(key), value);
  }
  if (!IsPersistent()) return;
  if (_batchDepth > 0) {
    _batchChanges.insert_or_assign(std::string(key), value);
    return;
  }
  Changes single;
  single.emplace(std::string(key), value);
  Queue(single);
}

PrefStore::Batch PrefStore::BeginBatch() { return Batch(*this); }

PrefStore::Batch::Batch(PrefStore& owner) : _store(owner), _lock(owner._valuesMutex) { ++_store._batchDepth; }

void PrefStore::EndBatch() {
  // Runs with the batch's lock still held.
  if (--_batchDepth > 0 || _batchChanges.empty()) return;
  Queue(_batchChanges);
  _batchChanges.clear();
}

void PrefStore::Queue(Changes& changes) {
  std::unique_lock lock(_queueMutex);
  _queued.push_back(std::move(changes));
  ++_nQueued;
  if (!_writer.joinable()) {
    // Commits on the writing thread: the caller's lock on the values keeps them in order.
    CommitQueued(lock);
    return;
  }
  lock.unlock();
  _wakeWriter.notify_one();
}

void PrefStore::Flush() {
  std::unique_lock lock(_queueMutex);
  const std::uint64_t target = _nQueued;
  _committed.wait(lock, [&] { return _nCommitted >= target || !_writer.joinable(); });
}

bool PrefStore::HasUnsavedChanges() const {
  std::unique_lock lock(_queueMutex);
  return !_unsaved.empty() || !_queued.empty();
}

void PrefStore::SetCommitObserver(CommitObserver newObserver) {
  const std::lock_guard lock(_queueMutex);
  _observer = std::move(newObserver);
}

void PrefStore::RunWriter() {
  bool retriedAtExit = false;
  std::unique_lock lock(_queueMutex);
  while (true) {
    _wakeWriter.wait(lock, [&] { return _stopping || !_queued.empty(); });
    if (_queued.empty()) {
      // Stopping: one last try for what could not be saved.
      if (_unsaved.empty() || retriedAtExit) break;
      retriedAtExit = true;
    }
    CommitQueued(lock);
  }
}

void PrefStore::CommitQueued(std::unique_lock<std::mutex>& lock) {
  // Changes that queued up behind the last commit go in one transaction: the file skips the states
  // between them, but never holds part of one change.
  std::vector<Changes> changes = std::move(_queued);
  _queued.clear();
  lock.unlock();

  Changes merged = _unsaved;
  for (const Changes& change : changes) {
    for (const auto& [key, value] : change) merged.insert_or_assign(key, value);
  }
  std::string message;
  const int rc = Commit(merged, message);
  const bool saved = rc == SQLITE_OK;
  NoteCommit(rc, merged, message);
  // In the browser the file reaches persistent storage only when the page copies it there.
  if (saved) BrowserPage::FilesChanged();

  lock.lock();
  if (saved) {
    if (_observer) {
      if (!_unsaved.empty()) _observer(_unsaved);
      for (const Changes& change : changes) _observer(change);
    }
    _unsaved.clear();
  } else {
    // Writes that failed (a full disk, say) go again with the next commit, so that the file catches up
    // with memory as soon as it can be written again.
    _unsaved = std::move(merged);
  }
  _nCommitted += changes.size();
  _committed.notify_all();
}

int PrefStore::Commit(const Changes& changes, std::string& message) {
  int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto it = changes.begin(); rc == SQLITE_OK && it != changes.end(); ++it) {
    const auto& [key, value] = *it;
    rc = BindText(_upsert, 1, key);
    if (const auto* intValue = std::get_if<std::int32_t>(&value)) {
      if (rc == SQLITE_OK) rc = BindText(_upsert, 2, KIND_INT);
      if (rc == SQLITE_OK) rc = sqlite3_bind_int(_upsert, 3, *intValue);
    } else {
      const float floatValue = std::get<float>(value);
      if (rc == SQLITE_OK) rc = BindText(_upsert, 2, KIND_FLOAT);
      // A NaN is bound as NULL by SQLite itself, and read back as NaN.
      if (rc == SQLITE_OK) rc = sqlite3_bind_double(_upsert, 3, static_cast<double>(floatValue));
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(_upsert);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(_upsert);
    // The key was bound without a copy; it must not outlive this step.
    sqlite3_clear_bindings(_upsert);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    message = sqlite3_errmsg(_db);
    if (sqlite3_get_autocommit(_db) == 0) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return rc;
}

void PrefStore::NoteCommit(int rc, const Changes& changes, const std::string& message) {
  if (rc == SQLITE_OK) {
    _saveFault = SaveFault::NONE;
    if (_nFailedInARow > 0) {
      _log.Warn(fmt::format("Preferences saved to {} again, after {} failed {}", _path.string(), _nFailedInARow,
                            _nFailedInARow == 1 ? "commit" : "commits"));
    }
    _nFailedInARow = 0;
    return;
  }
  const bool full = IsDeviceFull(_db, rc);
  _saveFault = full ? SaveFault::DEVICE_FULL : SaveFault::OTHER;
  ++_nFailedCommits;
  // Every later commit retries these changes and fails the same way until the cause goes: one line for
  // the run of failures, one for its end.
  if (_nFailedInARow++ > 0) return;
  std::string keys;
  for (const auto& [key, value] : changes) keys += (keys.empty() ? "" : ", ") + key;
  const std::string line =
      fmt::format("{} {} could not be saved to {}: {}", changes.size() == 1 ? "Preference" : "Preferences", keys,
                  _path.string(), message);
  // The player's progress is at stake and the log may not reach the disk either: stderr gets it too.
  _log.Alert(full ? fmt::format("{}; {}", line, DEVICE_FULL_NOTICE) : line);
}

PrefStore::OpenResult PrefStore::Open(int& code) {
  const auto classify = [](int rc) {
    switch (rc & 0xff) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
      case SQLITE_FORMAT:
      case SQLITE_ERROR:  // our statements do not fit the tables in the file
        return OpenResult::DAMAGED;
      default:
        // Read-only, permissions, full disk, I/O errors, busy, out of memory: the file system's trouble, or
        // the machine's, not the file's. Moving the file aside would lose a save that may be intact.
        return OpenResult::UNAVAILABLE;
    }
  };
  const auto fail = [&](int rc) {
    code = rc;
    Close();
    const OpenResult result = classify(rc);
    // Values already read from a sound file still hold for this run; a damaged file's do not.
    if (result == OpenResult::DAMAGED) _values.clear();
    return result;
  };

  int rc =
      sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(_db, 1);
  sqlite3_busy_timeout(_db, BUSY_TIMEOUT_MS);
  // Until the file has proven to be ours, closing must not fold its WAL into it and delete the WAL.
  sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Write-protected files are opened for reading only; their values still count.
  const bool readOnly = sqlite3_db_readonly(_db, "main") == 1;

  // Nothing is written before the file has proven to be ours, so a foreign or damaged file is moved aside
  // exactly as it was found.
  std::int64_t version = 0;
  std::int64_t nObjects = 0;
  if ((rc = QueryInt(_db, "PRAGMA user_version", version)) != SQLITE_OK) return fail(rc);
  if ((rc = QueryInt(_db, "SELECT count(*) FROM sqlite_master", nObjects)) != SQLITE_OK) return fail(rc);
  if (version == 0 && nObjects == 0) {
    if (readOnly) {
      Close();
      return OpenResult::READ_ONLY;
    }
    if ((rc = CreateSchema()) != SQLITE_OK) return fail(rc);
    if ((rc = QueryInt(_db, "PRAGMA user_version", version)) != SQLITE_OK) return fail(rc);
  }
  if (version != SCHEMA_VERSION && version != 0) {
    // A newer game's store (a player who went back to an older build): its progress is the player's, so
    // it is read as far as this version understands it and never written or moved aside.
    _fileVersion = version;
    ValueMap loaded;
    if (LoadValues(_db, loaded) == SQLITE_OK) _values = std::move(loaded);
    Close();
    return OpenResult::OTHER_VERSION;
  }
  if (version != SCHEMA_VERSION) {
    Close();
    return OpenResult::DAMAGED;
  }
  if ((rc = QuickCheck(_db)) != SQLITE_OK) return fail(rc);
  ValueMap loaded;
  if ((rc = LoadValues(_db, loaded)) != SQLITE_OK) return fail(rc);
  _values = std::move(loaded);
  if (readOnly) {
    Close();
    return OpenResult::READ_ONLY;
  }

  rc = sqlite3_prepare_v3(_db, UPSERT_SQL, -1, SQLITE_PREPARE_PERSISTENT, &_upsert, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  // WAL lets a second copy of the game read while this one commits; FULL syncs the WAL on every commit, so a
  // change survives a power cut once its commit is done.
  std::int64_t ignored = 0;
  if ((rc = QueryInt(_db, "PRAGMA journal_mode = WAL", ignored)) != SQLITE_OK) return fail(rc);
  if ((rc = sqlite3_exec(_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  // A small WAL, folded into the file every few pages and then written again from its start: once it has
  // grown to those few pages the blocks it needs are the store's, so a disk that fills up later (the log,
  // another app) still takes every commit, and the flash sees the same few blocks rewritten.
  const std::string checkpoint = fmt::format("PRAGMA wal_autocheckpoint = {}", WAL_CHECKPOINT_PAGES);
  if ((rc = sqlite3_exec(_db, checkpoint.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::OPENED;
}

int PrefStore::ReadWithoutWriting() {
  // Read-only first, which still sees a WAL's last commits; where even that needs to write (a WAL's index
  // on a read-only or full file system), as an unchanging file, which reads the last checkpoint.
  int rc = SQLITE_OK;
  _readOlderState = false;
  for (const std::string_view parameters : {"mode=ro", "mode=ro&immutable=1"}) {
    sqlite3* reader = nullptr;
    rc = sqlite3_open_v2(FileUri(_path, parameters).c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(reader, 1);
      sqlite3_busy_timeout(reader, BUSY_TIMEOUT_MS);
      std::int64_t version = 0;
      rc = QueryInt(reader, "PRAGMA user_version", version);
      if (rc == SQLITE_OK && version == SCHEMA_VERSION) rc = QuickCheck(reader);
      ValueMap loaded;
      if (rc == SQLITE_OK && version != 0) {
        // Another version's table may not fit ours; what can be read still counts.
        const int loadCode = LoadValues(reader, loaded);
        if (version == SCHEMA_VERSION) rc = loadCode;
      }
      if (rc == SQLITE_OK) {
        _values = std::move(loaded);
        if (version != SCHEMA_VERSION && version != 0) _fileVersion = version;
        // Without writing the WAL's index SQLite can only read the file as last checkpointed.
        _readOlderState = parameters != "mode=ro" && WalIsAheadOfFile(_path);
      }
    }
    sqlite3_close_v2(reader);
    // A file that reads as damaged is damaged either way; no need to try the other way.
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) break;
  }
  return rc;
}

int PrefStore::CreateSchema() {
  int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  // Another copy of the game may have created the table while this one waited for the lock.
  std::int64_t version = 0;
  std::int64_t nObjects = 0;
  rc = QueryInt(_db, "PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = QueryInt(_db, "SELECT count(*) FROM sqlite_master", nObjects);
  if (rc == SQLITE_OK && version == 0 && nObjects == 0) {
    rc = sqlite3_exec(_db, CREATE_SCHEMA_SQL, nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) return sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

int PrefStore::LoadValues(sqlite3* from, ValueMap& into) const {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(from, SELECT_SQL, -1, &select, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(select)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    std::string key = ColumnText(select, 0);
    const std::string kind = ColumnText(select, 1);
    const int type = sqlite3_column_type(select, 2);
    if (kind == KIND_INT && type == SQLITE_INTEGER) {
      const std::int64_t value = sqlite3_column_int64(select, 2);
      if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        into.insert_or_assign(std::move(key), Value(static_cast<std::int32_t>(value)));
        continue;
      }
    } else if (kind == KIND_FLOAT && type == SQLITE_FLOAT) {
      into.insert_or_assign(std::move(key), Value(static_cast<float>(sqlite3_column_double(select, 2))));
      continue;
    } else if (kind == KIND_FLOAT && type == SQLITE_NULL) {
      into.insert_or_assign(std::move(key), Value(std::numeric_limits<float>::quiet_NaN()));
      continue;
    }
    // Only a hand-edited file gets here; the rest of the store is still good.
    _log.Warn(fmt::format("Preference {} in {} has an unreadable value and was ignored", key, _path.string()));
  }
  sqlite3_finalize(select);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void PrefStore::Close() {
  sqlite3_finalize(_upsert);
  _upsert = nullptr;
  sqlite3_close_v2(_db);
  _db = nullptr;
}

std::filesystem::path PrefStore::MoveAside() const {
  const std::string original = _path.string();
  const std::string base = fmt::format("{}.damaged-{:%Y%m%d-%H%M%S}", original, fmt::localtime(std::time(nullptr)));
  std::string target = base;
  for (int n = 1; AnyExists(target); ++n) target = fmt::format("{}-{}", base, n);

  std::error_code error;
  // Side files first: should the store itself then fail to move, nothing of it is lost, and a fresh file
  // is never made beside a stale journal.
  for (const auto suffix : SIDE_FILE_SUFFIXES) {
    const std::string side = original + std::string(suffix);
    if (!std::filesystem::exists(side, error)) continue;
    std::filesystem::rename(side, target + std::string(suffix), error);
    if (error) return {};
  }
  std::filesystem::rename(_path, target, error);
  if (error) return {};
  return target;
}

}  // namespace isle
