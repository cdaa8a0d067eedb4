#pragma once

#include <array>
#include <string>
#include <vector>

namespace isle {

/// Chooses the 3D scene's render scale (RenderSettings::renderScale) from the frames' own times, so that
/// the frame rate holds on a weak renderer: the scale drops a level when frames run long and comes back
/// when there is room, with a wide band between the two so that it settles rather than swings.
///
/// Fed once a frame with the time from one frame's start to the next, less any time the loop slept on
/// purpose. Judged over windows of frames by their median, so that one slow frame (a stall, a busy
/// machine) decides nothing.
/// - Drop: the median is over the budget by more than DROP_ABOVE. It drops as far as the frame's cost,
///   taken to follow the pixel count, says it must to fit (at least one level).
/// - Restore: no sooner than HOLD_SECONDS after a change, one level, when the next level's predicted cost
///   (the median times the pixels gained) is under RESTORE_BELOW of the budget. That prediction is
///   pessimistic (a frame's fixed costs do not grow with the pixels), so a restore that room allowed does
///   not undo itself.
/// - A loop paced by the display (vsync, the browser's animation frames) never shows its room: its frames
///   take whole periods. There a drop is one level at a time (a frame of two periods says little about
///   its cost), and a median within the band around the period is tried one level up after a hold that
///   doubles every time a try fails, so the scale changes ever more rarely rather than back and forth.
class RenderScaler {
 public:
  /// The scales it moves between, sharpest first.
  static constexpr std::array<float, 6> LEVELS{1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
  static constexpr int WINDOW_FRAMES = 30;
  static constexpr double DROP_ABOVE = 1.15;
  static constexpr double RESTORE_BELOW = 0.75;
  /// Where a drop aims: the predicted cost at the new level under this share of the budget.
  static constexpr double DROP_TO = 0.9;
  static constexpr double HOLD_SECONDS = 2.0;
  static constexpr double FIRST_TRY_SECONDS = 8.0;
  static constexpr double LONGEST_TRY_SECONDS = 600.0;
  /// A drop this soon after a restore means the restore did not fit.
  static constexpr double FAILED_WITHIN_SECONDS = 6.0;
  /// The most pixels per point the scene starts at: a phone's or a browser's pixel ratio of 3 draws the
  /// scene at 2, which looks the same at arm's length at under half the cost.
  static constexpr float MAX_START_PIXEL_RATIO = 2.0f;

  /// `budgetMs`: a frame's share of the display's period. `startScale`: the sharpest it may go (see
  /// StartingScale); the scale starts at the sharpest level at or below it and never goes above that.
  /// `displayPaced`: the frames wait for the display (see above).
  explicit RenderScaler(double budgetMs, float startScale = 1.0f, bool displayPaced = false);

  /// The starting scale for a window of `pixelsPerPoint` (drawable pixels over its size in points).
  static float StartingScale(float pixelsPerPoint);

  /// One frame's time in milliseconds. True when the scale changed; why() then says why.
  bool AddFrame(double frameMs);

  float scale() const { return LEVELS[_level]; }
  double budgetMs() const { return _budgetMs; }
  /// The median of the last window of frames judged, milliseconds (0 before the first).
  double medianMs() const { return _medianMs; }
  /// One line for the log about the last change.
  const std::string& why() const { return _why; }

 private:
  bool SetLevel(std::size_t level, bool restore, const char* reason);

  double _budgetMs;
  bool _displayPaced;
  std::size_t _top;  ///< the sharpest level allowed
  std::size_t _level;
  std::vector<double> _window;
  double _clockMs = 0.0;
  double _changedAtMs = 0.0;
  double _tryHoldMs = FIRST_TRY_SECONDS * 1000.0;
  bool _lastWasRestore = false;
  double _medianMs = 0.0;
  std::string _why;
};

}  // namespace isle
