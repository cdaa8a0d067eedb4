#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

namespace isle {

enum class TouchPhase { BEGAN, MOVED, STATIONARY, ENDED, CANCELED };

/// One finger on the screen, in screen pixels (y down).
struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  TouchPhase phase = TouchPhase::BEGAN;
};

/// The input of the current frame. The window backend (or a test) feeds it before the frame is stepped;
/// components read it during the frame; the runtime forgets the frame's edges when the frame ends.
/// A mouse is a pointer; so is the first finger on a touch screen.
class Input {
 public:
  // --- fed by the backend or a test, before Runtime::Step ---
  /// The device's back key (Escape on a desktop) went down.
  void PressBack() { _backPressed = true; }
  /// The keyboard's action key (Space or Enter) went down.
  void PressSubmit() { _submitPressed = true; }
  /// The pointer went down at a screen position.
  void PointerDown(glm::vec2 position);
  /// The pointer moved (pressed or not).
  void PointerMove(glm::vec2 position);
  /// The pointer was released.
  void PointerUp(glm::vec2 position);
  /// A named axis ("Horizontal", "Vertical") in -1..1; it keeps its value until set again.
  void SetAxis(std::string_view name, float value);
  /// The fingers on the screen this frame.
  void SetTouches(std::vector<Touch> touches) { _touches = std::move(touches); }
  /// Size of the screen in pixels, for projections and the UI canvas.
  void SetScreenSize(glm::vec2 size) { _screenSize = size; }

  // --- read during the frame ---
  bool backPressed() const { return _backPressed; }
  bool submitPressed() const { return _submitPressed; }
  bool pointerWentDown() const { return _pointerWentDown; }
  bool pointerHeld() const { return _pointerHeld; }
  bool pointerWentUp() const { return _pointerWentUp; }
  glm::vec2 pointerPosition() const { return _pointerPosition; }
  /// Where the pointer went down this frame (valid when pointerWentDown()).
  glm::vec2 pointerDownPosition() const { return _pointerDownPosition; }
  float GetAxis(std::string_view name) const;
  const std::vector<Touch>& touches() const { return _touches; }
  glm::vec2 screenSize() const { return _screenSize; }

  /// Forgets this frame's edges (called by the runtime at the end of each frame).
  void EndFrame();

 private:
  bool _backPressed = false;
  bool _submitPressed = false;
  bool _pointerWentDown = false;
  bool _pointerHeld = false;
  bool _pointerWentUp = false;
  glm::vec2 _pointerPosition{0.0f};
  glm::vec2 _pointerDownPosition{0.0f};
  std::unordered_map<std::string, float> _axes;
  std::vector<Touch> _touches;
  glm::vec2 _screenSize{540.0f, 960.0f};
};

}  // namespace isle
