#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/Color.h"

namespace isle {

/// How a surface looks: a main colour and colour properties by name. Renderers hold materials through
/// std::shared_ptr<Material>, so a colour written here shows on every renderer that shares it.
///
/// The names the game writes: "_BaseColor" and "_SpecularColor" on water (a transparent surface with a
/// highlight, so the base colour's alpha is its opacity), "_TintColor" on the sky (the colour the gradient is
/// tinted towards). Other surfaces use the main colour only.
class Material {
 public:
  Material() = default;
  explicit Material(Color mainColor, std::string materialName = {}) : color(mainColor), name(std::move(materialName)) {}

  Color color = Color::White();  ///< the main colour; lit, opaque unless alpha < 1
  std::string name;              ///< for logs and the renderer's debugging only

  /// Writes a named colour, adding the property when it is new.
  void SetColor(std::string_view property, const Color& value);
  /// The named colour, or `fallback` when the material has no such property.
  Color GetColor(std::string_view property, const Color& fallback = Color::Clear()) const;
  bool HasColor(std::string_view property) const;
  /// Every named colour, by name.
  const std::map<std::string, Color, std::less<>>& colors() const { return _colors; }

 private:
  std::map<std::string, Color, std::less<>> _colors;
};

}  // namespace isle
