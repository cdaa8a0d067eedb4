/*
 * Works out how many screen pixels one canvas unit covers and converts sizes and points with that
 * factor. Both directions go through ScaleFactor, so they undo each other only when given the same
 * screen size.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace isle {

float Canvas::ScaleFactorFor(glm::vec2 reference, float match, glm::vec2 screenSize) {
  // A side of zero or less would break the logarithm or a later division, hence the neutral 1.
  if (screenSize.x <= 0.0f || screenSize.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  // Blending the logarithms keeps the blend symmetric: halving one side weighs like doubling the other.
  const float t = std::clamp(match, 0.0f, 1.0f);
  const float byWidth = std::log2(screenSize.x / reference.x);
  const float byHeight = std::log2(screenSize.y / reference.y);
  // For a 1080x1920 reference, a 2160x960 screen and match 0.5, the logarithms are 1 and -1, the
  // blend is 0 and the factor 1.
  return std::exp2(byWidth + (byHeight - byWidth) * t);
}

float Canvas::ExpandScaleFactorFor(glm::vec2 reference, glm::vec2 screenSize) {
  if (screenSize.x <= 0.0f || screenSize.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  return std::min(screenSize.x / reference.x, screenSize.y / reference.y);
}

float Canvas::ScaleFactor(glm::vec2 screenSize) const {
  if (scaleMode == ScaleMode::EXPAND) return ExpandScaleFactorFor(referenceResolution, screenSize);
  return ScaleFactorFor(referenceResolution, match, screenSize);
}

glm::vec2 Canvas::Size(glm::vec2 screenSize) const { return screenSize / ScaleFactor(screenSize); }

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screenPixel, glm::vec2 screenSize) const {
  const float scale = ScaleFactor(screenSize);
  // The flip is done in pixels, before the division: at scale 0.5 on a screen 960 high, y 240
  // becomes 1440.
  return {screenPixel.x / scale, (screenSize.y - screenPixel.y) / scale};
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 canvasPoint, glm::vec2 screenSize) const {
  const float scale = ScaleFactor(screenSize);
  return {canvasPoint.x * scale, screenSize.y - canvasPoint.y * scale};
}

}  // namespace isle
