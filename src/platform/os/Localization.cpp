/*
 * Looks labels up in a locale's JSON table, which the first Translate reads through Resources.
 * Load builds the new table aside and moves it in only once every entry has passed, so a fault
 * leaves the table empty, not half filled. Translate then gives back each key as its own text.
 */
#include "platform/os/Localization.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"
#include "platform/os/Log.h"
#include "platform/os/Resources.h"

namespace isle {

namespace {
// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), so "é", two bytes, counts as
// 1.
std::size_t GlyphCount(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// A key or a text as a message may echo it: whole when short, else its start and its length.
std::string Shortened(std::string_view text) {
  constexpr std::size_t SHOWN = 40;
  if (text.size() <= SHOWN) return fmt::format("\"{}\"", text);
  // Backs off to the start of a character, so the cut never splits one: if byte 40 is the second
  // byte of "é", the text ends after 39 bytes.
  std::size_t end = SHOWN;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return fmt::format("\"{}...\" ({} bytes)", text.substr(0, end), text.size());
}
}  // namespace

Localization::Localization(Resources& resources, Log& log, std::string locale)
    : _resources(resources), _log(log), _locale(std::move(locale)) {}

std::optional<std::string> Localization::Load() {
  // Set before anything can fail, so Translate reports a broken table once and does not read it
  // again at every lookup.
  _loaded = true;
  _table.clear();
  const std::string path = "Locales/" + _locale;
  // Checked before reading, so an oversized table is never loaded or parsed. An unknown size falls
  // through to LoadText, which reports the failure.
  if (const auto size = _resources.SizeOf(path); size && *size > MAX_TABLE_BYTES) {
    return fmt::format("{} is {} bytes long, more than the {} a translation table may be", path, *size,
                       MAX_TABLE_BYTES);
  }
  const auto text = _resources.LoadText(path);
  if (!text) return path + " could not be loaded";
  const JsonReader::Result read = JsonReader::Parse(*text);
  if (read.fault) return path + " is not valid JSON at " + read.fault->Describe();
  const nlohmann::json& json = read.document;
  if (!json.is_object()) return path + " is not a JSON object";
  decltype(_table) table;
  for (const auto& [key, value] : json.items()) {
    if (!value.is_string()) {
      return path + " has a value that is not a text for the key " + (key.size() <= 40 ? key : Shortened(key));
    }
    const auto& shown = value.get_ref<const std::string&>();
    if (shown.size() > MAX_TEXT_BYTES || GlyphCount(shown) > MAX_TEXT_GLYPHS) {
      return fmt::format(
          "{} has a text of {} bytes and {} glyphs for the key {}, more than the {} bytes and {} "
          "glyphs a label may show: {}",
          path, shown.size(), GlyphCount(shown), Shortened(key), MAX_TEXT_BYTES, MAX_TEXT_GLYPHS, Shortened(shown));
    }
    table.emplace(key, value.get<std::string>());
  }
  _table = std::move(table);
  return std::nullopt;
}

std::string Localization::Translate(std::string_view key) {
  if (!_loaded) {
    // A broken table must not take the screens down: every label then keeps its source text.
    if (auto fault = Load()) _log.Warn(*fault);
  }
  if (auto it = _table.find(key); it != _table.end()) return it->second;
  // Logged at every lookup of the key, not just the first.
  _log.Write("Missing translation for:" + std::string(key));
  return std::string(key);
}

}  // namespace isle
