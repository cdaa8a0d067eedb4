/*
 * Picks a render scale from measured frame times. AddFrame gathers a window of frames, takes its
 * median and decides whether to drop, restore or stay; SetLevel records each change, and its
 * timing and kind steer the later decisions.
 */
#include "platform/render/RenderScaler.h"

#include <algorithm>
#include <cstdio>

namespace isle {

RenderScaler::RenderScaler(double budgetMs, float startScale, bool displayPaced)
    : _budgetMs(budgetMs > 0.0 ? budgetMs : 1000.0 / 60.0), _displayPaced(displayPaced) {
  // Starts from the lowest level in case none fits. A start scale of 0.667 passes over 0.7 and
  // gives 0.6.
  _top = LEVELS.size() - 1;
  for (std::size_t i = 0; i < LEVELS.size(); ++i) {
    if (LEVELS[i] <= startScale + 1e-4f) {
      _top = i;
      break;
    }
  }
  _level = _top;
  _window.reserve(WINDOW_FRAMES);
}

float RenderScaler::StartingScale(float pixelsPerPoint) {
  // Written as a negation so that NaN also gives 1.
  if (!(pixelsPerPoint > MAX_START_PIXEL_RATIO)) return 1.0f;
  return MAX_START_PIXEL_RATIO / pixelsPerPoint;
}

bool RenderScaler::SetLevel(std::size_t level, bool restore, const char* reason) {
  const double sinceChange = _clockMs - _changedAtMs;
  // Must run before _changedAtMs and _lastWasRestore are overwritten below. The wait goes 8, 16,
  // 32 seconds and so on up to 600.
  if (!restore && _lastWasRestore && sinceChange < FAILED_WITHIN_SECONDS * 1000.0) {
    // The level just restored did not fit: the next try waits twice as long.
    _tryHoldMs = std::min(_tryHoldMs * 2.0, LONGEST_TRY_SECONDS * 1000.0);
  }
  char line[160];
  std::snprintf(line, sizeof line, "Render scale %.2f: frames took %.1f ms (median of %d) against %.1f ms, %s",
                static_cast<double>(LEVELS[level]), _medianMs, WINDOW_FRAMES, _budgetMs, reason);
  _why = line;
  _level = level;
  _changedAtMs = _clockMs;
  _lastWasRestore = restore;
  return true;
}

bool RenderScaler::AddFrame(double frameMs) {
  _clockMs += std::max(frameMs, 0.0);
  _window.push_back(frameMs);
  if (_window.size() < static_cast<std::size_t>(WINDOW_FRAMES)) return false;
  // Only the middle element needs its sorted place. Windows do not overlap, so a decision falls
  // once every WINDOW_FRAMES frames.
  std::nth_element(_window.begin(), _window.begin() + WINDOW_FRAMES / 2, _window.end());
  _medianMs = _window[WINDOW_FRAMES / 2];
  _window.clear();
  const double m = _medianMs;
  const auto cost = [m, this](std::size_t level) {
    const double ratio = static_cast<double>(LEVELS[level]) / static_cast<double>(LEVELS[_level]);
    return m * ratio * ratio;
  };

  if (m > _budgetMs * DROP_ABOVE && _level + 1 < LEVELS.size()) {
    // With a 16.7 ms budget, 30 ms at scale 1.0 predicts 24.3, 19.2 and 14.7 ms for the next
    // levels; the aim is 15, so it lands on 0.7.
    std::size_t to = _level + 1;
    while (!_displayPaced && to + 1 < LEVELS.size() && cost(to) > _budgetMs * DROP_TO) ++to;
    return SetLevel(to, false, "lower");
  }
  const double sinceChange = _clockMs - _changedAtMs;
  if (_level > _top && sinceChange >= HOLD_SECONDS * 1000.0) {
    if (cost(_level - 1) < _budgetMs * RESTORE_BELOW) return SetLevel(_level - 1, true, "room for a sharper one");
    // Frames that fill the period exactly are held back by the display, which hides any room.
    const bool displayBound = _displayPaced && m >= _budgetMs * 0.9 && m <= _budgetMs * DROP_ABOVE;
    if (displayBound && sinceChange >= _tryHoldMs) return SetLevel(_level - 1, true, "trying a sharper one");
  }
  // A later drop then no longer counts as a failed try, though the lengthened wait stays.
  if (_lastWasRestore && sinceChange >= FAILED_WITHIN_SECONDS * 1000.0) {
    // The restore held.
    _lastWasRestore = false;
  }
  return false;
}

}  // namespace isle
