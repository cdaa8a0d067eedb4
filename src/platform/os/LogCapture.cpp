/*
 * Copies each logged line under the capture's own mutex, because the sink runs on the writing
 * thread while another may be reading lines().
 */
#include "platform/os/LogCapture.h"

namespace isle {

LogCapture::LogCapture(Log& target) : _log(target) {
  _sinkId = _log.AddSink([this](std::string_view line) {
    const std::lock_guard lock(_mutex);
    _lines.emplace_back(line);
  });
}

LogCapture::~LogCapture() { _log.RemoveSink(_sinkId); }

std::vector<std::string> LogCapture::lines() const {
  const std::lock_guard lock(_mutex);
  return _lines;
}

void LogCapture::Clear() {
  const std::lock_guard lock(_mutex);
  _lines.clear();
}

}  // namespace isle
