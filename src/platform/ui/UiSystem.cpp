#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Presence.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace isle {

namespace {

// Visits a parent before its children and siblings in list order. The hit tests read that order
// backwards to find what is on top, so changing it changes which control gets a press.
void VisitShown(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
  // A hidden object hides everything under it, so its subtree is skipped whole.
  if (!object.activeSelf() || object.isDestroying()) return;
  if (object.localScale.x == 0.0f || object.localScale.y == 0.0f) return;
  visit(object);
  for (std::size_t i = 0; i < object.children().size(); ++i) VisitShown(*object.children()[i], visit);
}

// Includes inactive and zero-scaled objects, so a lookup by name can return a control that is not
// on screen.
void VisitAll(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
  visit(object);
  for (std::size_t i = 0; i < object.children().size(); ++i) VisitAll(*object.children()[i], visit);
}

/// The screen point in the units of the canvas that `object` belongs to.
glm::vec2 ToCanvas(const SceneObject& object, glm::vec2 screenPixel, glm::vec2 screenSize) {
  if (const Canvas* canvas = RectTransform::RootCanvasOf(object)) {
    return canvas->ScreenToCanvas(screenPixel, screenSize);
  }
  const float scale = Canvas::ScaleFactorFor(Canvas::DEFAULT_REFERENCE, 0.0f, screenSize);
  return {screenPixel.x / scale, (screenSize.y - screenPixel.y) / scale};
}

/// A canvas point of the canvas that `object` belongs to as a screen pixel.
glm::vec2 ToScreen(const SceneObject& object, glm::vec2 canvasPoint, glm::vec2 screenSize) {
  if (const Canvas* canvas = RectTransform::RootCanvasOf(object))
    return canvas->CanvasToScreen(canvasPoint, screenSize);
  const float scale = Canvas::ScaleFactorFor(Canvas::DEFAULT_REFERENCE, 0.0f, screenSize);
  return {canvasPoint.x * scale, screenSize.y - canvasPoint.y * scale};
}

/// The object's rectangle in screen pixels (y down, so (x, y) is the top-left corner).
Rect ScreenRectOf(const SceneObject& object, glm::vec2 screenSize) {
  const Rect rect = RectTransform::CanvasRectOf(object, screenSize);
  const glm::vec2 a = ToScreen(object, rect.min(), screenSize);
  const glm::vec2 b = ToScreen(object, rect.max(), screenSize);
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

/// On screen but popping in or on its way out: a player sees it there, so it covers what lies under it,
/// yet it takes no press until it stands still.
bool ComingOrGoing(const SceneObject& object) { return !Presence::AllSettledAtOrAbove(object); }

/// The nearest object at or above `object` that carries a control, or nullptr.
SceneObject* ControlOf(SceneObject& object) {
  // Walking up lets an image nested in a button act for that button. An image with no control up
  // to the root is a plain panel.
  for (SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (o->GetComponent<Button>() != nullptr || o->GetComponent<Slider>() != nullptr) return o;
  }
  return nullptr;
}

bool TakesPresses(const SceneObject& object) {
  // A control is a candidate even without an image or while disabled; CanClick, CanRefuse and
  // CanDrag decide later whether it keeps the press.
  if (object.GetComponent<Button>() != nullptr || object.GetComponent<Slider>() != nullptr) return true;
  const Image* image = object.GetComponent<Image>();
  return image != nullptr && image->enabled() && image->raycastTarget && image->color.a > 0.0f;
}

}  // namespace

UiSystem::UiSystem(Runtime& runtime) : _runtime(&runtime) {
  // The hook captures `this`, so the UiSystem must stay alive and at the same address for as long
  // as the hook can run.
  runtime.AddFrameStartHook([this] { ProcessInput(); });
}

void UiSystem::ForEachDrawn(const std::function<void(SceneObject&)>& visit) const {
  const auto& objects = _runtime->scene().objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Only objects without a parent start a walk; the recursion reaches the others, so none is
    // visited twice.
    if (objects[i]->parent() == nullptr) VisitShown(*objects[i], visit);
  }
}

std::unordered_map<const SceneObject*, std::size_t> UiSystem::DrawOrder() const {
  std::unordered_map<const SceneObject*, std::size_t> order;
  const auto& objects = _runtime->scene().objects();
  order.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->parent() == nullptr)
      VisitAll(*objects[i], [&](SceneObject& o) { order.emplace(&o, order.size()); });
  }
  return order;
}

void UiSystem::RememberDrawn() {
  const Clock& clock = _runtime->clock();
  const float now = clock.realtimeSinceStartup();
  const glm::vec2 screenSize = _runtime->input().screenSize();
  // Every frame, so it numbers the objects as DrawOrder does in one walk and keeps no table of them: only a
  // press needs the whole order, and it asks for it then.
  std::size_t order = 0;
  const auto visit = [&](const auto& self, SceneObject& o, bool shownAbove) -> void {
    const std::size_t mine = order++;
    const bool shown =
        shownAbove && o.activeSelf() && !o.isDestroying() && o.localScale.x != 0.0f && o.localScale.y != 0.0f;
    if (shown && TakesPresses(o)) {
      auto [at, fresh] = _seen.try_emplace(&o);
      Seen& seen = at->second;
      const bool stale = fresh || now - seen.lastDrawn > HIDE_GUARD_SECONDS;
      // A widget on its way out shrinks: it keeps covering the rectangle it had while it was in.
      if (stale || !Presence::AnyLeavingAtOrAbove(o)) seen.screenRect = ScreenRectOf(o, screenSize);
      seen.object = o.handle();
      seen.order = mine;
      seen.lastDrawn = now;
    }
    for (std::size_t i = 0; i < o.children().size(); ++i) self(self, *o.children()[i], shown);
  };
  const auto& objects = _runtime->scene().objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->parent() == nullptr) visit(visit, *objects[i], true);
  }
  std::erase_if(_seen, [&](const auto& entry) { return now - entry.second.lastDrawn > HIDE_GUARD_SECONDS; });
}

bool UiSystem::CoveredByGone(const SceneObject& below, glm::vec2 screenPixel, const std::vector<SceneObject*>& drawn,
                             const std::unordered_map<const SceneObject*, std::size_t>& order) const {
  const Clock& clock = _runtime->clock();
  const auto belowAt = order.find(&below);
  if (belowAt == order.end()) return false;
  for (const auto& [object, seen] : _seen) {
    // Still drawn and staying: judged as what it is now. One on its way out covers the rectangle it had.
    const bool stillDrawn = std::find(drawn.begin(), drawn.end(), object) != drawn.end();
    if (stillDrawn && !Presence::AnyLeavingAtOrAbove(*object)) continue;
    if (clock.realtimeSinceStartup() - seen.lastDrawn > HIDE_GUARD_SECONDS) continue;
    const auto at = order.find(object);
    const std::size_t place = at != order.end() ? at->second : seen.order;
    if (place > belowAt->second && seen.screenRect.Contains(screenPixel)) return true;
  }
  return false;
}

bool UiSystem::JustLeft(const SceneObject& widget) const {
  const float now = _runtime->clock().realtimeSinceStartup();
  for (const auto& [key, seen] : _seen) {
    const SceneObject* object = seen.object.Get();
    if (object == nullptr || now - seen.lastDrawn > HIDE_GUARD_SECONDS) continue;
    bool inWidget = false;
    for (const SceneObject* o = object; o != nullptr && !inWidget; o = o->parent()) inWidget = o == &widget;
    if (!inWidget) continue;
    const bool drawnNow = object->activeInHierarchy() && RectTransform::IsShown(*object);
    if (!drawnNow || Presence::AnyLeavingAtOrAbove(*object)) return true;
  }
  return false;
}

UiSystem::Hit UiSystem::TopHit(glm::vec2 screenPixel) const {
  const std::vector<Button*> buttons = HitTest(screenPixel);
  if (!buttons.empty()) return Hit{.button = buttons.front()};
  // Nothing clickable on top: a slider or a refusing button may still be there, or a panel that swallows
  // the press.
  Hit hit;
  const glm::vec2 screenSize = _runtime->input().screenSize();
  std::vector<SceneObject*> drawn;
  ForEachDrawn([&](SceneObject& o) {
    if (TakesPresses(o)) drawn.push_back(&o);
  });
  const auto order = DrawOrder();
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    SceneObject& o = **it;
    if (!RectTransform::CanvasRectOf(o, screenSize).Contains(ToCanvas(o, screenPixel, screenSize))) continue;
    SceneObject* control = ControlOf(o);
    if (control == nullptr || CoveredByGone(*control, screenPixel, drawn, order)) return hit;
    if (auto* slider = control->GetComponent<Slider>(); slider && slider->CanDrag() && !ComingOrGoing(*control)) {
      hit.slider = slider;
      return hit;
    }
    if (auto* button = control->GetComponent<Button>(); button && button->CanRefuse() && !ComingOrGoing(*control)) {
      hit.refused = button;
      return hit;
    }
    if (ComingOrGoing(*control)) return hit;
  }
  return hit;
}

std::vector<Button*> UiSystem::HitTest(glm::vec2 screenPixel) const {
  const glm::vec2 screenSize = _runtime->input().screenSize();
  std::vector<SceneObject*> drawn;
  ForEachDrawn([&](SceneObject& o) {
    if (TakesPresses(o)) drawn.push_back(&o);
  });
  std::vector<Button*> found;
  const auto order = DrawOrder();
  // Top-most first: later in the hierarchy is drawn later, children after their parents.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    SceneObject& o = **it;
    if (!RectTransform::CanvasRectOf(o, screenSize).Contains(ToCanvas(o, screenPixel, screenSize))) continue;
    SceneObject* control = ControlOf(o);
    if (control == nullptr) break;  // a panel covers everything under it
    if (CoveredByGone(*control, screenPixel, drawn, order)) break;
    if (auto* slider = control->GetComponent<Slider>()) {
      if (slider->CanDrag() || ComingOrGoing(*control)) break;  // the slider takes the press, or covers it
      continue;
    }
    auto* button = control->GetComponent<Button>();
    if (button->IsFullyShown()) {
      if (std::find(found.begin(), found.end(), button) == found.end()) found.push_back(button);
      continue;
    }
    // One coming or going covers what lies under it. A shown button that cannot be clicked lets the press
    // through, unless it answers such presses itself.
    if (button->CanRefuse() || ComingOrGoing(*control)) break;
  }
  return found;
}

glm::vec2 UiSystem::CentreOf(const Button& button) const {
  const glm::vec2 screenSize = _runtime->input().screenSize();
  return ToScreen(button.sceneObject(), RectTransform::CanvasRectOf(button.sceneObject(), screenSize).center(),
                  screenSize);
}

bool UiSystem::Fire(Button& button) {
  if (!button.Press()) return false;
  ++_pressesDelivered;
  _lastPressed = button.handle<Button>();
  return true;
}

void UiSystem::ProcessInput() {
  RememberDrawn();
  Input& input = _runtime->input();
  if (input.pointerWentDown()) {
    _pressed.Reset();
    _dragged.Reset();
    const Hit hit = TopHit(input.pointerDownPosition());
    if (hit.slider != nullptr) {
      _dragged = hit.slider->handle<Slider>();
    } else if (hit.refused != nullptr) {
      hit.refused->Refuse();
    } else if (hit.button != nullptr) {
      if (hit.button->clickOnPress) {
        Fire(*hit.button);
      } else {
        _pressed = hit.button->handle<Button>();
      }
    }
  }
  if (input.submitPressed()) PressSubmitButtons();
  if (Slider* slider = _dragged.Get()) {
    if (slider->CanDrag()) {
      slider->DragTo(ToCanvas(slider->sceneObject(), input.pointerPosition(), input.screenSize()));
    } else {
      _dragged.Reset();
    }
  }
  if (input.pointerWentUp()) {
    if (Button* button = _pressed.Get()) {
      const glm::vec2 point = ToCanvas(button->sceneObject(), input.pointerPosition(), input.screenSize());
      if (RectTransform::CanvasRectOf(button->sceneObject(), input.screenSize()).Contains(point)) Fire(*button);
    }
    _pressed.Reset();
    _dragged.Reset();
  }
}

void UiSystem::PressSubmitButtons() {
  std::vector<Button*> targets;
  ForEachDrawn([&](SceneObject& o) {
    if (auto* button = o.GetComponent<Button>(); button && button->pressOnSubmit && button->IsFullyShown()) {
      targets.push_back(button);
    }
  });
  for (Button* button : targets) {
    // The key acts as a press at the button's centre would: not through a panel or a dialog on top of it.
    const std::vector<Button*> hits = HitTest(CentreOf(*button));
    if (!hits.empty() && hits.front() == button) Fire(*button);
  }
}

// Among buttons sharing the name, the first clickable one in hierarchy order wins; if none is
// clickable, the first one found is returned, and nullptr if there is none.
Button* UiSystem::FindButton(std::string_view objectName) const {
  Button* first = nullptr;
  Button* clickable = nullptr;
  const auto& objects = _runtime->scene().objects();
  for (std::size_t i = 0; i < objects.size() && clickable == nullptr; ++i) {
    if (objects[i]->parent() != nullptr) continue;
    VisitAll(*objects[i], [&](SceneObject& o) {
      if (clickable != nullptr || o.name() != objectName) return;
      if (auto* button = o.GetComponent<Button>()) {
        if (first == nullptr) first = button;
        if (button->CanClick()) clickable = button;
      }
    });
  }
  return clickable != nullptr ? clickable : first;
}

Slider* UiSystem::FindSlider(std::string_view objectName) const {
  Slider* found = nullptr;
  const auto& objects = _runtime->scene().objects();
  for (std::size_t i = 0; i < objects.size() && found == nullptr; ++i) {
    if (objects[i]->parent() != nullptr) continue;
    VisitAll(*objects[i], [&](SceneObject& o) {
      // A namesake without a Slider leaves `found` null, so the search goes on.
      if (found == nullptr && o.name() == objectName) found = o.GetComponent<Slider>();
    });
  }
  return found;
}

bool UiSystem::Press(std::string_view objectName) {
  Button* button = FindButton(objectName);
  if (button == nullptr) return false;
  const std::vector<Button*> hits = HitTest(CentreOf(*button));
  return !hits.empty() && hits.front() == button && Fire(*button);
}

}  // namespace isle
