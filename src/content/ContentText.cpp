/*
 * Scans raw JSON and UTF-8 byte by byte, without validating either. The key scan is a single pass
 * whose nesting depth, string state and line start live in locals, so calls share nothing and need
 * no order.
 */
#include "content/ContentText.h"

#include <fmt/format.h>

namespace isle {

std::string ContentText::Key::Where() const { return fmt::format("line {}, column {}", line, column); }

std::vector<ContentText::Key> ContentText::TopLevelKeys(std::string_view json) {
  std::vector<Key> keys;
  std::size_t depth = 0, line = 1, lineStart = 0;
  bool inString = false, escaped = false, expectKey = false;
  std::size_t stringStart = 0, stringLine = 1, stringColumn = 1;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '\n') {
      ++line;
      lineStart = i + 1;
    }
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
        // In {"a":"b"} the brace arms expectKey, "a" is stored and disarms it, so the value "b" is
        // passed over; the next comma at depth 1 arms it again.
        if (depth == 1 && expectKey) {
          keys.push_back({std::string(json.substr(stringStart, i - stringStart)), stringLine, stringColumn});
          expectKey = false;
        }
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      stringStart = i + 1;
      stringLine = line;
      stringColumn = i - lineStart + 1;
    } else if (c == '{' || c == '[') {
      if (depth == 0 && c != '{') return {};
      ++depth;
      expectKey = depth == 1;
    } else if (c == '}' || c == ']') {
      // An unmatched closer must not wrap the unsigned depth.
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 1) {
      expectKey = true;
    }
  }
  return keys;
}

std::size_t ContentText::GlyphCount(std::string_view utf8) {
  std::size_t n = 0;
  // Every byte but a continuation byte starts a code point.
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string ContentText::Echo(std::string_view text) {
  if (text.size() <= ECHO_CHARS) return fmt::format("\"{}\"", text);
  // text[end] is the first byte left out: with a two-byte character at 39 and 40, end steps back
  // to 39 and drops it whole.
  std::size_t end = ECHO_CHARS;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return fmt::format("\"{}...\" ({} bytes)", text.substr(0, end), text.size());
}

}  // namespace isle
