#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace isle {

class AnimationController;
class Image;
class Label;
class SceneObject;

/// The clips behind the widgets' named states: short eased moves of scale and colour, in the manner of casual
/// phone games. Panels pop in with a little overshoot in about 0.25 s and go faster than they came.
class WidgetClips {
 public:
  WidgetClips() = delete;

  /// Shown (scale 1, popping in) in `shown` states, hidden (scale 0) in every other state.
  static void PopInOut(AnimationController& animator, SceneObject& target, std::vector<std::string> shown);
  /// Like PopInOut, and `pulse` states beat twice (the restart button's "Blink", a counter's bump).
  static void PopWithPulse(AnimationController& animator, SceneObject& target, std::vector<std::string> shown,
                           std::vector<std::string> pulse, float pulseScale = 1.2f);
  /// Fades the image's alpha to `shownAlpha` in `shown` states and to 0 otherwise.
  static void Fade(AnimationController& animator, Image& image, std::vector<std::string> shown, float shownAlpha);
  /// A banner: in `shown` it pops in, holds and fades out over `seconds`, rising by `rise` canvas units.
  /// In "Leave" it hurries off from wherever it stands: up by another LEAVE_RISE units and faded out in
  /// LEAVE_SECONDS, making room for whatever comes next.
  static void Banner(AnimationController& animator, SceneObject& target, std::vector<Label*> labels, std::string shown,
                     float seconds, float rise);
  static constexpr float LEAVE_SECONDS = 0.25f;
  static constexpr float LEAVE_RISE = 140.0f;
  /// The area progress bar: "Part<n>" fills segment n, "Part<n>-loop" shows n segments full.
  static void ProgressBar(AnimationController& animator, std::vector<SceneObject*> segmentFills);

  /// Tells presses which of the animator's states show `target`, and how long it takes to come in (see
  /// Presence). The clips above declare theirs; a clip written by hand declares its own.
  static void DeclarePresence(AnimationController& animator, SceneObject& target, std::vector<std::string> shown,
                              float settleSeconds);

  /// Sine-shaped overshoot to 1: 0 → about 1.1 → 1 over t in 0..1.
  static float PopCurve(float t);
};

}  // namespace isle
