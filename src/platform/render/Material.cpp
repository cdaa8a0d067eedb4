/*
 * Stores named colours in an ordered map whose transparent comparator lets lookups use a
 * string_view directly; SetColor builds a std::string only when the property is new.
 */
#include "platform/render/Material.h"

namespace isle {

void Material::SetColor(std::string_view property, const Color& value) {
  if (auto found = _colors.find(property); found != _colors.end()) {
    found->second = value;
    return;
  }
  _colors.emplace(std::string(property), value);
}

Color Material::GetColor(std::string_view property, const Color& fallback) const {
  const auto found = _colors.find(property);
  return found != _colors.end() ? found->second : fallback;
}

bool Material::HasColor(std::string_view property) const { return _colors.find(property) != _colors.end(); }

}  // namespace isle
