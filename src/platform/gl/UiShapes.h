#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace isle {

/// The pictures the UI shader draws, by id. Each is a signed distance function evaluated per pixel, so it
/// stays crisp at any size. The ids go into the vertex data; the shader (in UiRenderer.cpp) gets them as
/// constants of the same names. Icons (ICON_*) sit on a round badge in the image's colour with the mark in
/// a contrasting colour; the coin is a coin, badge and all.
enum class UiShape : int {
  RECT = 0,            ///< a plain rectangle (an Image without a sprite)
  ROUNDED = 1,         ///< rounded corners
  PILL = 2,            ///< ends fully round
  CIRCLE = 3,          ///< the largest circle in the rectangle
  BUTTON = 4,          ///< rounded, darker bottom edge, soft shadow
  BUTTON_AD = 5,       ///< a button with a small play badge on its corner
  HUE_STRIP = 6,       ///< a pill with the hues 0..1 from left to right
  SLIDER_HANDLE = 7,   ///< the round knob of a slider
  TEXT = 8,            ///< a glyph from the text atlas
  ICON_SETTINGS = 20,  ///< a gear
  ICON_SOUND_ON = 21,  ///< a speaker with waves
  ICON_SOUND_OFF = 22,
  ICON_VIBRATION_ON = 23,  ///< a phone with buzz lines
  ICON_VIBRATION_OFF = 24,
  ICON_QUALITY_ON = 25,    ///< a star
  ICON_QUALITY_OFF = 26,
  ICON_SHOP = 27,          ///< a bag
  ICON_COIN = 28,          ///< a gold coin with a rim (no badge behind it)
  ICON_RESTART = 29,       ///< a circular arrow
  ICON_SKIP = 30,          ///< fast-forward
  ICON_BACK = 31,          ///< a left arrow
  ICON_CLOSE = 32,         ///< an X
  ICON_BIRD = 33,          ///< social links: a bird
  ICON_LETTER_F = 34,      ///< an "f"
  ICON_CAMERA = 35,        ///< a camera outline
  ICON_PLAY = 36,          ///< a play triangle
};

/// The shape for an Image's sprite name; unknown names draw as rounded rectangles (and the renderer says
/// so once per name).
constexpr std::pair<UiShape, bool> UiShapeForSprite(std::string_view sprite) {
  constexpr std::array<std::pair<std::string_view, UiShape>, 24> table{{
      {"", UiShape::RECT},
      {"rounded", UiShape::ROUNDED},
      {"pill", UiShape::PILL},
      {"circle", UiShape::CIRCLE},
      {"button", UiShape::BUTTON},
      {"button_ad", UiShape::BUTTON_AD},
      {"hue_strip", UiShape::HUE_STRIP},
      {"icon_settings", UiShape::ICON_SETTINGS},
      {"icon_sound_on", UiShape::ICON_SOUND_ON},
      {"icon_sound_off", UiShape::ICON_SOUND_OFF},
      {"icon_vibration_on", UiShape::ICON_VIBRATION_ON},
      {"icon_vibration_off", UiShape::ICON_VIBRATION_OFF},
      {"icon_quality_on", UiShape::ICON_QUALITY_ON},
      {"icon_quality_off", UiShape::ICON_QUALITY_OFF},
      {"icon_shop", UiShape::ICON_SHOP},
      {"icon_coin", UiShape::ICON_COIN},
      {"icon_restart", UiShape::ICON_RESTART},
      {"icon_skip", UiShape::ICON_SKIP},
      {"icon_back", UiShape::ICON_BACK},
      {"icon_close", UiShape::ICON_CLOSE},
      {"icon_Twitter", UiShape::ICON_BIRD},
      {"icon_Facebook", UiShape::ICON_LETTER_F},
      {"icon_Instagram", UiShape::ICON_CAMERA},
      {"icon_Youtube", UiShape::ICON_PLAY},
  }};
  for (const auto& [name, shape] : table) {
    if (name == sprite) return {shape, true};
  }
  return {UiShape::ROUNDED, false};
}

}  // namespace isle
