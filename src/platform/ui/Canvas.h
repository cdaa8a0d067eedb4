#pragma once

#include <glm/vec2.hpp>

#include "platform/Component.h"

namespace isle {

/// The root of a UI: a canvas of the reference resolution, scaled to the screen. With `match` 0 the
/// reference width fills the screen's width, with 1 the reference height fills its height; in between the
/// scale is blended logarithmically, so 0.5 treats a screen twice as wide and half as high as unscaled.
/// The canvas's own size in canvas units follows the screen's aspect (Size).
class Canvas : public Component {
 public:
  static constexpr glm::vec2 DEFAULT_REFERENCE{1080.0f, 1920.0f};

  glm::vec2 referenceResolution = DEFAULT_REFERENCE;  ///< canvas units, portrait
  float match = 0.0f;                                  ///< 0: match width, 1: match height

  /// Screen pixels per canvas unit.
  float ScaleFactor(glm::vec2 screenSize) const;
  /// The canvas rectangle's size in canvas units for that screen.
  glm::vec2 Size(glm::vec2 screenSize) const;
  /// A screen pixel (origin top-left, y down) as a canvas point (origin bottom-left, y up).
  glm::vec2 ScreenToCanvas(glm::vec2 screenPixel, glm::vec2 screenSize) const;
  /// The inverse of ScreenToCanvas.
  glm::vec2 CanvasToScreen(glm::vec2 canvasPoint, glm::vec2 screenSize) const;

  /// The scale factor for any reference and match, so objects without a Canvas can use the defaults.
  static float ScaleFactorFor(glm::vec2 reference, float match, glm::vec2 screenSize);
};

}  // namespace isle
