#include "platform/Input.h"

#include <algorithm>

namespace isle {

void Input::PointerDown(glm::vec2 position) {
  pointerWentDown_ = true;
  pointerHeld_ = true;
  pointerPosition_ = position;
  pointerDownPosition_ = position;
}

void Input::PointerMove(glm::vec2 position) { pointerPosition_ = position; }

void Input::PointerUp(glm::vec2 position) {
  pointerWentUp_ = true;
  pointerHeld_ = false;
  pointerPosition_ = position;
}

void Input::SetAxis(std::string_view name, float value) { axes_[std::string(name)] = std::clamp(value, -1.0f, 1.0f); }

float Input::GetAxis(std::string_view name) const {
  auto it = axes_.find(std::string(name));
  return it == axes_.end() ? 0.0f : it->second;
}

void Input::EndFrame() {
  backPressed_ = false;
  submitPressed_ = false;
  pointerWentDown_ = false;
  pointerWentUp_ = false;
  // A finger that began or moved this frame is held still next frame unless the backend says otherwise;
  // ended fingers are gone.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED; });
  for (auto& touch : touches_) touch.phase = TouchPhase::STATIONARY;
}

}  // namespace isle
