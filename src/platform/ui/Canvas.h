#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"

namespace isle {

/// The root of a UI: a canvas of the reference resolution, scaled to the screen.
/// In MATCH mode, with `match` 0 the reference width fills the screen's width, with 1 the reference height
/// fills its height; in between the scale is blended logarithmically, so 0.5 treats a screen twice as wide
/// and half as high as unscaled. In EXPAND mode the whole reference fits on the screen whatever its shape:
/// the canvas grows in the one direction the screen has room to spare, so widgets anchored to an edge or a
/// corner go with it and nothing laid out for the reference leaves the screen or overlaps its neighbours.
/// The canvas's own size in canvas units follows the screen's aspect (Size).
class Canvas : public Component {
 public:
  enum class ScaleMode { MATCH, EXPAND };
  static constexpr glm::vec2 DEFAULT_REFERENCE{1080.0f, 1920.0f};

  glm::vec2 referenceResolution = DEFAULT_REFERENCE;  ///< canvas units, portrait
  ScaleMode scaleMode = ScaleMode::MATCH;             ///< how the reference meets the screen
  float match = 0.0f;                                 ///< MATCH mode only; 0: match width, 1: match height

  /// Screen pixels per canvas unit.
  float ScaleFactor(glm::vec2 screenSize) const;
  /// The canvas rectangle's size in canvas units for that screen.
  glm::vec2 Size(glm::vec2 screenSize) const;
  /// A screen pixel (origin top-left, y down) as a canvas point (origin bottom-left, y up).
  glm::vec2 ScreenToCanvas(glm::vec2 screenPixel, glm::vec2 screenSize) const;
  /// The inverse of ScreenToCanvas.
  glm::vec2 CanvasToScreen(glm::vec2 canvasPoint, glm::vec2 screenSize) const;

  /// The scale factor of MATCH mode for any reference and match, so objects without a Canvas can use the
  /// defaults.
  static float ScaleFactorFor(glm::vec2 reference, float match, glm::vec2 screenSize);
  /// The scale factor of EXPAND mode: the smaller of the two sides' ratios.
  static float ExpandScaleFactorFor(glm::vec2 reference, glm::vec2 screenSize);
};

}  // namespace isle
