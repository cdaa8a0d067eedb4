#include "app/WindowApp.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fmt/format.h>

#include "harness/AutoPlayer.h"
#include "harness/GameSession.h"
#include "platform/AudioSource.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/SdlAudioOutput.h"
#include "platform/Window.h"
#include "platform/gl/FramePacer.h"
#include "platform/gl/ProgramCache.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/gl/Shader.h"
#include "platform/gl/UiRenderer.h"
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

#ifndef __EMSCRIPTEN__
bool SaveScreenshot(const std::filesystem::path& file, glm::ivec2 size, Runtime& runtime) {
  std::string error;
  if (Screenshot::Save(size, file, error)) {
    runtime.log().Write("Screenshot saved to " + file.string());
    return true;
  }
  runtime.log().Warn("Screenshot not saved: " + error);
  return false;
}
#endif

/// Everything the window's loop keeps from one frame to the next. Frame() is the loop body: the desktop
/// calls it until it returns false, the browser calls it once per animation frame.
class WindowLoop {
 public:
  WindowLoop(const CommandLine& line, const std::filesystem::path& dataDir) : line_(line), dataDir_(dataDir) {}
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;
  ~WindowLoop() {
    // The renderers' programs go before the cache they were linked through.
    sceneRenderer_.reset();
    uiRenderer_.reset();
    Shader::UseCache(nullptr);
  }

  /// Opens the window and everything drawn in it; false (with the reason on stderr) when it cannot.
  bool Open() {
    WindowSettings settings;
    settings.fullscreen = line_.fullscreen;
    std::string error;
    window_ = Window::Open(settings, error);
    if (!window_) {
      std::fprintf(stderr, "islestack: cannot open the window: %s\n", error.c_str());
      return false;
    }
    auto options = GameSession::Options::In(dataDir_);
    options.logToStderr = true;
    options.waitForServices = false;
    // The window's device: pulses rumble a game controller, addresses open in the browser.
    options.prepare = [](Runtime& runtime) { runtime.Shared<Device>().SetMode(Device::Mode::WINDOW); };
    game_.emplace(options);
    Runtime& runtime = game_->runtime();

    audio_ = SdlAudioOutput::Open(error);
    if (audio_) {
      if (auto* source = Singleton::Get<AudioSource>()) source->SetOutput(audio_.get());
    } else {
      runtime.log().Warn("No sound device (" + error + "); playing silently");
    }

    // The window's programs are kept in the data directory, so that later starts link them without compiling.
    programs_.emplace(dataDir_ / "shader-cache", runtime.log());
    Shader::UseCache(&*programs_);
    sceneRenderer_ = SceneRenderer::Create(error);
    if (!sceneRenderer_) {
      std::fprintf(stderr, "islestack: cannot draw the scene: %s\n", error.c_str());
      return false;
    }
    uiRenderer_.emplace();
    if (!uiRenderer_->Load(GameSprites::All())) {
      runtime.log().Warn("The screens cannot be drawn: " + uiRenderer_->error());
    }
    if (line_.autoplay) bot_.emplace(*game_, line_.seed.value_or(1));

#ifndef __EMSCRIPTEN__
    pacer_.emplace(window_->refreshRate(), window_->vsync());
    runtime.log().Write(fmt::format("Frames paced at {:.0f} per second {}", pacer_->rate(),
                                    pacer_->capping() ? "by the loop (no vsync)" : "by vsync"));
#endif
    last_ = std::chrono::steady_clock::now();
    return true;
  }

  /// One frame: events, a step of the game, drawing. False once the loop should end.
  bool Frame() {
    Runtime& runtime = game_->runtime();
    bool running = window_->PumpEvents(runtime.input());
    if (window_->away() != away_) {
      away_ = window_->away();
      // Nothing of the game moves while the player cannot see it: no frame, no sound, and the time away
      // never reaches the clock, so play resumes exactly where it was left.
      if (audio_) audio_->SetPaused(away_);
      runtime.log().Write(fmt::format("{} at {:.3f} s of game time", away_ ? "Paused" : "Resumed",
                                      static_cast<double>(runtime.clock().time())));
    }
    if (away_) {
#ifndef __EMSCRIPTEN__
      // (The browser stops calling a page nobody sees on its own.)
      if (running) window_->WaitForEvents(100);
      // Still on screen behind another window: the still picture is kept drawn, a few times a second (a
      // page's canvas keeps its last picture by itself).
      if (window_->visible()) {
        const glm::ivec2 size = window_->drawableSize();
        if (Camera* camera = Camera::FindMain(runtime.scene()); camera != nullptr && size.y > 0) {
          camera->aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
          sceneRenderer_->Render(runtime.scene(), *camera, size);
        }
        uiRenderer_->Render(runtime.scene(), size);
        window_->Present();
      }
#endif
      last_ = std::chrono::steady_clock::now();
      return running;
    }
    const auto now = std::chrono::steady_clock::now();
    // A long stall (a dragged window, a debugger) must not become one huge physics step.
    const float dt = std::min(std::chrono::duration<float>(now - last_).count(), 0.1f);
    last_ = now;
    bool botDone = false;
    if (bot_) {
      bot_->Step(dt);
      botDone = line_.stages > 0 && bot_->results().size() >= static_cast<std::size_t>(line_.stages);
    } else {
      game_->Step(dt);
    }
    const glm::ivec2 size = window_->drawableSize();
    if (Camera* camera = Camera::FindMain(runtime.scene())) {
      camera->aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : camera->aspect;
      sceneRenderer_->Render(runtime.scene(), *camera, size);
    }
    uiRenderer_->Render(runtime.scene(), size);
    if (!sceneError_ && !sceneRenderer_->error().empty()) {
      sceneError_ = true;
      runtime.log().Warn("The scene is drawn in part: " + sceneRenderer_->error());
    }
    ++frame_;
    const bool lastFrame = (line_.frames > 0 && frame_ >= line_.frames) || botDone;
#ifndef __EMSCRIPTEN__
    // In the browser the page itself is what gets captured.
    if (lastFrame && !line_.screenshot.empty()) screenshotSaved_ = SaveScreenshot(line_.screenshot, size, runtime);
    if (window_->screenshotRequested()) {
      SaveScreenshot(dataDir_ / fmt::format("screenshot-{:03}.png", screenshotIndex_++), size, runtime);
    }
#endif
    window_->Present();
#ifndef __EMSCRIPTEN__
    // The browser paces the page's frames itself, to the display.
    const bool wasCapping = pacer_->capping();
    pacer_->FramePresented();
    if (pacer_->capping() && !wasCapping) {
      runtime.log().Write(
          fmt::format("Vsync does not hold the frames back; the loop keeps them to {:.0f} per second", pacer_->rate()));
    }
#endif
    if (frame_ == 1) {
      runtime.log().Write(fmt::format("First frame drawn {:.0f} ms after start", MillisSinceProcessStart(started_)));
    }
    if (lastFrame) running = false;
    return running;
  }

  /// What the bot did (for runs with --autoplay), and the process's exit status.
  int Finish() const {
    if (bot_) {
      for (const auto& r : bot_->results()) {
        std::printf("area %d stage %d: %d objects, %d drops, %d restarts, %.1f s\n", r.area, r.stage, r.nObjects,
                    r.nDrops, r.nRestarts, static_cast<double>(r.gameSeconds));
      }
    }
    // The picture asked for on the command line: a caller waits for that file, so its absence is a failure.
    if (!line_.screenshot.empty() && !screenshotSaved_) {
      std::fprintf(stderr, "islestack: the screenshot %s was not saved\n", line_.screenshot.c_str());
      return 1;
    }
    return 0;
  }

 private:
  const CommandLine line_;
  const std::filesystem::path dataDir_;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::unique_ptr<Window> window_;
  std::optional<GameSession> game_;
  std::unique_ptr<SdlAudioOutput> audio_;
  std::optional<ProgramCache> programs_;
  std::unique_ptr<SceneRenderer> sceneRenderer_;
  std::optional<UiRenderer> uiRenderer_;
  std::optional<AutoPlayer> bot_;
#ifndef __EMSCRIPTEN__
  std::optional<FramePacer> pacer_;
  int screenshotIndex_ = 0;
#endif
  bool screenshotSaved_ = false;
  std::chrono::steady_clock::time_point last_;
  int frame_ = 0;
  bool away_ = false;
  bool sceneError_ = false;
};

#ifdef __EMSCRIPTEN__
// The browser owns the loop: the page calls the body once per animation frame, and Run never returns to
// main, so the loop's state lives on the heap for as long as the page does.
std::unique_ptr<WindowLoop> browserLoop;

void BrowserFrame() {
  const auto begun = std::chrono::steady_clock::now();
  const bool running = browserLoop->Frame();
  const auto worked = std::chrono::steady_clock::now() - begun;
  BrowserPage::FrameWorked(std::chrono::duration<double, std::milli>(worked).count());
  if (!running) emscripten_cancel_main_loop();
}
#endif

}  // namespace

int WindowApp::Run(const CommandLine& line, const std::filesystem::path& dataDir) {
#ifdef __EMSCRIPTEN__
  browserLoop = std::make_unique<WindowLoop>(line, dataDir);
  if (!browserLoop->Open()) return 1;
  BrowserPage::Attach();
  emscripten_set_main_loop(BrowserFrame, 0, true);
  return 0;
#else
  WindowLoop loop(line, dataDir);
  if (!loop.Open()) return 1;
  while (loop.Frame()) {
  }
  return loop.Finish();
#endif
}

}  // namespace isle
