#include "platform/device/Input.h"

#include <algorithm>

namespace isle {

void Input::PointerDown(glm::vec2 position) {
  _pointerWentDown = true;
  _pointerHeld = true;
  _pointerPosition = position;
  _pointerDownPosition = position;
}

void Input::PointerMove(glm::vec2 position) { _pointerPosition = position; }

void Input::PointerUp(glm::vec2 position) {
  _pointerWentUp = true;
  _pointerHeld = false;
  _pointerPosition = position;
}

void Input::SetAxis(std::string_view name, float value) { _axes[std::string(name)] = std::clamp(value, -1.0f, 1.0f); }

float Input::GetAxis(std::string_view name) const {
  auto it = _axes.find(std::string(name));
  return it == _axes.end() ? 0.0f : it->second;
}

void Input::EndFrame() {
  _backPressed = false;
  _submitPressed = false;
  _pointerWentDown = false;
  _pointerWentUp = false;
  // A finger that began or moved this frame is held still next frame unless the backend says otherwise;
  // ended fingers are gone.
  std::erase_if(_touches,
                [](const Touch& t) { return t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED; });
  for (auto& touch : _touches) touch.phase = TouchPhase::STATIONARY;
}

}  // namespace isle
