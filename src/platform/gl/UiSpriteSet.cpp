/*
 * Builds the list of sprite names that UI images may carry and answers how each is drawn. A set
 * starts from the plain shapes and may add pictures with their own GLSL. A picture has no stored
 * number: its place among the PICTURE entries is counted afresh, both when a sprite is looked up
 * and when the shader's constants are written, so both must walk the list in the same order.
 */
#include "platform/gl/UiSpriteSet.h"

#include <cctype>

namespace isle {

UiSpriteSet UiSpriteSet::Basic() {
  UiSpriteSet set;
  set.sprites = {{"", UiShape::RECT},
                 {"rounded", UiShape::ROUNDED},
                 {"pill", UiShape::PILL},
                 {"circle", UiShape::CIRCLE},
                 {"button", UiShape::BUTTON},
                 {"button_ad", UiShape::BUTTON_AD},
                 {"hue_strip", UiShape::HUE_STRIP}};
  set.pictureSource = "vec4 Picture(vec2 p, vec2 halfSize, vec3 color) { return vec4(color, 0.0); }\n";
  return set;
}

UiSpriteSet UiSpriteSet::WithPictures(const std::vector<std::string>& pictures, std::string source) {
  UiSpriteSet set = Basic();
  for (const std::string& name : pictures) set.sprites.push_back({name, UiShape::PICTURE});
  set.pictureSource = std::move(source);
  return set;
}

UiSpriteSet::Found UiSpriteSet::Find(std::string_view sprite) const {
  int picture = 0;
  for (const UiSprite& s : sprites) {
    // Plain shapes don't advance the count, so the first picture after Basic()'s seven entries is
    // number 0. The first match wins when a name occurs twice.
    if (s.name == sprite) return {s.shape, s.shape == UiShape::PICTURE ? picture : -1, true};
    if (s.shape == UiShape::PICTURE) ++picture;
  }
  return {};
}

std::string UiSpriteSet::ConstantName(std::string_view sprite) {
  std::string name;
  // The casts to unsigned char matter: the cctype functions are undefined for negative values,
  // which a plain char can hold.
  for (const char c : sprite) {
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) != 0
                       ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                       : '_');
  }
  return name;
}

std::string UiSpriteSet::PictureDefines() const {
  std::string text;
  int n = 0;
  for (const UiSprite& s : sprites) {
    if (s.shape == UiShape::PICTURE) text += "const int " + ConstantName(s.name) + " = " + std::to_string(n++) + ";\n";
  }
  return text + "int picture;\n#define PICTURE picture\n";
}

}  // namespace isle
