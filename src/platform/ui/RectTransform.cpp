#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "platform/scene/Runtime.h"
#include "platform/ui/Canvas.h"

namespace isle {

namespace {

/// Maps a level's layout coordinates to canvas coordinates: canvas = offset + scale * p.
struct Mapping {
  glm::vec2 scale{1.0f};
  glm::vec2 offset{0.0f};
  glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }
};

/// Where an object's rectangle lies inside its parent's rectangle, before its own scale.
Rect Layout(const SceneObject& object, const Rect& parent, glm::vec2& pivotOut) {
  const RectTransform* rt = object.GetComponent<RectTransform>();
  // An object without a RectTransform fills its parent.
  const glm::vec2 anchorMin = rt ? rt->anchorMin : glm::vec2(0.0f);
  const glm::vec2 anchorMax = rt ? rt->anchorMax : glm::vec2(1.0f);
  const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
  const glm::vec2 anchoredPosition =
      (rt ? rt->anchoredPosition : glm::vec2(0.0f)) + glm::vec2(object.localPosition.x, object.localPosition.y);
  const glm::vec2 sizeDelta = rt ? rt->sizeDelta : glm::vec2(0.0f);

  const glm::vec2 lo = parent.min() + anchorMin * parent.size();
  const glm::vec2 hi = parent.min() + anchorMax * parent.size();
  const glm::vec2 size = (hi - lo) + sizeDelta;
  const glm::vec2 pivotPoint = lo + (hi - lo) * pivot + anchoredPosition;
  const glm::vec2 min = pivotPoint - pivot * size;
  pivotOut = pivotPoint;
  return Rect{min.x, min.y, size.x, size.y};
}

}  // namespace

Rect RectTransform::CanvasRect() const { return CanvasRect(runtime().input().screenSize()); }

Rect RectTransform::CanvasRect(glm::vec2 screenSize) const { return CanvasRectOf(sceneObject(), screenSize); }

Canvas* RectTransform::RootCanvasOf(const SceneObject& object) {
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (auto* canvas = o->GetComponent<Canvas>()) return canvas;
  }
  return nullptr;
}

Rect RectTransform::CanvasRectOf(const SceneObject& object, glm::vec2 screenSize) {
  // The chain from the object up to, not including, the canvas object (which is the whole screen).
  std::vector<const SceneObject*> chain;
  const Canvas* canvas = nullptr;
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if ((canvas = o->GetComponent<Canvas>()) != nullptr) break;
    chain.push_back(o);
  }
  const glm::vec2 canvasSize = canvas
                                   ? canvas->Size(screenSize)
                                   : screenSize / Canvas::ScaleFactorFor(Canvas::DEFAULT_REFERENCE, 0.0f, screenSize);
  if (chain.empty()) return Rect{0.0f, 0.0f, canvasSize.x, canvasSize.y};

  Rect parent{0.0f, 0.0f, canvasSize.x, canvasSize.y};
  Mapping toCanvas;
  Rect layout;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const SceneObject& level = **it;
    glm::vec2 pivot;
    layout = Layout(level, parent, pivot);
    // Scaling about the pivot: p -> pivot + k * (p - pivot), composed under the parents' mapping.
    const glm::vec2 k(level.localScale.x, level.localScale.y);
    toCanvas.offset = toCanvas.Apply(pivot - k * pivot);
    toCanvas.scale *= k;
    parent = layout;
  }
  const glm::vec2 a = toCanvas.Apply(layout.min());
  const glm::vec2 b = toCanvas.Apply(layout.max());
  const glm::vec2 lo = glm::min(a, b);
  const glm::vec2 hi = glm::max(a, b);
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::IsShown(const SceneObject& object) {
  if (!object.activeInHierarchy() || object.isDestroying()) return false;
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (o->localScale.x == 0.0f || o->localScale.y == 0.0f) return false;
  }
  return true;
}

}  // namespace isle
