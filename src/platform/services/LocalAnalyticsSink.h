#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/services/AnalyticsService.h"

namespace isle {

class Runtime;
class RotatingFile;
class ServiceThread;

/// The desktop build's analytics service: every event becomes one JSON object on its own line of
/// "analytics.jsonl" in the data directory, flushed as it is written, so a designer's tool can read a run
/// while it goes on and nothing is lost in a crash:
///   {"time": 12.5, "name": "Start Level", "params": [{"name": "Level", "type": "int", "value": 0}, ...]}
/// "time" is real seconds since the run started; "type" is "int", "bool", "float" or "string". An app
/// activation is the line {"time": 0.0, "activateApp": true}, which has no "name". Past maxFileBytes the
/// file becomes "analytics.jsonl.1" and a fresh one starts, so the two together stay bounded.
/// Initialisation completes on a worker thread after a short delay, and its completion is delivered by
/// Pump() on the main loop, as an SDK's would be. Events are kept in memory too, for tests.
/// One per run: runtime.Shared<LocalAnalyticsSink>(). Main loop only.
class LocalAnalyticsSink : public AnalyticsService {
 public:
  /// An event as the sink received it.
  struct Event {
    double time;  ///< real seconds since the run started
    std::string name;
    AnalyticsParameters params;
  };

  static constexpr std::string_view FILE_NAME = "analytics.jsonl";
  /// Size at which the file is rotated: several hundred stages of events.
  static constexpr std::uintmax_t MAX_FILE_BYTES = 2 * 1024 * 1024;
  /// Events kept by events(); the older half is forgotten when it fills. The file keeps everything.
  static constexpr std::size_t MAX_KEPT = 4096;

  explicit LocalAnalyticsSink(Runtime& runtime);
  LocalAnalyticsSink(const LocalAnalyticsSink&) = delete;
  LocalAnalyticsSink& operator=(const LocalAnalyticsSink&) = delete;
  ~LocalAnalyticsSink() override;

  /// Real seconds from Initialize to its completion on the worker; read when Initialize is called.
  float initializeSeconds = 0.05f;
  /// The rotation size; read when the first line is written.
  std::uintmax_t maxFileBytes = MAX_FILE_BYTES;

  bool IsInitialized() const override { return _initialized; }
  void Initialize(std::function<void()> completion) override;
  void ActivateApp() override;
  void LogEvent(std::string_view name, const AnalyticsParameters& params = {}) override;
  void Pump() override;

  /// The latest events, oldest first.
  const std::vector<Event>& events() const { return _events; }
  /// App activations reported so far.
  int nActivations() const { return _nActivations; }
  /// The file the lines go to (it exists once the first line was written).
  const std::filesystem::path& filePath() const { return _filePath; }
  /// The line written for an event, without the line break.
  static std::string FormatEvent(double time, std::string_view name, const AnalyticsParameters& params);

  /// Waits until the worker has done everything that falls due within `timeout`; false when something due
  /// is still undone then.
  bool WaitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  /// The worker's id: no completion may ever run on it.
  std::thread::id workerThreadId() const;

 private:
  double Now() const;
  void WriteLine(const std::string& line);

  Runtime& _runtime;
  std::filesystem::path _filePath;
  std::unique_ptr<RotatingFile> _file;
  bool _fileFailed = false;  ///< opening failed once; the sink carries on in memory, silently
  bool _initialized = false;
  int _nActivations = 0;
  std::vector<Event> _events;
  std::unique_ptr<ServiceThread> _thread;  ///< last: joined before the rest goes
};

}  // namespace isle
