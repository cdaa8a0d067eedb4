#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

namespace isle {

class Canvas;

/// Where a widget sits inside its parent's rectangle. The anchors are fractions of the parent's rectangle;
/// where they differ the widget stretches with the parent. The object's SceneObject::localScale scales the
/// laid-out rectangle, and everything under it, about the pivot. Its localPosition (x, y) adds to
/// anchoredPosition, so that a widget moved through its scene object's position moves on the canvas too.
/// An object under the canvas without a RectTransform fills its parent's rectangle (anchors 0..1, no size).
class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};      ///< lower-left anchor, fraction of the parent's rectangle
  glm::vec2 anchorMax{0.5f, 0.5f};      ///< upper-right anchor, fraction of the parent's rectangle
  glm::vec2 pivot{0.5f, 0.5f};          ///< fraction of the own rectangle that anchoredPosition places
  glm::vec2 anchoredPosition{0.0f};     ///< pivot offset from the anchors' reference point, canvas units
  glm::vec2 sizeDelta{100.0f, 100.0f};  ///< size beyond the anchors' span, canvas units

  /// The rectangle in the root canvas's units (y up, origin at its lower-left corner) for the current screen
  /// size of the runtime's input. Computed on every call; do not cache across frames.
  Rect CanvasRect() const;
  /// The same for a given screen size in pixels.
  Rect CanvasRect(glm::vec2 screenSize) const;

  /// The rectangle of any object under a canvas, with or without a RectTransform of its own.
  static Rect CanvasRectOf(const SceneObject& object, glm::vec2 screenSize);
  /// The nearest Canvas at or above `object`, or nullptr (the default portrait canvas is assumed then).
  static Canvas* RootCanvasOf(const SceneObject& object);
  /// Active in the hierarchy, and no object on the way up is scaled to zero in x or y: the widget is shown.
  static bool IsShown(const SceneObject& object);
};

}  // namespace isle
