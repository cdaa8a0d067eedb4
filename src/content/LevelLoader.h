#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "content/Area.h"
#include "content/Constants.h"
#include "platform/scene/Component.h"

namespace isle {

/// Turns an area index into an Area: areas below N_AREA_FILES are read from "Areas/Area<n>", every later
/// one is generated from its index. Sits beside the game-flow controller. Keeps no state and caches nothing:
/// each call reads the file again or regenerates the area, and equal indices give equal areas.
class LevelLoader : public Component {
 public:
  /// Areas 0..N_AREA_FILES-1 are authored files; from N_AREA_FILES on they are random.
  static constexpr std::int32_t N_AREA_FILES = 25;
  /// The largest area file read: a few hundred bytes is what one holds; a megabyte still parses in
  /// milliseconds.
  static constexpr std::uintmax_t MAX_FILE_BYTES = 1024 * 1024;
  /// The most objects a stage may offer: far more than any stack on the island can hold, few enough that
  /// a stage can never stall the game.
  static constexpr std::size_t MAX_STAGE_OBJECTS = 64;

  /// The area `areaIndex`. Throws ContentError for a missing or faulty area file (a negative index names a
  /// file that does not exist). A random area reseeds the shared generator with its index, so later draws
  /// anywhere in the game continue from there.
  Area GetArea(std::int32_t areaIndex) const;

  // Internal steps of GetArea, public for the tests and the content validator.

  /// Reads and converts the area file at the resource `path` ("Areas/Area7"). Throws ContentError with the
  /// message "<path> could not be loaded", "<path> does not contain 3 stages" or "<path> contains the
  /// invalid object type <name>" (a long name shortened); malformed JSON, a file over MAX_FILE_BYTES, a stage
  /// that is not an array or holds more than MAX_STAGE_OBJECTS also throw a ContentError whose message starts
  /// with the path. Never returns a partial area.
  Area LoadAreaFromJSON(std::string_view path) const;
  /// Area `seed` of the endless part, built by Levels::GenerateArea from the shared generator, which it
  /// reseeds with `seed`.
  Area GenerateRandomArea(std::int32_t seed) const;
  /// The kind for one of the 19 names an area file may use ("car", "bridge", ...), matched exactly and
  /// case-sensitively; no value for any other text.
  static std::optional<Constants::ObjectType> ParseObjectType(std::string_view name);
  /// The name an area file uses for `type` ("greek_roof_support"); empty for a kind no file may ask for.
  static std::string_view ObjectTypeFileName(Constants::ObjectType type);
  /// The resource path of an authored area: "Areas/Area" and the index in decimal.
  static std::string AreaPath(std::int32_t areaIndex);
};

}  // namespace isle
