/*
 * Fans each line out to stderr, the file, the sinks and the history, in that order. One mutex
 * covers the whole of Write, so lines from several threads stay whole and reach every destination
 * in the same order. The setters, the sink registration and the history readers take the same
 * mutex.
 */
#include "platform/Log.h"

#include <system_error>

namespace isle {

namespace {

void WriteLine(std::FILE* out, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  // Flushed per line so that the last words before a crash are in the file.
  std::fflush(out);
}

}  // namespace

Log::Log() = default;

Log::Log(const std::filesystem::path& dataDir) {
  std::error_code error;
  // The error is not looked at here: if the directory is missing after this, opening the file
  // fails and is reported below.
  std::filesystem::create_directories(dataDir, error);
  _filePath = dataDir / FILE_NAME;
  file.reset(std::fopen(_filePath.c_str(), "a"));
  if (!file) {
    const std::string failedPath = _filePath.string();
    _filePath.clear();
    // Written only after the path is cleared, so filePath() is already empty; with file null, this
    // line reaches stderr and the history.
    Write("Log file " + failedPath + " could not be opened; logging to stderr only");
  }
}

Log::~Log() = default;

void Log::Write(std::string_view line) {
  const std::lock_guard lock(mutex);
  if (_stderrEnabled) WriteLine(stderr, line);
  if (file) WriteLine(file.get(), line);
  for (const auto& [id, sink] : sinks) sink(line);
  // Dropping before adding keeps the bound: at 10000 lines the oldest goes and the new one makes
  // 10000 again.
  if (_lines.size() == HISTORY_LINES) _lines.pop_front();
  _lines.emplace_back(line);
}

Log::SinkId Log::AddSink(Sink sink) {
  const std::lock_guard lock(mutex);
  const SinkId id = nextSinkId++;
  sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(SinkId id) {
  const std::lock_guard lock(mutex);
  std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetStderrEnabled(bool enabled) {
  const std::lock_guard lock(mutex);
  _stderrEnabled = enabled;
}

bool Log::stderrEnabled() const {
  const std::lock_guard lock(mutex);
  return _stderrEnabled;
}

std::vector<std::string> Log::lines() const {
  const std::lock_guard lock(mutex);
  return {_lines.begin(), _lines.end()};
}

void Log::ClearLines() {
  const std::lock_guard lock(mutex);
  _lines.clear();
}

}  // namespace isle
