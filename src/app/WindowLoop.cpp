#include "app/WindowLoop.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include <fmt/format.h>

#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/gl/Shader.h"
#include "platform/os/Log.h"
#include "platform/os/QuitSignal.h"
#include "platform/render/Camera.h"
#include "platform/web/BrowserPage.h"
#include "scene/GameSprites.h"
#include "services/Singleton.h"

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

WindowLoop::~WindowLoop() {
  // The renderers' programs go before the cache they were linked through.
  _sceneRenderer.reset();
  _uiRenderer.reset();
  Shader::UseCache(nullptr);
}

bool WindowLoop::Open() {
  WindowSettings settings;
  settings.fullscreen = _line.fullscreen;
  auto window = Window::Open(settings);
  if (!window) {
    std::fprintf(stderr, "islestack: cannot open the window: %s\n", window.error().c_str());
    return false;
  }
  _window = std::move(*window);
  auto options = GameSession::Options::In(_dataDir);
  options.logToStderr = true;
  options.waitForServices = false;
  // The window's device: pulses rumble a game controller, addresses open in the browser.
  options.prepare = [](Runtime& runtime) { runtime.Shared<Device>().SetMode(Device::Mode::WINDOW); };
  _game.emplace(options);
  Runtime& runtime = _game->runtime();

  OpenSoundOnceAllowed();

  // The window's programs are kept in the data directory, so that later starts link them without compiling.
  _programs.emplace(_dataDir / "shader-cache", runtime.log());
  Shader::UseCache(&*_programs);
  auto sceneRenderer = SceneRenderer::Create();
  if (!sceneRenderer) {
    std::fprintf(stderr, "islestack: cannot draw the scene: %s\n", sceneRenderer.error().c_str());
    return false;
  }
  _sceneRenderer = std::move(*sceneRenderer);
  _uiRenderer.emplace();
  if (const auto loaded = _uiRenderer->Load(GameSprites::All()); !loaded) {
    runtime.log().Warn("The screens cannot be drawn: " + loaded.error());
  }
  if (_line.autoplay) _bot.emplace(*_game, _line.seed.value_or(1));
  Opened();
  _last = std::chrono::steady_clock::now();
  return true;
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
  if (Camera* camera = Camera::FindMain(runtime.scene())) {
    camera->aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : camera->aspect;
    _sceneRenderer->Render(runtime.scene(), *camera, size);
  }
  _uiRenderer->Render(runtime.scene(), size);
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
    runtime.log().Write(fmt::format("{} at {:.3f} s of game time", _away ? "Paused" : "Resumed",
                                    static_cast<double>(runtime.clock().time())));
  }
  if (_away) {
    WhileAway(running);
    _last = std::chrono::steady_clock::now();
    return running;
  }
  const auto now = std::chrono::steady_clock::now();
  // A long stall (a dragged window, a debugger) must not become one huge physics step.
  const float dt = std::min(std::chrono::duration<float>(now - _last).count(), 0.1f);
  _last = now;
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
  if (!_sceneError && !_sceneRenderer->error().empty()) {
    _sceneError = true;
    runtime.log().Warn("The scene is drawn in part: " + _sceneRenderer->error());
  }
  ++_frame;
  const bool lastFrame = (_line.frames > 0 && _frame >= _line.frames) || botDone;
  // The last frame however the run ends: after --frames, with the bot's last stage, on a close of the window
  // or a quit signal.
  Drawn(size, lastFrame || !running);
  _window->Present();
  Presented();
  if (_frame == 1) {
    runtime.log().Write(fmt::format("First frame drawn {:.0f} ms after start", MillisSinceProcessStart(_started)));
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
