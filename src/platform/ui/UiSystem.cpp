#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace isle {

namespace {

void VisitShown(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
  // A hidden object hides everything under it, so its subtree is skipped whole.
  if (!object.activeSelf() || object.isDestroying()) return;
  if (object.localScale.x == 0.0f || object.localScale.y == 0.0f) return;
  visit(object);
  for (std::size_t i = 0; i < object.children().size(); ++i) VisitShown(*object.children()[i], visit);
}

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

/// The nearest object at or above `object` that carries a control, or nullptr.
SceneObject* ControlOf(SceneObject& object) {
  for (SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (o->GetComponent<Button>() != nullptr || o->GetComponent<Slider>() != nullptr) return o;
  }
  return nullptr;
}

bool TakesPresses(const SceneObject& object) {
  if (object.GetComponent<Button>() != nullptr || object.GetComponent<Slider>() != nullptr) return true;
  const Image* image = object.GetComponent<Image>();
  return image != nullptr && image->enabled() && image->raycastTarget && image->color.a > 0.0f;
}

}  // namespace

UiSystem::UiSystem(Runtime& runtime) : _runtime(&runtime) {
  runtime.AddFrameStartHook([this] { ProcessInput(); });
}

void UiSystem::ForEachDrawn(const std::function<void(SceneObject&)>& visit) const {
  const auto& objects = _runtime->scene().objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->parent() == nullptr) VisitShown(*objects[i], visit);
  }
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
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    SceneObject& o = **it;
    if (!RectTransform::CanvasRectOf(o, screenSize).Contains(ToCanvas(o, screenPixel, screenSize))) continue;
    SceneObject* control = ControlOf(o);
    if (control == nullptr) return hit;
    if (auto* slider = control->GetComponent<Slider>(); slider && slider->CanDrag()) {
      hit.slider = slider;
      return hit;
    }
    if (auto* button = control->GetComponent<Button>(); button && button->CanRefuse()) {
      hit.refused = button;
      return hit;
    }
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
  // Top-most first: later in the hierarchy is drawn later, children after their parents.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    SceneObject& o = **it;
    if (!RectTransform::CanvasRectOf(o, screenSize).Contains(ToCanvas(o, screenPixel, screenSize))) continue;
    SceneObject* control = ControlOf(o);
    if (control == nullptr) break;  // a panel covers everything under it
    if (auto* slider = control->GetComponent<Slider>()) {
      if (slider->CanDrag()) break;  // the slider takes the press
      continue;
    }
    auto* button = control->GetComponent<Button>();
    // A button that cannot be clicked lets the press through to what lies under it, unless it answers
    // such presses itself.
    if (!button->CanClick()) {
      if (button->CanRefuse()) break;
      continue;
    }
    if (std::find(found.begin(), found.end(), button) == found.end()) found.push_back(button);
  }
  return found;
}

void UiSystem::ProcessInput() {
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
        hit.button->Press();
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
      if (RectTransform::CanvasRectOf(button->sceneObject(), input.screenSize()).Contains(point)) button->Press();
    }
    _pressed.Reset();
    _dragged.Reset();
  }
}

void UiSystem::PressSubmitButtons() {
  const glm::vec2 screenSize = _runtime->input().screenSize();
  std::vector<Button*> targets;
  ForEachDrawn([&](SceneObject& o) {
    if (auto* button = o.GetComponent<Button>(); button && button->pressOnSubmit && button->CanClick()) {
      targets.push_back(button);
    }
  });
  for (Button* button : targets) {
    // The key acts as a press at the button's centre would: not through a panel or a dialog on top of it.
    const Rect rect = RectTransform::CanvasRectOf(button->sceneObject(), screenSize);
    glm::vec2 centre = rect.center();
    if (const Canvas* canvas = RectTransform::RootCanvasOf(button->sceneObject())) {
      centre = canvas->CanvasToScreen(centre, screenSize);
    }
    const std::vector<Button*> hits = HitTest(centre);
    if (!hits.empty() && hits.front() == button) button->Press();
  }
}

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
      if (found == nullptr && o.name() == objectName) found = o.GetComponent<Slider>();
    });
  }
  return found;
}

bool UiSystem::Press(std::string_view objectName) {
  Button* button = FindButton(objectName);
  return button != nullptr && button->Press();
}

}  // namespace isle
