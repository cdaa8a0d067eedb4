#pragma once

#include <optional>
#include <string>
#include <vector>

namespace isle {

class Runtime;

/// Checks the shipped content the way the game will read it: every authored area through the area loader,
/// and the translation table. Used by `islestack --validate-content` and when the scene is built.
class ContentValidator {
 public:
  struct Result {
    std::vector<std::string>
        checked;  ///< one line per item that passed, e.g. "Areas/Area3: 3 stages, 14 objects, night, rain"
    std::optional<std::string> fault;  ///< the loader's message for the first fault, if any
  };

  /// Stops at the first fault.
  static Result Validate(Runtime& runtime);
};

}  // namespace isle
