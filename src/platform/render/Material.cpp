#include "platform/render/Material.h"

namespace isle {

void Material::SetColor(std::string_view property, const Color& value) {
  if (auto found = colors_.find(property); found != colors_.end()) {
    found->second = value;
    return;
  }
  colors_.emplace(std::string(property), value);
}

Color Material::GetColor(std::string_view property, const Color& fallback) const {
  const auto found = colors_.find(property);
  return found != colors_.end() ? found->second : fallback;
}

bool Material::HasColor(std::string_view property) const { return colors_.find(property) != colors_.end(); }

}  // namespace isle
