#include "platform/os/Localization.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonReader.h"
#include "platform/os/Log.h"
#include "platform/os/Resources.h"

namespace isle {

Localization::Localization(Resources& resources, Log& log, std::string locale)
    : _resources(resources), _log(log), _locale(std::move(locale)) {}

std::optional<std::string> Localization::Load() {
  _loaded = true;
  _table.clear();
  const std::string path = "Locales/" + _locale;
  const auto text = _resources.LoadText(path);
  if (!text) return path + " could not be loaded";
  const JsonReader::Result read = JsonReader::Parse(*text);
  if (read.fault) return path + " is not valid JSON at " + read.fault->Describe();
  const nlohmann::json& json = read.document;
  if (!json.is_object()) return path + " is not a JSON object";
  decltype(_table) table;
  for (const auto& [key, value] : json.items()) {
    if (!value.is_string()) return path + " has a value that is not a text for the key " + key;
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
  _log.Write("Missing translation for:" + std::string(key));
  return std::string(key);
}

}  // namespace isle
