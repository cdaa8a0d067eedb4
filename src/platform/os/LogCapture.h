#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/os/Log.h"

namespace isle {

/// Collects the lines written to a log while it exists, as a sink that removes itself on destruction, so
/// a test sees only the lines of the step it checks and never leaves a sink pointing at a dead object.
/// The log must outlive the capture.
class LogCapture {
 public:
  explicit LogCapture(Log& log);
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture();

  /// A copy of the lines captured so far, oldest first.
  std::vector<std::string> lines() const;
  /// Forgets the lines captured so far.
  void Clear();

 private:
  Log& _log;
  Log::SinkId _sinkId = 0;
  mutable std::mutex _mutex;
  std::vector<std::string> _lines;
};

}  // namespace isle
