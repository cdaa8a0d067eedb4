#include "app/WindowLoop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <fmt/format.h>

#include "app/StartRefusal.h"
#include "core/GameLogic.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/gl/Shader.h"
#include "platform/os/Log.h"
#include "platform/os/QuitSignal.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/web/BrowserPage.h"
#include "scene/GameSprites.h"
#include "services/Singleton.h"
#include "ui/GameUI.h"

namespace isle {

namespace {

/// Milliseconds since the process started, loading and linking included: the kernel's start time of the
/// process (in clock ticks, so to 10 ms) against the boot clock. Falls back to the time since `fallback`
/// where /proc does not say.
double MillisSinceProcessStart(std::chrono::steady_clock::time_point fallback) {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name (field 2) may hold spaces; the fields after it do not. Start time is field 22.
  const std::size_t close = text.rfind(')');
  timespec boot{};
  if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && (fields >> field); ++i) {
    }
    unsigned long long ticks = 0;
    if (fields >> ticks) {
      const double startMs = static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
      const double nowMs = static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) * 1e-6;
      if (nowMs >= startMs) return nowMs - startMs;
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fallback).count();
}

}  // namespace

double WindowLoop::ProcessCpuMillis() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto millis = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
  };
  return millis(usage.ru_utime) + millis(usage.ru_stime);
}

void WindowLoop::StartPhaseDone(const char* phase) {
  const double now = ProcessCpuMillis();
  _startPhases.emplace_back(phase, now - _startCpu);
  _startCpu = now;
}

WindowLoop::~WindowLoop() {
  // The renderers' programs go before the cache they were linked through.
  _sceneRenderer.reset();
  _uiRenderer.reset();
  Shader::UseCache(nullptr);
  if (_trace != nullptr) std::fclose(_trace);
}

int WindowLoop::Open() {
#if defined(__GLIBC__)
  // Frame-sized buffers (the driver's targets, vertex streams, a render scale's new target) come and go.
  // glibc raises its mmap threshold past the size of each big block freed, after which such blocks come from
  // the heap, which does not shrink back: the window grew by about 5 MB in half a minute of play and held 6 MB
  // more at its peak. A fixed threshold keeps every big block its own mapping, returned when it is freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  WindowSettings settings;
  settings.fullscreen = _line.fullscreen;
  auto window = Window::Open(settings);
  if (!window) {
    std::fprintf(stderr, "islestack: cannot open the window: %s\n", window.error().c_str());
    return 1;
  }
  _window = std::move(*window);
  StartPhaseDone("window and GL context");
  auto options = GameSession::Options::In(_dataDir);
  options.logToStderr = true;
  options.waitForServices = false;
  // The window's device: pulses rumble a game controller, addresses open in the browser.
  options.prepare = [quiet = QuietTerminal()](Runtime& runtime) {
    runtime.Shared<Device>().SetMode(Device::Mode::WINDOW);
    runtime.log().SetStderrWarningsOnly(quiet);
  };
  auto game = GameSession::Open(options);
  if (!game) return RefuseToStart(game.error(), true);
  _game = std::move(*game);
  Runtime& runtime = _game->runtime();
  StartPhaseDone("game");

  OpenSoundOnceAllowed();
  StartPhaseDone("sound device");

  // The window's programs are kept in the data directory, so that later starts link them without compiling.
  _programs.emplace(_dataDir / "shader-cache", runtime.log());
  Shader::UseCache(&*_programs);
  auto sceneRenderer = SceneRenderer::Create();
  if (!sceneRenderer) {
    std::fprintf(stderr, "islestack: cannot draw the scene: %s\n", sceneRenderer.error().c_str());
    return 1;
  }
  _sceneRenderer = std::move(*sceneRenderer);
  runtime.log().Write(_sceneRenderer->DescribeQuality());
  _sceneRenderer->DrawCheaplyUntilPrepared();
  StartPhaseDone("scene renderer");
  _uiRenderer.emplace();
  if (const auto loaded = _uiRenderer->Load(GameSprites::All()); !loaded) {
    runtime.log().Warn("The screens cannot be drawn: " + loaded.error());
  }
  StartPhaseDone("screens' renderer");
  if (_line.autoplay) _bot.emplace(*_game, _line.seed.value_or(1));
  if (const char* fixed = std::getenv("ISLE_RENDER_SCALE"); fixed != nullptr && *fixed != '\0') {
    // A scale of one's own choosing, held: for comparing pictures and costs.
    _fixedScale = std::clamp(static_cast<float>(std::atof(fixed)), 0.25f, 1.0f);
  }
  PacedAt(60.0, true);
  Opened();
  runtime.log().Write(fmt::format("Render scale {:.2f} to start ({}, pixel ratio {:.2f})",
                                  static_cast<double>(runtime.Shared<RenderSettings>().renderScale),
                                  _fixedScale ? "held by ISLE_RENDER_SCALE" : "adapting to the frame time",
                                  static_cast<double>(_window->pixelRatio())));
  if (const char* trace = std::getenv("ISLE_FRAME_TRACE"); trace != nullptr && *trace != '\0') {
    // One line a frame for the frame-time bench: what each frame cost and whether it built a program.
    _trace = std::fopen(trace, "w");
    if (_trace == nullptr) runtime.log().Warn(fmt::format("No frame trace: {} cannot be written", trace));
  }
  _last = std::chrono::steady_clock::now();
  StartPhaseDone("the rest of opening");
  return 0;
}

void WindowLoop::PacedAt(double rate, bool displayPaced) {
  _scaler.emplace(1000.0 / (rate > 1.0 ? rate : 60.0), RenderScaler::StartingScale(_window->pixelRatio()),
                  displayPaced);
  runtime().Shared<RenderSettings>().renderScale = _fixedScale.value_or(_scaler->scale());
}

bool WindowLoop::Calm() {
  const GameLogic::GameState state = _game->logic().state;
  return state == GameLogic::MENU || state == GameLogic::LEVEL_COMPLETED || state == GameLogic::GIFT_OPENED;
}

void WindowLoop::OpenSoundOnceAllowed() {
  if (_audioTried || !BrowserPage::PlayerHasActed()) return;
  _audioTried = true;
  if (auto audio = SdlAudioOutput::Open()) {
    _audio = std::move(*audio);
    if (auto* source = Singleton::Get<AudioSource>()) source->SetOutput(_audio.get());
    _audio->SetPaused(_away);
  } else {
    _game->runtime().log().Warn("No sound device (" + audio.error() + "); playing silently");
  }
}

void WindowLoop::Draw(glm::ivec2 size) {
  Runtime& runtime = _game->runtime();
  // The screens are laid out first: a dimming over the whole screen goes into the scene's own last pass.
  _uiRenderer->Layout(runtime.scene(), size);
  bool veilLaid = false;
  if (Camera* camera = Camera::FindMain(runtime.scene())) {
    camera->aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : camera->aspect;
    const auto drawn = _sceneRenderer->Render(runtime.scene(), *camera, size, _uiRenderer->veil());
    if (!drawn && !_sceneError) {
      _sceneError = true;
      runtime.log().Warn("The scene is drawn in part: " + drawn.error());
    }
    veilLaid = _sceneRenderer->lastFrame().veilLaid;
  }
  _uiRenderer->Draw(size, veilLaid);
}

bool WindowLoop::Frame() {
  Runtime& runtime = _game->runtime();
  bool running = _window->PumpEvents(runtime.input());
  OpenSoundOnceAllowed();
  if (const int signal = QuitSignal::Received(); signal != 0 && running) {
    // Asked by the system or the session, as a close of the window would: the loop ends, and the store and
    // the log are written out on the way.
    runtime.log().Write(fmt::format("Quitting on {}", QuitSignal::Name(signal)));
    running = false;
  }
  if (_window->away() != _away) {
    _away = _window->away();
    // Nothing of the game moves while the player cannot see it: no frame, no sound, and the time away
    // never reaches the clock, so play resumes exactly where it was left.
    if (_audio) _audio->SetPaused(_away);
    if (GameUI* ui = _game->scene().gameUI.Get()) ui->SetPausedSignVisible(_away);
    runtime.log().Write(fmt::format("{} at {:.3f} s of game time", _away ? "Paused" : "Resumed",
                                    static_cast<double>(runtime.clock().time())));
  }
  if (_away) {
    WhileAway(running);
    _last = std::chrono::steady_clock::now();
    _slept = {};
    return running;
  }
  const auto now = std::chrono::steady_clock::now();
  // A long stall (a dragged window, a debugger) must not become one huge physics step.
  const float dt = std::min(std::chrono::duration<float>(now - _last).count(), 0.1f);
  // What the last frame took, less the loop's own sleep: the render scale follows it.
  const double frameMs = std::chrono::duration<double, std::milli>(now - _last - _slept).count();
  _last = now;
  _slept = {};
  if (_trace != nullptr && _frame > 0) {
    const double cpu = ProcessCpuMillis();
    const int built = Shader::BuildCount();
    std::fprintf(_trace, "frame %d: %.2f ms, %.2f ms CPU, %d programs built, scale %.2f, state %d\n", _frame, frameMs,
                 cpu - _traceCpu, built - _traceBuilt,
                 static_cast<double>(runtime.Shared<RenderSettings>().renderScale),
                 static_cast<int>(_game->logic().state));
    _traceCpu = cpu;
    _traceBuilt = built;
  }
  if (_frame > 0 && !_fixedScale && _scaler->AddFrame(frameMs)) {
    runtime.Shared<RenderSettings>().renderScale = _scaler->scale();
    runtime.log().Write(_scaler->why());
  }
  bool botDone = false;
  if (_bot) {
    _bot->Step(dt);
    PrintStages();
    botDone = _line.stages > 0 && _bot->results().size() >= static_cast<std::size_t>(_line.stages);
  } else {
    _game->Step(dt);
  }
  const glm::ivec2 size = _window->drawableSize();
  Draw(size);
  ++_frame;
  const bool lastFrame = (_line.frames > 0 && _frame >= _line.frames) || botDone;
  // The last frame however the run ends: after --frames, with the bot's last stage, on a close of the window
  // or a quit signal.
  Drawn(size, lastFrame || !running);
  _window->Present();
  Presented();
  if (_frame == 1) {
    StartPhaseDone("first frame");
    std::string firstFrame = fmt::format("First frame drawn {:.0f} ms after start", MillisSinceProcessStart(_started));
    std::string phases;
    if (KnowsCpuTime()) {
      firstFrame += fmt::format(", {:.0f} ms of CPU", ProcessCpuMillis());
      phases = "Start-up CPU by phase:";
      for (const auto& [phase, ms] : _startPhases) phases += fmt::format(" {} {:.0f} ms,", phase, ms);
      phases += fmt::format(" programs built {} ({:.0f} ms of it)", Shader::BuildCount(), Shader::BuildCpuMillis());
      runtime.log().Write(phases);
    }
    runtime.log().Write(firstFrame);
    // The start-up figures stay on a quiet terminal: whoever launched the game reads them there, the start-up
    // bench included.
    if (QuietTerminal()) std::fprintf(stderr, "%s\n%s\n", phases.c_str(), firstFrame.c_str());
  } else if (Camera* camera = Camera::FindMain(runtime.scene()); camera != nullptr && Calm()) {
    // From the second frame on, one program a frame is built ahead of the frames that will need it, until
    // none is left; the first frame builds only what it draws.
    if (!_sceneRenderer->PrepareNext(runtime.scene(), *camera, size)) _uiRenderer->PrepareNext(runtime.scene());
  }
  if (lastFrame) running = false;
  return running;
}

void WindowLoop::PrintStages() {
  // One line a stage as it ends, flushed: a kill loses none that were played.
  for (; _nPrinted < _bot->results().size(); ++_nPrinted) {
    const auto& r = _bot->results()[_nPrinted];
    std::printf("area %d stage %d: %d objects, %d drops, %d restarts, %.1f s\n", r.area, r.stage, r.nObjects, r.nDrops,
                r.nRestarts, static_cast<double>(r.gameSeconds));
    std::fflush(stdout);
  }
}

int WindowLoop::Finish() {
  if (_bot) PrintStages();
  // The picture asked for on the command line: a caller waits for that file, so its absence is a failure.
  if (!_line.screenshot.empty() && !_screenshotSaved) {
    std::fprintf(stderr, "islestack: the screenshot %s was not saved\n", _line.screenshot.c_str());
    return 1;
  }
  return 0;
}

}  // namespace isle
