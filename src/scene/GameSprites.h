#pragma once

#include "platform/gl/UiSpriteSet.h"

namespace isle {

/// The sprites the game's screens use: the plain shapes and the game's own pictures (the icons of the
/// buttons and switches, the social links, the coin), drawn by scene/shaders/game_pictures.glsl.
class GameSprites {
 public:
  GameSprites() = delete;
  static UiSpriteSet All();
};

}  // namespace isle
