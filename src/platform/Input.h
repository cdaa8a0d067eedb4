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
  void PressBack() { backPressed_ = true; }
  /// The keyboard's action key (Space or Enter) went down.
  void PressSubmit() { submitPressed_ = true; }
  /// The pointer went down at a screen position.
  void PointerDown(glm::vec2 position);
  /// The pointer moved (pressed or not).
  void PointerMove(glm::vec2 position);
  /// The pointer was released.
  void PointerUp(glm::vec2 position);
  /// A named axis ("Horizontal", "Vertical") in -1..1; it keeps its value until set again.
  void SetAxis(std::string_view name, float value);
  /// The fingers on the screen this frame.
  void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  /// Size of the screen in pixels, for projections and the UI canvas.
  void SetScreenSize(glm::vec2 size) { screenSize_ = size; }

  // --- read during the frame ---
  bool backPressed() const { return backPressed_; }
  bool submitPressed() const { return submitPressed_; }
  bool pointerWentDown() const { return pointerWentDown_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerWentUp() const { return pointerWentUp_; }
  glm::vec2 pointerPosition() const { return pointerPosition_; }
  /// Where the pointer went down this frame (valid when pointerWentDown()).
  glm::vec2 pointerDownPosition() const { return pointerDownPosition_; }
  float GetAxis(std::string_view name) const;
  const std::vector<Touch>& touches() const { return touches_; }
  glm::vec2 screenSize() const { return screenSize_; }

  /// Forgets this frame's edges (called by the runtime at the end of each frame).
  void EndFrame();

 private:
  bool backPressed_ = false;
  bool submitPressed_ = false;
  bool pointerWentDown_ = false;
  bool pointerHeld_ = false;
  bool pointerWentUp_ = false;
  glm::vec2 pointerPosition_{0.0f};
  glm::vec2 pointerDownPosition_{0.0f};
  std::unordered_map<std::string, float> axes_;
  std::vector<Touch> touches_;
  glm::vec2 screenSize_{540.0f, 960.0f};
};

}  // namespace isle
