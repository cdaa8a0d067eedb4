#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/TimedBehaviour.h"

namespace isle {

/// Moves the camera between the menu view, the game view and a view fitted to the stack's height. Every
/// move but Reset is an unkeyed sine in-out animation, so overlapping moves all write the position and the
/// one that ends last wins. The camera never turns.
class CameraController : public TimedBehaviour {
 public:
  static constexpr glm::vec3 MENU_POSITION{0.0f, 5.0f, -17.0f};
  static constexpr glm::vec3 GAME_POSITION{0.0f, 8.0f, -19.8f};

  /// To the menu view over 0.4 s.
  void MoveToMenu();
  /// To the game view over `transitionDuration` seconds of game time.
  void MoveToGame(float transitionDuration);
  /// To the view that frames a stack whose top is `highestPoint`, over 0.4 s. With `preventCameraShrink`
  /// the camera only rises and backs away, never comes down or closer.
  void MoveToFitGame(float highestPoint, bool preventCameraShrink);
  /// At the game view at once; running moves are not stopped.
  void Reset();
  /// Shakes the picture by up to `amplitude` world units, dying out over `seconds` of game time. Only the
  /// view moves (Camera::viewOffset): the camera's position, and so every framing, stays as it is. A new
  /// shake replaces a running one.
  void Shake(float amplitude, float seconds);
  /// (0, h + 1, h × −0.9 − 13.5); for h = 7 exactly the game view.
  static glm::vec3 GetCameraFitPosition(float highestPoint);

 private:
  void MoveTo(const glm::vec3& target, float duration);
};

}  // namespace isle
