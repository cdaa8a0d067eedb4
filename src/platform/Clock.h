#pragma once

#include <cstdint>

namespace isle {

/// The frame clock. Game time runs at the game-time scale; real time does not.
class Clock {
 public:
  /// Starts a new frame that lasted `realSeconds` of real time.
  void Advance(float realSeconds);

  /// Game time of the current frame in seconds: real frame time × time scale.
  float deltaTime() const { return deltaTime_; }
  /// Real time of the current frame in seconds.
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// Scale from real to game time; 1 normally. Takes effect from the next frame.
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  /// Game time since start, in seconds.
  float time() const { return static_cast<float>(time_); }
  /// Real time since start, in seconds.
  float realtimeSinceStartup() const { return static_cast<float>(realtime_); }
  /// Frames begun since start; the first frame is 1.
  std::int64_t frameCount() const { return frameCount_; }

 private:
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float timeScale_ = 1.0f;
  double time_ = 0.0;
  double realtime_ = 0.0;
  std::int64_t frameCount_ = 0;
};

}  // namespace isle
