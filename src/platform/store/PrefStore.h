#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace isle {

class Log;

/// The persistent key-value preference store: named 32-bit integers and floats, kept in one SQLite file.
/// Every value is loaded into memory when the store opens, and memory stays the truth: a read is a map
/// lookup and a write updates the map and queues the change for the store's writer thread, which commits
/// the changes to the file in order, each synced before the next. So a write never waits for the disk, and
/// a kill loses only what was not yet committed: the change being written and any that queued behind it in
/// those milliseconds. Writes made inside one Batch reach the file in one commit, all or none. Each commit upserts only
/// the rows it changes, so two copies of the game on the same file keep each other's writes of other keys. Keys are
/// case-sensitive. An int and a float are different kinds: reading a key as the other kind gives the caller's default.
/// Only a damaged file (not an SQLite store, cut short, or failing SQLite's own check) is moved aside, and
/// the store starts from defaults. A file that cannot be written (read-only, full disk, I/O error) stays as
/// it is: the store plays from what it could read, and keeps changes in memory only. So does a store that a
/// newer version of the game wrote: its values are read, the file is never written. Either way it says so
/// once in the log. The store file and its side files are never followed through a symbolic link, and one
/// with other hard links or another owner is only read. Any thread.
///
/// The WAL stays small and keeps its blocks while the store is open: it is folded into the file every few
/// pages and reused from its start, so a disk that fills up later (a growing log, another app) still takes
/// commits. A commit that fails anyway is logged once, with stderr, until one succeeds again.
class PrefStore {
 public:
  /// The version in the file's user_version. Raise it, and migrate older files when opening, whenever the
  /// table changes. A file of a higher version is a newer game's: read, never written nor moved aside.
  static constexpr std::int32_t SCHEMA_VERSION = 1;
  /// WAL pages after which a commit folds the WAL back into the file: a few commits' worth.
  static constexpr int WAL_CHECKPOINT_PAGES = 4;
  /// What the player is told, and stderr, while commits fail for want of space.
  static constexpr std::string_view DEVICE_FULL_NOTICE = "Progress could not be saved: the device is full";

  /// Why the last commit failed; NONE once one succeeds.
  enum class SaveFault { NONE, DEVICE_FULL, OTHER };

  class Batch;
  using Value = std::variant<std::int32_t, float>;
  /// Writes by key, as one commit carries them to the file.
  using Changes = std::map<std::string, Value, std::less<>>;
  /// Told of every change once it is in the file: each write made outside a batch, and each batch whole,
  /// in the order made. A kill leaves the file as it was after one of these. Runs on the thread that
  /// commits and must not call back into the store.
  using CommitObserver = std::function<void(const Changes& committed)>;

  /// Where commits run. CALLER commits each change before Set returns, on the thread that made it: for
  /// builds without threads (the browser's) and for tests of that way.
  enum class CommitThread { WRITER, CALLER };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  static constexpr CommitThread DEFAULT_COMMIT_THREAD = CommitThread::CALLER;
#else
  static constexpr CommitThread DEFAULT_COMMIT_THREAD = CommitThread::WRITER;
#endif

  /// Opens (or creates) the store at `path`, usually `<dataDir>/prefs.sqlite`. Never throws for a bad file.
  /// `log` must outlive the store. Where no writer thread can be started, commits run as with CALLER.
  PrefStore(std::filesystem::path path, Log& log, CommitThread commitThread = DEFAULT_COMMIT_THREAD);
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;
  /// Commits every change still queued, then closes the file.
  ~PrefStore();

  /// The int stored under `key`, or `defaultValue` when none was (or the key holds a float).
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const;
  /// The float stored under `key`, or `defaultValue` when none was (or the key holds an int).
  float GetFloat(std::string_view key, float defaultValue) const;
  /// The value stored under `key`, of whichever kind, or none: for a caller that checks what it reads.
  std::optional<Value> Get(std::string_view key) const;
  /// True when `key` holds a value of either kind.
  bool HasKey(std::string_view key) const;

  /// Stores an int under `key`, replacing a value of either kind; the file follows on the writer thread.
  void SetInt(std::string_view key, std::int32_t value);
  /// Stores a float under `key` (NaN and infinities included), replacing a value of either kind; the file
  /// follows on the writer thread.
  void SetFloat(std::string_view key, float value);

  /// Starts a group of writes that reach the file together, in one commit, when the last open batch ends.
  /// Batches nest. While one is open, other threads wait to use the store.
  [[nodiscard]] Batch BeginBatch();

  /// Blocks until every change made before the call is committed to the file, or has failed and been
  /// logged. Returns at once for a store in memory only.
  void Flush();

  /// Replaces the observer of commits; an empty one stops observing. For tests and tools that check what
  /// reached the file and in which groups.
  void SetCommitObserver(CommitObserver observer);

  /// False when the store could not use its file for writing and keeps changes in memory only.
  bool IsPersistent() const { return _db != nullptr; }
  /// Why the newest commit failed, or NONE after a success; for the notice the player sees.
  SaveFault saveFault() const { return _saveFault.load(std::memory_order_relaxed); }
  /// Commits that failed so far in this run (each retried with the next).
  std::uint64_t nFailedCommits() const { return _nFailedCommits.load(std::memory_order_relaxed); }
  /// True while some change made in memory has not reached the file: after Flush(), the run's saves failed.
  bool HasUnsavedChanges() const;
  const std::filesystem::path& path() const { return _path; }

 private:
  enum class OpenResult { OPENED, READ_ONLY, OTHER_VERSION, DAMAGED, UNAVAILABLE };

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  /// Opens the file for writing, checks it is a store of this version (creating the table in an empty file)
  /// and loads it; `code` gets the SQLite result of a failure. Closes again unless the result is OPENED.
  OpenResult Open(int& code);
  /// Reads the values of a file that cannot be opened for writing; the SQLite result, SQLITE_OK when read.
  int ReadWithoutWriting();
  int CreateSchema();
  int LoadValues(sqlite3* from, ValueMap& into) const;
  void Close();
  /// Moves the store file and its side files aside; returns the new path of the store file, or an empty
  /// path when it could not be moved.
  std::filesystem::path MoveAside() const;
  void Store(std::string_view key, const Value& value);
  void EndBatch();
  /// Hands `changes` to the writer thread as one change (or commits it, without one). Called with `_valuesMutex` held,
  /// so the queue keeps the order of the writes.
  void Queue(Changes& changes);
  void RunWriter();
  /// Commits everything queued in one transaction. Called with `lock` on the queue held; lets go of it
  /// while the commit runs.
  void CommitQueued(std::unique_lock<std::mutex>& lock);
  /// Commits `changes` in one transaction; the SQLite result.
  int Commit(const Changes& changes, std::string& message);
  /// Logs the first failure of a run of them, and the success that ends one.
  void NoteCommit(int rc, const Changes& changes, const std::string& message);

  std::filesystem::path _path;
  Log& _log;
  sqlite3* _db = nullptr;  ///< set while opening, then used by the committing thread only
  sqlite3_stmt* _upsert = nullptr;

  mutable std::recursive_mutex _valuesMutex;  ///< recursive: a batch holds it while its writes run
  ValueMap _values;
  int _batchDepth = 0;
  Changes _batchChanges;

  mutable std::mutex _queueMutex;
  std::condition_variable _wakeWriter;
  std::condition_variable _committed;
  std::vector<Changes> _queued;  ///< each a write or a whole batch, in order
  Changes _unsaved;              ///< writes whose commit failed, for the next one; only the committing thread's
  CommitObserver _observer;
  std::uint64_t _nQueued = 0;     ///< changes handed to the writer so far
  std::uint64_t _nCommitted = 0;  ///< of those, how many it has finished with (committed or failed)
  bool _stopping = false;
  std::int64_t _fileVersion = 0;
  bool _readOlderState = false;  ///< read as last checkpointed, without the WAL's newer commits  ///< the user_version
                                 ///< of a file from another version of the game
  std::atomic<SaveFault> _saveFault{SaveFault::NONE};
  std::atomic<std::uint64_t> _nFailedCommits{0};
  std::uint64_t _nFailedInARow = 0;  ///< the committing thread's
  std::thread _writer;
};

/// A scope whose writes to the store reach the file in one commit (see PrefStore::BeginBatch).
class PrefStore::Batch {
 public:
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ~Batch() { _store.EndBatch(); }

 private:
  friend class PrefStore;
  explicit Batch(PrefStore& owner);

  PrefStore& _store;
  std::unique_lock<std::recursive_mutex> _lock;
};

}  // namespace isle
