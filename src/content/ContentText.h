#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace isle {

/// What the content checks need of a resource's raw text beyond what the JSON reader gives: where each key
/// of the top-level object stands (the reader keeps only the last of two equal keys, and no positions), how
/// many glyphs a text shows, and a short prefix of a value for a message.
class ContentText {
 public:
  ContentText() = delete;

  /// The longest part of a value that a message echoes.
  static constexpr std::size_t ECHO_CHARS = 40;

  struct Key {
    std::string name;
    std::size_t line = 1;    ///< 1-based
    std::size_t column = 1;  ///< 1-based, in bytes, of the key's opening quote
    /// "line 3, column 5"
    std::string Where() const;
  };

  /// The keys of the top-level object of `json`, in file order, duplicates included; escapes are kept as
  /// written. Empty when the text is not an object. Never recurses.
  static std::vector<Key> TopLevelKeys(std::string_view json);
  /// The code points of `utf8` (each glyph a label may draw); a stray byte counts as one.
  static std::size_t GlyphCount(std::string_view utf8);
  /// `text` in quotes when short, else its first ECHO_CHARS bytes (never half a character) in quotes with
  /// the length after them.
  static std::string Echo(std::string_view text);
};

}  // namespace isle
