#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Runtime.h"
#include "scene/GameScene.h"

namespace isle {

class AdPanel;
class GameLogic;
class GameRenderer;
class GameStorage;
class HeadlessAdPresenter;
class LocalAnalyticsSink;
class ObjectController;

/// The whole game on the real runtime: the real scene (real physics, real storage in the data directory,
/// the local ad provider and analytics sink), stepped by its caller. Headless runs step it at a fixed real
/// frame time; the window steps it with the measured frame time. Tests and the bot play it as a player
/// would: taps on the play area, presses of named controls, the back key.
class GameSession {
 public:
  struct Options {
    std::filesystem::path dataDir;                  ///< where storage, log and analytics go (required)
    std::vector<std::filesystem::path> assetRoots;  ///< empty: the game's own assets
    GameSceneSettings scene;
    float frameSeconds = 1.0f / 60.0f;  ///< real time of one frame
    bool logToStderr = false;
    /// Ad loads happen on a worker thread in real time; wait for them after each frame so that a run does
    /// not depend on how fast the machine is.
    bool waitForServices = true;
    /// Runs on the new runtime before the scene is built (the window sets the device's mode here).
    std::function<void(Runtime&)> prepare;

    static Options In(std::filesystem::path dir) {
      Options options;
      options.dataDir = std::move(dir);
      return options;
    }
  };

  /// The game on `options.dataDir`, taken for this run: a failure saying why when this copy must not play
  /// there (Runtime::Open), before anything is written there.
  static Result<std::unique_ptr<GameSession>> Open(Options options);
  /// The same for tests and tools on a directory made for them: throws std::logic_error where Open fails.
  explicit GameSession(Options options);
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;
  ~GameSession();

  /// One frame of the fixed frame time, then (headless) the outside services' pending work.
  void Step();
  /// One frame that lasted `realSeconds`.
  void Step(float realSeconds);
  void Frames(int n);
  /// Frames until `seconds` of real time have passed.
  void RunFor(float seconds);
  /// Frames until `done` holds or `seconds` of real time have passed; returns whether it held.
  bool RunUntil(const std::function<bool()>& done, float seconds);

  /// A tap on the middle of the play area, delivered with the next frame.
  void Tap();
  /// A tap at a screen pixel: down with the next frame, up with the one after (delivered by the caller's
  /// next step).
  void TapAt(glm::vec2 screenPixel);
  /// Presses a control by its name as a player would: taps the centre of its rectangle through the
  /// pointer, whatever lies there, and steps until the tap is over. Returns whether the tap reached it.
  bool Press(std::string_view control);
  /// Waits, as a player's eye would, up to `seconds` of real time for the control to come in fully with
  /// nothing over it, then presses it (Press). Returns whether the press reached it.
  bool PressWhenShown(std::string_view control, float seconds = 3.0f);
  /// The device's back key, delivered with the next frame.
  void Back();
  /// The ad on screen: let its countdown run out (frames until it does), or press its close button.
  void FinishAd();
  void CloseAd();
  bool adShowing() const;
  bool adCountdownDone() const;
  AdPanel* adPanel() const;

  Runtime& runtime() { return *_runtime; }
  GameScene& scene() { return _scene; }
  GameLogic& logic();
  GameRenderer& renderer();
  GameStorage& storage();
  LocalAnalyticsSink& analytics();
  std::vector<std::string> logLines() const;
  /// Names of the clips played, in order.
  std::vector<std::string> sounds() const;
  /// Durations in milliseconds of the vibration pulses, in order.
  std::vector<std::int64_t> pulses() const;

 private:
  GameSession(std::unique_ptr<Runtime> runtime, Options&& options);
  static RuntimeConfig ConfigOf(const Options& options);

  Options _options;
  std::unique_ptr<Runtime> _runtime;
  GameScene _scene;
};

}  // namespace isle
