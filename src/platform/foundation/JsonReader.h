#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace isle {

/// Reads the JSON of the game's resource files (areas, translations) without ever throwing or recursing on
/// what a file holds: a syntax error, a number out of range (1e400) or nesting deeper than MAX_DEPTH is a
/// fault with its line and column, and a document that reads has depth the rest of the game can walk.
class JsonReader {
 public:
  /// No resource needs more than a few levels; this leaves room and keeps every walk's stack small.
  static constexpr std::size_t MAX_DEPTH = 64;

  struct Fault {
    std::size_t line = 1;    ///< 1-based
    std::size_t column = 0;  ///< characters read on that line when the reader stopped
    std::string reason;      ///< e.g. "number overflow parsing '1e400'"
    /// "line 3, column 12: <reason>"
    std::string Describe() const;
  };

  struct Result {
    nlohmann::json document;  ///< null when there is a fault
    std::optional<Fault> fault;
  };

  static Result Parse(std::string_view text);
};

}  // namespace isle
