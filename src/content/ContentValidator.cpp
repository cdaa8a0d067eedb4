#include "content/ContentValidator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/ContentError.h"
#include "content/ContentText.h"
#include "content/LevelLoader.h"
#include "platform/foundation/JsonReader.h"
#include "platform/os/Resources.h"
#include "platform/scene/Runtime.h"
#include "services/I18n.h"

namespace isle {

namespace {
using Json = nlohmann::json;

// The environments the game flow knows; any other name would silently change nothing.
constexpr std::array<std::string_view, 4> ENVIRONMENTS = {"day", "night", "toxic", "random"};

/// A key that appears twice (the reader keeps only the last), with the second one's position.
std::optional<std::string> DuplicateKey(const std::string& path, std::string_view text) {
  const auto keys = ContentText::TopLevelKeys(text);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (keys[j].name == keys[i].name) {
        return fmt::format("{} {}: the key {} appears a second time (first at {})", path, keys[i].Where(),
                           ContentText::Echo(keys[i].name), keys[j].Where());
      }
    }
  }
  return std::nullopt;
}

/// Where `key` stands in the file, for a message about its value.
std::string WhereIs(std::string_view text, std::string_view key) {
  for (const auto& found : ContentText::TopLevelKeys(text)) {
    if (found.name == key) return found.Where();
  }
  return "top level";
}

std::string Shown(const Json& value) {
  return value.is_string() ? ContentText::Echo(value.get_ref<const std::string&>()) : ContentText::Echo(value.dump());
}

/// What the loader takes leniently but an authored file must spell plainly: the flag as true or false, the
/// environment as one the game knows, a gift to end the last stage.
std::optional<std::string> MeaningFault(const std::string& path, std::string_view text, const Area& area) {
  const JsonReader::Result read = JsonReader::Parse(text);
  const Json& document = read.document;
  if (const auto rain = document.find("rain"); rain != document.end()) {
    bool plain = rain->is_boolean();
    if (rain->is_string()) {
      // The loader's own spellings: true or false in any letter case, with or without quotes.
      std::string word = rain->get<std::string>();
      if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      plain = word == "true" || word == "false";
    }
    if (!plain) {
      return fmt::format("{} {}: \"rain\" is {}, not true or false", path, WhereIs(text, "rain"), Shown(*rain));
    }
  }
  if (const auto environment = document.find("environment"); environment != document.end()) {
    const bool known =
        environment->is_string() && std::find(ENVIRONMENTS.begin(), ENVIRONMENTS.end(),
                                              environment->get_ref<const std::string&>()) != ENVIRONMENTS.end();
    if (!known) {
      return fmt::format("{} {}: \"environment\" is {}, not one of day, night, toxic or random", path,
                         WhereIs(text, "environment"), Shown(*environment));
    }
  }
  for (std::size_t i = 0; i < area.stages.size(); ++i) {
    // The game offers a stage's first object as soon as the stage starts.
    if (area.stages[i].empty()) return fmt::format("{} {}: stage {} is empty", path, WhereIs(text, "stages"), i);
  }
  if (area.stages.back().back() != Constants::ObjectType::GIFT) {
    return fmt::format("{} {}: the last stage does not end with the gift", path, WhereIs(text, "stages"));
  }
  return std::nullopt;
}

std::string Describe(const std::string& path, const Area& area) {
  std::size_t objects = 0;
  bool gift = false;
  for (const Stage& stage : area.stages) {
    objects += stage.size();
    for (auto kind : stage) gift = gift || kind == Constants::ObjectType::GIFT;
  }
  return fmt::format("{}: {} stages, {} objects, {}{}{}", path, area.stages.size(), objects,
                     area.environmentColor.value_or("no environment"), area.environmentRaining ? ", rain" : "",
                     gift ? ", gift" : "");
}
}  // namespace

ContentValidator::Result ContentValidator::Validate(Runtime& runtime) {
  Result result;
  SceneObject& probe = runtime.scene().CreateObject("ContentValidator");
  const LevelLoader& loader = probe.AddComponent<LevelLoader>();
  for (std::int32_t index = 0; index < LevelLoader::N_AREA_FILES && !result.fault; ++index) {
    const std::string path = LevelLoader::AreaPath(index);
    try {
      // The loader bounds the file and its stages and names what it cannot use.
      const Area area = loader.LoadAreaFromJSON(path);
      const std::string text = runtime.resources().LoadText(path).value_or("");
      result.fault = DuplicateKey(path, text);
      if (!result.fault) result.fault = MeaningFault(path, text, area);
      if (!result.fault) result.checked.push_back(Describe(path, area));
    } catch (const ContentError& error) {
      result.fault = error.what();
    }
  }
  if (!result.fault) {
    I18n& i18n = I18n::Instance(runtime);
    const std::string path = "Locales/" + i18n.locale();
    if (auto fault = i18n.Load()) {
      result.fault = *fault;
    } else if (auto duplicate = DuplicateKey(path, runtime.resources().LoadText(path).value_or(""))) {
      result.fault = *duplicate;
    } else {
      result.checked.push_back(fmt::format("Locales/{}: {} translations", i18n.locale(), i18n.entryCount()));
    }
  }
  runtime.scene().Destroy(probe);
  runtime.scene().FlushDestroyed();
  return result;
}

}  // namespace isle
