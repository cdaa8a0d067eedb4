#include "content/LevelLoader.h"

#include <array>
#include <cstddef>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/ContentError.h"
#include "content/ContentText.h"
#include "content/Levels.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Random.h"
#include "platform/os/Resources.h"
#include "platform/scene/Runtime.h"

namespace isle {

namespace {
using ObjectType = Constants::ObjectType;
using Json = nlohmann::json;

// The names an area file may use: the kinds with a template (Constants::HasTemplate), so an area file cannot
// ask for one without.
constexpr std::array<std::pair<std::string_view, ObjectType>, 19> OBJECT_TYPE_NAMES = {{
    {"car", ObjectType::CAR},
    {"wood", ObjectType::WOOD},
    {"greek_roof", ObjectType::GREEK_ROOF},
    {"greek_column", ObjectType::GREEK_COLUMN},
    {"crate", ObjectType::CRATE},
    {"bench", ObjectType::BENCH},
    {"rock", ObjectType::ROCK},
    {"chess_piece_white", ObjectType::CHESS_PIECE_WHITE},
    {"chess_piece_black", ObjectType::CHESS_PIECE_BLACK},
    {"car_black", ObjectType::CAR_BLACK},
    {"barrel", ObjectType::BARREL},
    {"statue", ObjectType::STATUE_APHRODITE},
    {"ice_cream", ObjectType::ICE_CREAM},
    {"hamburger", ObjectType::HAMBURGER},
    {"gift", ObjectType::GIFT},
    {"lamppost", ObjectType::LAMPPOST},
    {"greek_roof_support", ObjectType::GREEK_ROOF_SUPPORT},
    {"cow", ObjectType::COW},
    {"bridge", ObjectType::MEDIEVAL_BRIDGE},
}};

/// The value under `key`, or nullptr when the key is absent or the document is not an object.
const Json* Find(const Json& document, const char* key) {
  if (!document.is_object()) return nullptr;
  const auto found = document.find(key);
  return found == document.end() ? nullptr : &*found;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerCase[i]) return false;
  }
  return true;
}

/// Area files from the first releases wrote the flag in several ways: true, "true", "TRUE", "\"true\"".
/// Anything present that does not spell false and is not an empty string means rain, the number 0 too.
bool ReadRain(const Json* value) {
  if (value == nullptr || value->is_null()) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (!value->is_string()) return true;
  std::string_view text = value->get_ref<const std::string&>();
  if (text.empty()) return false;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  if (EqualsIgnoringCase(text, "true")) return true;
  if (EqualsIgnoringCase(text, "false")) return false;
  return true;
}

std::optional<std::string> ReadEnvironment(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}
}  // namespace

Area LevelLoader::GetArea(std::int32_t areaIndex) const {
  if (areaIndex < N_AREA_FILES) return LoadAreaFromJSON(AreaPath(areaIndex));
  return GenerateRandomArea(areaIndex);
}

Area LevelLoader::LoadAreaFromJSON(std::string_view path) const {
  // Bounded before it is read: a huge file must not stall the game on its way in.
  if (const auto size = runtime().resources().SizeOf(path); size && *size > MAX_FILE_BYTES) {
    throw ContentError(
        fmt::format("{} is {} bytes long, more than the {} an area file may be", path, *size, MAX_FILE_BYTES));
  }
  const std::optional<std::string> text = runtime().resources().LoadText(path);
  if (!text) throw ContentError(fmt::format("{} could not be loaded", path));

  JsonReader::Result read = JsonReader::Parse(*text);
  if (read.fault) throw ContentError(fmt::format("{} is not valid JSON at {}", path, read.fault->Describe()));
  const Json& document = read.document;

  Area area;
  area.environmentRaining = ReadRain(Find(document, "rain"));
  area.environmentColor = ReadEnvironment(Find(document, "environment"));

  // An absent "stages", or one that is not an array, holds no stages and fails the count below.
  const Json* stages = Find(document, "stages");
  const std::size_t nStages = stages != nullptr && stages->is_array() ? stages->size() : 0;
  if (nStages != static_cast<std::size_t>(Constants::STAGES_PER_AREA)) {
    throw ContentError(fmt::format("{} does not contain {} stages", path, Constants::STAGES_PER_AREA));
  }

  area.stages.reserve(nStages);
  for (std::size_t i = 0; i < nStages; ++i) {
    const Json& names = (*stages)[i];
    if (!names.is_array()) throw ContentError(fmt::format("{} has a stage {} that is not an array", path, i));
    if (names.size() > MAX_STAGE_OBJECTS) {
      throw ContentError(fmt::format("{} has a stage {} of {} objects, more than the {} a stage may offer", path, i,
                                     names.size(), MAX_STAGE_OBJECTS));
    }
    Stage stage;
    stage.reserve(names.size());
    for (const Json& name : names) {
      // A name that is not a string is reported by its JSON text (5, null, {...}).
      const std::optional<ObjectType> type =
          name.is_string() ? ParseObjectType(name.get_ref<const std::string&>()) : std::nullopt;
      if (!type) {
        const std::string shown = name.is_string() ? name.get<std::string>() : name.dump();
        // Only a short name is echoed whole: a message must stay a line.
        throw ContentError(fmt::format("{} contains the invalid object type {}", path,
                                       shown.size() <= ContentText::ECHO_CHARS ? shown : ContentText::Echo(shown)));
      }
      stage.push_back(*type);
    }
    area.stages.push_back(std::move(stage));
  }
  return area;
}

Area LevelLoader::GenerateRandomArea(std::int32_t seed) const { return Levels::GenerateArea(runtime().random(), seed); }

std::optional<Constants::ObjectType> LevelLoader::ParseObjectType(std::string_view name) {
  for (const auto& [text, type] : OBJECT_TYPE_NAMES) {
    if (text == name) return type;
  }
  return std::nullopt;
}

std::string_view LevelLoader::ObjectTypeFileName(Constants::ObjectType type) {
  for (const auto& [text, named] : OBJECT_TYPE_NAMES) {
    if (named == type) return text;
  }
  return {};
}

std::string LevelLoader::AreaPath(std::int32_t areaIndex) { return fmt::format("Areas/Area{}", areaIndex); }

}  // namespace isle
