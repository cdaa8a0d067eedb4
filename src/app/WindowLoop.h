#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "app/CommandLine.h"
#include "harness/AutoPlayer.h"
#include "harness/GameSession.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/gl/ProgramCache.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/UiRenderer.h"
#include "platform/render/RenderScaler.h"
#include "platform/window/Window.h"

namespace isle {

/// The frame body both platform loops share: everything the window's loop keeps from one frame to the next,
/// and Frame(), which pumps the events, steps the game, draws it and presents. The desktop's loop
/// (DesktopLoop.cpp) calls Frame() until it returns false and paces the frames itself; the browser's
/// (BrowserLoop.cpp) has the page call it once per animation frame. What only one platform does comes in
/// through the hooks.
class WindowLoop {
 public:
  WindowLoop(const CommandLine& line, const std::filesystem::path& dataDir) : _line(line), _dataDir(dataDir) {}
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;
  virtual ~WindowLoop();

  /// Opens the window and everything drawn in it: 0, or when it cannot the process's exit status, with the
  /// reason on stderr.
  int Open();
  /// One frame: events, a step of the game, drawing. False once the loop should end.
  bool Frame();
  /// The bot's stages not yet printed (for runs with --autoplay), and the process's exit status.
  int Finish();
  /// CPU time of the whole process so far, every thread (a software rasteriser's included), milliseconds.
  static double ProcessCpuMillis();

 protected:
  /// After the game and its renderers are made.
  virtual void Opened() {}
  /// A frame while the player cannot see the game, which is not stepped; `running` says whether the loop goes on.
  virtual void WhileAway(bool running) { (void)running; }
  /// The frame is drawn, not yet presented; `lastFrame` says the loop ends after it, however it ends.
  virtual void Drawn(glm::ivec2 size, bool lastFrame) {
    (void)size;
    (void)lastFrame;
  }
  /// The frame is on screen.
  virtual void Presented() {}
  /// Whether the terminal shows only faults (and the start-up figure), the game's running commentary going to
  /// the log file alone. The browser's console is the page's log, out of the player's sight: every line goes there.
  virtual bool QuietTerminal() const { return true; }
  /// Whether the process's CPU clock is this game's: the browser's stand-in answers a fixed figure.
  virtual bool KnowsCpuTime() const { return true; }

  /// Draws the scene and the screens at the window's size with the main camera's aspect.
  void Draw(glm::ivec2 size);
  /// The display's rate and whether the frames wait for it (vsync, the browser's animation frames), for
  /// the render scale; the loop assumes 60 and waiting until told.
  void PacedAt(double rate, bool displayPaced);
  /// Time the platform's loop slept on purpose after the last frame, which is not the frame's own.
  void Slept(std::chrono::steady_clock::duration slept) { _slept = slept; }
  /// The sound device, opened once the platform lets sound play (in a browser: after the player's first
  /// touch; until then the game plays silently).
  void OpenSoundOnceAllowed();
  const CommandLine& line() const { return _line; }
  const std::filesystem::path& dataDir() const { return _dataDir; }
  Window& window() { return *_window; }
  Runtime& runtime() { return _game->runtime(); }

  /// Set by the platform when the picture asked for on the command line was written.
  bool _screenshotSaved = false;

 private:
  /// The bot's stages played since the last call, one line each, flushed.
  void PrintStages();
  /// Ends a phase of the start: the process's CPU time since the last mark goes under `phase`.
  void StartPhaseDone(const char* phase);

  const CommandLine _line;
  const std::filesystem::path _dataDir;
  const std::chrono::steady_clock::time_point _started = std::chrono::steady_clock::now();
  /// What each phase of the start up to the first frame cost in CPU time, in order; the first is the
  /// process's own start (loading the libraries) up to this loop.
  std::vector<std::pair<const char*, double>> _startPhases{{"to the window loop", ProcessCpuMillis()}};
  double _startCpu = _startPhases.front().second;
  std::unique_ptr<Window> _window;
  std::unique_ptr<GameSession> _game;
  std::unique_ptr<SdlAudioOutput> _audio;
  bool _audioTried = false;
  std::optional<ProgramCache> _programs;
  std::unique_ptr<SceneRenderer> _sceneRenderer;
  std::optional<UiRenderer> _uiRenderer;
  std::optional<AutoPlayer> _bot;
  std::optional<RenderScaler> _scaler;
  std::optional<float> _fixedScale;  ///< held by ISLE_RENDER_SCALE
  std::chrono::steady_clock::duration _slept{0};
  std::FILE* _trace = nullptr;  ///< ISLE_FRAME_TRACE's file
  double _traceCpu = 0.0;
  int _traceBuilt = 0;
  std::chrono::steady_clock::time_point _last;
  int _frame = 0;
  std::size_t _nPrinted = 0;  ///< the bot's stages printed so far
  bool _away = false;
  bool _sceneError = false;

  /// Whether a frame may take longer without the player feeling it: in the menu and at a stage's end, not
  /// while an object is offered, falling or settling.
  bool Calm();
};

}  // namespace isle
