#pragma once

#include <cstdint>

#include "platform/scene/TimedBehaviour.h"

namespace isle {

class GameStorage;

/// Applies the player's high-quality setting as the platform's quality level (1 high, 0 low): once when the
/// game starts, and again whenever the settings panel toggles it.
///
/// The start also marks the one-time frame-rate measurement as done, so it never runs; the game does not
/// offer it, and `frames` and `startTime` stay at their initial values.
class QualityManager : public TimedBehaviour {
 public:
  GameStorage* gs = nullptr;  ///< on the same object, found at start
  std::int32_t frames = 0;    ///< frames counted by the measurement
  bool done = false;          ///< the measurement is finished; set at start
  float startTime = -1.0f;    ///< real time the measurement began, seconds; negative: not begun

  /// Logs the choice, stores it as `highQuality` and switches the quality level, expensive parts included.
  void SetHighQuality(bool value);

 protected:
  void OnStart() override;
};

}  // namespace isle
