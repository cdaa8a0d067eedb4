/*
 * Hands the screens their sprite set by pairing a fixed list of picture names with the shader
 * source that draws them.
 */
#include "scene/GameSprites.h"

#include <string>
#include <string_view>
#include <vector>

namespace isle {

/// The game's shader files (scene/shaders), put into the program at build time.
std::string_view GameShaderFile(std::string_view fileName);

UiSpriteSet GameSprites::All() {
  const std::vector<std::string> pictures = {
      "icon_settings",   "icon_sound_on",    "icon_sound_off", "icon_vibration_on", "icon_vibration_off",
      "icon_quality_on", "icon_quality_off", "icon_shop",      "icon_coin",         "icon_restart",
      "icon_skip",       "icon_back",        "icon_close",     "icon_Twitter",      "icon_Facebook",
      "icon_Instagram",  "icon_Youtube"};
  // GameShaderFile returns a view, which does not convert to std::string by itself, hence the
  // explicit copy.
  return UiSpriteSet::WithPictures(pictures, std::string(GameShaderFile("game_pictures.glsl")));
}

}  // namespace isle
