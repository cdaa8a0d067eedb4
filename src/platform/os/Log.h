#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace isle {

class RotatingFile;

/// The game's log of plain text lines. Each line goes, exactly as given (no prefix, no timestamp), to
/// stderr, to "islestack.log" in the data directory, to every registered sink and to a bounded in-memory
/// history, so tests can compare the game's fixed texts. Write may be called from any thread.
/// The file is written in blocks: lines wait in a buffer until a warning, a full buffer, FLUSH_INTERVAL
/// (checked by each line and by FlushIfDue, which the runtime calls every frame), Flush() or the log's end;
/// FlushOnCrash() adds the crash signals. The file is bounded by
/// rotation: past MAX_FILE_BYTES it becomes "islestack.log.1" and a fresh file starts.
class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;
  using SinkId = std::uint64_t;

  /// Lines kept by lines(); older ones are dropped first.
  static constexpr std::size_t HISTORY_LINES = 10000;
  /// The log file's name inside the data directory.
  static constexpr std::string_view FILE_NAME = "islestack.log";
  /// Size at which the file is rotated. About 3 KB a stage: a few hundred stages fit in each of the two.
  static constexpr std::uintmax_t MAX_FILE_BYTES = 1024 * 1024;
  /// Lines buffered before they are written; a longer wait is cut by FLUSH_INTERVAL.
  static constexpr std::size_t BUFFER_BYTES = 16 * 1024;
  /// The longest an ordinary line waits in the buffer while the game runs.
  static constexpr std::chrono::milliseconds FLUSH_INTERVAL{1000};

  /// A log without a file: stderr, sinks and history only.
  Log();
  /// A log that also appends to `<dataDir>/islestack.log`; the directory is created when missing. When the
  /// file cannot be opened the log says so once and carries on without it, copying every line to stderr
  /// whatever SetStderrEnabled says, so the lines still reach someone.
  explicit Log(const std::filesystem::path& dataDir, std::uintmax_t maxFileBytes = MAX_FILE_BYTES);
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  /// Writes what is still buffered.
  ~Log();

  /// Writes one line everywhere. A line break is added on stderr and in the file, never in sinks or lines().
  void Write(std::string_view line);
  /// Writes a line that reports a fault (a damaged file, a content error, a failed save): like Write, then
  /// the file is written at once, so the line survives a crash or a kill that follows.
  void Warn(std::string_view line);
  /// Writes a line the player or their shell must see even when the log is quiet (a save that failed): like
  /// Warn, and on stderr whatever SetStderrEnabled says.
  void Alert(std::string_view line);
  /// Writes the buffered lines to the file now. Lines the file did not take (a full disk) stay buffered and
  /// go with the next flush; when they would overflow the buffer they are dropped, and the file is told how
  /// many once it takes lines again.
  void Flush();
  /// Writes the buffered lines when the oldest has waited FLUSH_INTERVAL. Cheap; called once a frame.
  void FlushIfDue();

  /// From now on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) first writes the buffered lines of every
  /// live log, then dies of the same signal. For the program's main; a kill cannot be caught, which is
  /// what FLUSH_INTERVAL bounds.
  static void FlushOnCrash();

  /// Registers a sink that receives every later line; returns the id for RemoveSink (never 0). Sinks run
  /// on the writing thread under the log's lock: a sink must not call back into this log.
  SinkId AddSink(Sink sink);
  /// Unregisters a sink; unknown ids are ignored. Once it returns, the sink is no longer called.
  void RemoveSink(SinkId id);

  /// Turns the stderr copy on or off (benchmarks and the bot run silent); the file, sinks and history
  /// still get every line. A log whose file could not be opened keeps stderr on.
  void SetStderrEnabled(bool enabled);
  bool stderrEnabled() const;

  /// A copy of the last HISTORY_LINES lines, oldest first. A copy, because another thread may be writing.
  std::vector<std::string> lines() const;
  /// Forgets the history (the file keeps everything).
  void ClearLines();

  /// The log file, or an empty path when there is none.
  const std::filesystem::path& filePath() const { return _filePath; }

 private:
  void Append(std::string_view line);
  void FlushLocked();
  void WriteLastWords() const;
  friend void WriteEveryLogsLastWords();

  mutable std::mutex _mutex;
  std::filesystem::path _filePath;
  std::unique_ptr<RotatingFile> _file;
  bool _fileFailed = false;     ///< a data directory was given but its file could not be opened
  std::size_t _nLostLines = 0;  ///< dropped because the file would not take them
  /// The lines not yet in the file. A fixed array, so that a signal handler can read it as it stands.
  std::array<char, BUFFER_BYTES> _pending{};
  std::atomic<std::size_t> _nPending{0};
  std::chrono::steady_clock::time_point _oldestPending;  ///< when the first line now buffered was written
  std::vector<std::pair<SinkId, Sink>> _sinks;
  SinkId _nextSinkId = 1;
  bool _stderrEnabled = true;
  std::deque<std::string> _lines;
};

}  // namespace isle
