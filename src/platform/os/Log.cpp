#include "platform/os/Log.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <unistd.h>

#include "platform/os/RotatingFile.h"

namespace isle {

namespace {

/// The logs with a file, for the crash handler; a slot is empty (nullptr) or one live log. More logs than
/// slots only happens in tests, whose extra logs go unflushed on a crash.
std::array<std::atomic<Log*>, 16> liveLogs{};

void Register(Log* log) {
  for (auto& slot : liveLogs) {
    Log* expected = nullptr;
    if (slot.compare_exchange_strong(expected, log)) return;
  }
}

void Unregister(Log* log) {
  for (auto& slot : liveLogs) {
    Log* expected = log;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

}  // namespace

void WriteEveryLogsLastWords() {
  for (auto& slot : liveLogs) {
    if (const Log* log = slot.load()) log->WriteLastWords();
  }
}

namespace {
extern "C" void OnCrashSignal(int signal) {
  WriteEveryLogsLastWords();
  // The handler was reset on entry: the signal now does what it would have done without us.
  std::raise(signal);
}
}  // namespace

Log::Log() = default;

Log::Log(const std::filesystem::path& dataDir, std::uintmax_t maxFileBytes) {
  std::error_code error;
  std::filesystem::create_directories(dataDir, error);
  _filePath = dataDir / FILE_NAME;
  _file = std::make_unique<RotatingFile>(_filePath, maxFileBytes);
  if (_file->Open()) {
    Register(this);
    return;
  }
  const std::string refusal = _file->refusal();
  _file.reset();
  _fileFailed = true;
  const std::string failedPath = _filePath.string();
  _filePath.clear();
  if (refusal.empty()) {
    Write("Log file " + failedPath + " could not be opened; logging to stderr only");
  } else {
    Write("Log file not opened: " + refusal + "; logging to stderr only");
  }
}

Log::~Log() {
  Unregister(this);
  const std::lock_guard lock(_mutex);
  FlushLocked();
}

void Log::Write(std::string_view line) {
  const std::lock_guard lock(_mutex);
  if (_stderrEnabled || _fileFailed) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (_file) {
    Append(line);
    if (std::chrono::steady_clock::now() - _oldestPending >= FLUSH_INTERVAL) FlushLocked();
  }
  for (const auto& [id, sink] : _sinks) sink(line);
  if (_lines.size() == HISTORY_LINES) _lines.pop_front();
  _lines.emplace_back(line);
}

void Log::Warn(std::string_view line) {
  Write(line);
  Flush();
}

void Log::Alert(std::string_view line) {
  {
    const std::lock_guard lock(_mutex);
    if (!_stderrEnabled && !_fileFailed) {
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fputc('\n', stderr);
    }
  }
  Warn(line);
}

void Log::Flush() {
  const std::lock_guard lock(_mutex);
  FlushLocked();
}

void Log::FlushIfDue() {
  const std::lock_guard lock(_mutex);
  if (_nPending > 0 && std::chrono::steady_clock::now() - _oldestPending >= FLUSH_INTERVAL) FlushLocked();
}

void Log::Append(std::string_view line) {
  if (_nPending + line.size() + 1 > _pending.size()) FlushLocked();
  if (_nPending + line.size() + 1 > _pending.size()) {
    // The file would not take the buffer: the oldest lines give way to the newest.
    _nLostLines += static_cast<std::size_t>(std::count(_pending.data(), _pending.data() + _nPending, '\n'));
    _nPending = 0;
  }
  if (_nPending == 0) _oldestPending = std::chrono::steady_clock::now();
  if (line.size() + 1 > _pending.size()) {
    // Longer than the whole buffer: straight to the file.
    std::string whole(line);
    whole += '\n';
    if (!_file->Append(whole)) ++_nLostLines;
    return;
  }
  std::size_t n = _nPending;
  std::memcpy(_pending.data() + n, line.data(), line.size());
  n += line.size();
  _pending[n++] = '\n';
  // Published after the bytes, so the crash handler never writes a line that is not there yet.
  _nPending = n;
}

void Log::FlushLocked() {
  if (!_file || _nPending == 0) return;
  if (_nLostLines > 0) {
    const std::string note = std::to_string(_nLostLines) + " log lines were lost: the log file would not take them\n";
    if (!_file->Append(note)) return;
    _nLostLines = 0;
  }
  // Kept when the file would not take them (a full disk): they go with the next flush.
  if (_file->Append(std::string_view(_pending.data(), _nPending))) _nPending = 0;
}

void Log::WriteLastWords() const {
  // Async-signal-safe: one write of the buffer as it stands, no lock (the crashed thread may hold it).
  const int fd = _file ? _file->fd() : -1;
  const std::size_t n = _nPending;
  if (fd >= 0 && n > 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(fd, _pending.data(), n);
  }
}

void Log::FlushOnCrash() {
  struct sigaction action {};
  action.sa_handler = OnCrashSignal;
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  sigemptyset(&action.sa_mask);
  for (const int signal : CRASH_SIGNALS) sigaction(signal, &action, nullptr);
}

Log::SinkId Log::AddSink(Sink sink) {
  const std::lock_guard lock(_mutex);
  const SinkId id = _nextSinkId++;
  _sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(SinkId id) {
  const std::lock_guard lock(_mutex);
  std::erase_if(_sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetStderrEnabled(bool enabled) {
  const std::lock_guard lock(_mutex);
  _stderrEnabled = enabled;
}

bool Log::stderrEnabled() const {
  const std::lock_guard lock(_mutex);
  return _stderrEnabled || _fileFailed;
}

std::vector<std::string> Log::lines() const {
  const std::lock_guard lock(_mutex);
  return {_lines.begin(), _lines.end()};
}

void Log::ClearLines() {
  const std::lock_guard lock(_mutex);
  _lines.clear();
}

}  // namespace isle
