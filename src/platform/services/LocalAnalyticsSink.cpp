#include "platform/services/LocalAnalyticsSink.h"

#include <cstdlib>
#include <system_error>
#include <type_traits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/ServiceThread.h"
#include "platform/os/Log.h"
#include "platform/os/RotatingFile.h"
#include "platform/scene/Runtime.h"

namespace isle {

namespace {

using Json = nlohmann::ordered_json;

/// A float as JSON shows it: the shortest text that reads back as the same float (0.1f is 0.1, not the
/// 0.100000001490116 that a plain widening to double would print).
Json FloatJson(float value) {
  char text[32];
  const auto result = fmt::format_to_n(text, sizeof text - 1, "{}", value);
  if (result.size >= sizeof text) return static_cast<double>(value);
  *result.out = '\0';
  return std::strtod(text, nullptr);
}

Json ParameterJson(const AnalyticsParameter& parameter) {
  Json json;
  json["name"] = parameter.name;
  std::visit(
      [&json](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::int32_t>) {
          json["type"] = "int";
          json["value"] = value;
        } else if constexpr (std::is_same_v<T, bool>) {
          json["type"] = "bool";
          json["value"] = value;
        } else if constexpr (std::is_same_v<T, float>) {
          json["type"] = "float";
          json["value"] = FloatJson(value);
        } else {
          json["type"] = "string";
          json["value"] = value;
        }
      },
      parameter.value);
  return json;
}

}  // namespace

LocalAnalyticsSink::LocalAnalyticsSink(Runtime& owner)
    : _runtime(owner), _filePath(owner.dataDir() / FILE_NAME), _thread(std::make_unique<ServiceThread>()) {}

LocalAnalyticsSink::~LocalAnalyticsSink() {
  _thread.reset();  // no job may run while the members below go
}

void LocalAnalyticsSink::Initialize(std::function<void()> completion) {
  ServiceThread& worker = *_thread;
  _thread->Post(initializeSeconds, [&worker, this, completion = std::move(completion)] {
    // The sink outlives the worker, so the notification may name it.
    worker.PostToMain([this, completion] {
      _initialized = true;
      if (completion) completion();
    });
  });
}

void LocalAnalyticsSink::ActivateApp() {
  ++_nActivations;
  Json json;
  json["time"] = FloatJson(static_cast<float>(Now()));
  json["activateApp"] = true;
  WriteLine(json.dump());
}

void LocalAnalyticsSink::LogEvent(std::string_view name, const AnalyticsParameters& params) {
  const double time = Now();
  WriteLine(FormatEvent(time, name, params));
  if (_events.size() >= MAX_KEPT) {
    _events.erase(_events.begin(), _events.begin() + static_cast<std::ptrdiff_t>(MAX_KEPT / 2));
  }
  _events.push_back({time, std::string(name), params});
}

void LocalAnalyticsSink::Pump() { _thread->Pump(); }

std::string LocalAnalyticsSink::FormatEvent(double time, std::string_view name, const AnalyticsParameters& params) {
  Json json;
  json["time"] = FloatJson(static_cast<float>(time));
  json["name"] = std::string(name);
  json["params"] = Json::array();
  for (const auto& parameter : params) json["params"].push_back(ParameterJson(parameter));
  return json.dump();
}

bool LocalAnalyticsSink::WaitUntilIdle(std::chrono::milliseconds timeout) { return _thread->WaitUntilIdle(timeout); }

std::thread::id LocalAnalyticsSink::workerThreadId() const { return _thread->workerId(); }

double LocalAnalyticsSink::Now() const { return static_cast<double>(_runtime.clock().realtimeSinceStartup()); }

void LocalAnalyticsSink::WriteLine(const std::string& line) {
  if (!_file && !_fileFailed) {
    std::error_code ignored;
    std::filesystem::create_directories(_filePath.parent_path(), ignored);
    _file = std::make_unique<RotatingFile>(_filePath, maxFileBytes);
    // An outside service fails silently; the events stay in memory. A file that is a link or someone
    // else's is no failure of the service but something in the data directory the player should know of.
    if (!_file->Open()) {
      if (!_file->refusal().empty()) _runtime.log().Warn("Analytics file not opened: " + _file->refusal());
      _file.reset();
      _fileFailed = true;
    }
  }
  if (!_file) return;
  // One write per line, so a crash or a kill never leaves half a line for the reader.
  _file->Append(line + '\n');
}

}  // namespace isle
