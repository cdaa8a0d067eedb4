/*
 * Collects the lines a log writes from construction to destruction by registering a sink on it.
 * The list has its own mutex because the sink runs on whichever thread writes.
 */
#include "platform/LogCapture.h"

namespace isle {

LogCapture::LogCapture(Log& target) : log(target) {
  sinkId = log.AddSink([this](std::string_view line) {
    const std::lock_guard lock(mutex);
    _lines.emplace_back(line);
  });
}

// RemoveSink waits for the log's lock, so no write is still inside the callback when the members
// it uses are destroyed.
LogCapture::~LogCapture() { log.RemoveSink(sinkId); }

std::vector<std::string> LogCapture::lines() const {
  const std::lock_guard lock(mutex);
  return _lines;
}

void LogCapture::Clear() {
  const std::lock_guard lock(mutex);
  _lines.clear();
}

}  // namespace isle
