#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace isle {

/// How the UI renderer draws an Image, from its sprite. Each is a signed distance function evaluated per
/// pixel, so it stays crisp at any size.
enum class UiShape : int {
  RECT = 0,           ///< a plain rectangle
  ROUNDED = 1,        ///< rounded corners
  PILL = 2,           ///< ends fully round
  CIRCLE = 3,         ///< the largest circle in the rectangle
  BUTTON = 4,         ///< rounded, darker bottom edge, soft shadow
  BUTTON_AD = 5,      ///< a button with a small play badge on its corner
  HUE_STRIP = 6,      ///< a pill with the hues 0..1 from left to right; a slider on it shows its hue in its knob
  SLIDER_HANDLE = 7,  ///< the round knob of a slider (drawn for every Slider, not named by sprites)
  TEXT = 8,           ///< a glyph from the text atlas (for labels, not named by sprites)
  PICTURE = 9,        ///< one of the set's own pictures, drawn by its GLSL
};

/// One sprite name that an Image may carry.
struct UiSprite {
  std::string name;
  UiShape shape = UiShape::ROUNDED;
};

/// The sprites a game's screens use: the plain shapes under their names, and the game's own pictures
/// (icons and the like) with the GLSL that draws them. The UI renderer knows no picture of its own; the
/// pictures share one shader build, made the first time one is drawn.
struct UiSpriteSet {
  std::vector<UiSprite> sprites;
  /// GLSL defining `vec4 Picture(vec2 p, vec2 halfSize, vec3 color)`: straight colour and coverage at `p`
  /// pixels from the image's centre, `halfSize` its half size in pixels, `color` the image's colour. PICTURE
  /// is the drawn sprite's number, to compare with the sprites' constants (ConstantName). It may use the
  /// helpers of platform/gl/shaders/ui_shapes.glsl.
  std::string pictureSource;

  /// The plain shapes: "" a rectangle, "rounded", "pill", "circle", "button", "button_ad", "hue_strip".
  static UiSpriteSet Basic();
  /// Basic() with `pictures` (sprite names of shape PICTURE) and the GLSL that draws them.
  static UiSpriteSet WithPictures(const std::vector<std::string>& pictures, std::string source);

  struct Found {
    UiShape shape = UiShape::ROUNDED;
    int picture = -1;  ///< the picture's place among the set's pictures; -1 for the plain shapes
    bool known = false;
  };
  /// How `sprite` is drawn; an unknown name draws as a rounded rectangle.
  Found Find(std::string_view sprite) const;
  /// The GLSL constant of a picture sprite: its name in capitals ("icon_settings" is ICON_SETTINGS).
  static std::string ConstantName(std::string_view sprite);
  /// `const int NAME = place;` for every picture, and PICTURE, the drawn picture's place.
  std::string PictureDefines() const;
};

}  // namespace isle
