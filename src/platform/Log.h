#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

/// The game's log of plain text lines. Each line goes, exactly as given (no prefix, no timestamp), to
/// stderr, to "islestack.log" in the data directory, to every registered sink and to a bounded in-memory
/// history, so tests can compare the game's fixed texts. Write may be called from any thread.
class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;
  using SinkId = std::uint64_t;

  /// Lines kept by lines(); older ones are dropped first.
  static constexpr std::size_t HISTORY_LINES = 10000;
  /// The log file's name inside the data directory.
  static constexpr std::string_view FILE_NAME = "islestack.log";

  /// A log without a file: stderr, sinks and history only.
  Log();
  /// A log that also appends to `<dataDir>/islestack.log`; the directory is created when missing. When the
  /// file cannot be opened the log says so once and carries on without it.
  explicit Log(const std::filesystem::path& dataDir);
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  ~Log();

  /// Writes one line everywhere. A line break is added on stderr and in the file, never in sinks or lines().
  void Write(std::string_view line);

  /// Registers a sink that receives every later line; returns the id for RemoveSink (never 0). Sinks run
  /// on the writing thread under the log's lock: a sink must not call back into this log.
  SinkId AddSink(Sink sink);
  /// Unregisters a sink; unknown ids are ignored. Once it returns, the sink is no longer called.
  void RemoveSink(SinkId id);

  /// Turns the stderr copy on or off (benchmarks and the bot run silent); the file, sinks and history
  /// still get every line.
  void SetStderrEnabled(bool enabled);
  bool stderrEnabled() const;

  /// A copy of the last HISTORY_LINES lines, oldest first. A copy, because another thread may be writing.
  std::vector<std::string> lines() const;
  /// Forgets the history (the file keeps everything).
  void ClearLines();

  /// The log file, or an empty path when there is none.
  const std::filesystem::path& filePath() const { return _filePath; }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  mutable std::mutex mutex;
  std::filesystem::path _filePath;
  std::unique_ptr<std::FILE, FileCloser> file;
  std::vector<std::pair<SinkId, Sink>> sinks;
  SinkId nextSinkId = 1;
  bool _stderrEnabled = true;
  std::deque<std::string> _lines;
};

}  // namespace isle
