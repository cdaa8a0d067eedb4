#pragma once

#include <cstdint>

namespace isle {

/// The frame clock. Game time runs at the game-time scale; real time does not.
class Clock {
 public:
  /// Starts a new frame that lasted `realSeconds` of real time.
  void Advance(float realSeconds);

  /// Game time of the current frame in seconds: real frame time × time scale.
  float deltaTime() const { return _deltaTime; }
  /// Real time of the current frame in seconds.
  float unscaledDeltaTime() const { return _unscaledDeltaTime; }
  /// Scale from real to game time; 1 normally. Takes effect from the next frame.
  float timeScale() const { return _timeScale; }
  void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }
  /// Game time since start, in seconds.
  float time() const { return static_cast<float>(_time); }
  /// Real time since start, in seconds.
  float realtimeSinceStartup() const { return static_cast<float>(_realtime); }
  /// Frames begun since start; the first frame is 1.
  std::int64_t frameCount() const { return _frameCount; }

 private:
  float _deltaTime = 0.0f;
  float _unscaledDeltaTime = 0.0f;
  float _timeScale = 1.0f;
  double _time = 0.0;
  double _realtime = 0.0;
  std::int64_t _frameCount = 0;
};

}  // namespace isle
