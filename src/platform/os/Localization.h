#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace isle {

class Log;
class Resources;

/// Maps source texts through a per-locale JSON table, the resource "Locales/<locale>": one object from
/// source text to shown text. The table is read on the first lookup and kept for the run.
class Localization {
 public:
  static constexpr std::string_view DEFAULT_LOCALE = "en-US";
  /// The largest table read, and the longest text it may give a label, in bytes and in glyphs: a label
  /// draws every glyph of its text every frame, so a text of megabytes would stall the window.
  static constexpr std::uintmax_t MAX_TABLE_BYTES = 1024 * 1024;
  static constexpr std::size_t MAX_TEXT_BYTES = 256;
  static constexpr std::size_t MAX_TEXT_GLYPHS = 80;

  Localization(Resources& resources, Log& log, std::string locale = std::string(DEFAULT_LOCALE));
  virtual ~Localization() = default;

  /// The table's text for `key`, unchanged. A missing key logs "Missing translation for:<key>" and gives
  /// the key itself.
  std::string Translate(std::string_view key);
  const std::string& locale() const { return _locale; }
  /// Reads and checks the table now; the reader's message when it cannot be used (a text over the limits
  /// included, so that every label keeps its source text), nothing when it is fine.
  std::optional<std::string> Load();
  std::size_t entryCount() const { return _table.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };

  Resources& _resources;
  Log& _log;
  std::string _locale;
  bool _loaded = false;
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> _table;
};

}  // namespace isle
