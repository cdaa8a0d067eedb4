#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace isle {

/// The value of an event parameter: an integer, a boolean, a single-precision number or a text.
using AnalyticsValue = std::variant<std::int32_t, bool, float, std::string>;

/// One named parameter of an event.
struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
};

/// The parameters of an event, in the order in which they were added.
using AnalyticsParameters = std::vector<AnalyticsParameter>;

/// The app-events analytics service. Main loop only; its notifications reach the main loop through Pump().
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;

  /// Initialisation has completed (its completion has been delivered).
  virtual bool IsInitialized() const = 0;
  /// Starts initialisation; `completion` (may be empty) runs from a later Pump once it has completed.
  virtual void Initialize(std::function<void()> completion) = 0;
  /// Reports that the app was activated (a session began).
  virtual void ActivateApp() = 0;
  /// Hands one event to the service, at once; no parameters is an event without any.
  virtual void LogEvent(std::string_view name, const AnalyticsParameters& params = {}) = 0;
  /// Delivers the notifications that arrived since the last call. The component that owns the service calls
  /// it once per frame on the main loop; no notification is delivered anywhere else.
  virtual void Pump() = 0;
};

}  // namespace isle
