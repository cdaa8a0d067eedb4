#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/Constants.h"

namespace isle {

/// One area: its stages in play order and its environment. Returned by value and owned by the caller.
struct Area {
  /// Constants::STAGES_PER_AREA stages, each listing its objects in offer order.
  std::vector<Stage> stages;
  /// Rain is on for this area.
  bool environmentRaining = false;
  /// Name of the colour theme ("night", "toxic", "random"); any other value or none changes no colours.
  std::optional<std::string> environmentColor;

  bool operator==(const Area&) const = default;
};

}  // namespace isle
