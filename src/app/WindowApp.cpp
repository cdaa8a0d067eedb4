#include "app/WindowApp.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include <fmt/format.h>

#include "harness/AutoPlayer.h"
#include "harness/GameSession.h"
#include "platform/AudioSource.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/SdlAudioOutput.h"
#include "platform/Window.h"
#include "platform/gl/FramePacer.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/gl/UiRenderer.h"
#include "platform/render/Camera.h"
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

void SaveScreenshot(const std::filesystem::path& file, glm::ivec2 size, Runtime& runtime) {
  std::string error;
  if (Screenshot::Save(size, file, error)) {
    runtime.log().Write("Screenshot saved to " + file.string());
  } else {
    runtime.log().Write("Screenshot not saved: " + error);
  }
}
}  // namespace

int WindowApp::Run(const CommandLine& line, const std::filesystem::path& dataDir) {
  const auto started = std::chrono::steady_clock::now();
  WindowSettings settings;
  settings.fullscreen = line.fullscreen;
  std::string error;
  auto window = Window::Open(settings, error);
  if (!window) {
    std::fprintf(stderr, "islestack: cannot open the window: %s\n", error.c_str());
    return 1;
  }
  auto options = GameSession::Options::In(dataDir);
  options.logToStderr = true;
  options.waitForServices = false;
  // The window's device: pulses rumble a game controller, addresses open in the browser.
  options.prepare = [](Runtime& runtime) { runtime.Shared<Device>().SetMode(Device::Mode::WINDOW); };
  GameSession game(options);
  Runtime& runtime = game.runtime();

  std::unique_ptr<SdlAudioOutput> audio = SdlAudioOutput::Open(error);
  if (audio) {
    if (auto* source = Singleton::Get<AudioSource>()) source->SetOutput(audio.get());
  } else {
    runtime.log().Write("No sound device (" + error + "); playing silently");
  }

  auto sceneRenderer = SceneRenderer::Create(error);
  if (!sceneRenderer) {
    std::fprintf(stderr, "islestack: cannot draw the scene: %s\n", error.c_str());
    return 1;
  }
  UiRenderer uiRenderer;
  if (!uiRenderer.Load(GameSprites::All())) {
    runtime.log().Write("The screens cannot be drawn: " + uiRenderer.error());
  }
  std::optional<AutoPlayer> bot;
  if (line.autoplay) bot.emplace(game, line.seed.value_or(1));

  FramePacer pacer(window->refreshRate(), window->vsync());
  runtime.log().Write(fmt::format("Frames paced at {:.0f} per second {}", pacer.rate(),
                                  pacer.capping() ? "by the loop (no vsync)" : "by vsync"));
  auto last = std::chrono::steady_clock::now();
  int frame = 0;
  int screenshotIndex = 0;
  bool running = true;
  bool away = false;
  bool sceneError = false;
  while (running) {
    running = window->PumpEvents(runtime.input());
    if (window->away() != away) {
      away = window->away();
      // Nothing of the game moves while the player cannot see it: no frame, no sound, and the time away
      // never reaches the clock, so play resumes exactly where it was left.
      if (audio) audio->SetPaused(away);
      runtime.log().Write(fmt::format("{} at {:.3f} s of game time", away ? "Paused" : "Resumed",
                                      static_cast<double>(runtime.clock().time())));
    }
    if (away) {
      if (running) window->WaitForEvents(100);
      // Still on screen behind another window: the still picture is kept drawn, a few times a second.
      if (window->visible()) {
        const glm::ivec2 size = window->drawableSize();
        if (Camera* camera = Camera::FindMain(runtime.scene()); camera != nullptr && size.y > 0) {
          camera->aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
          sceneRenderer->Render(runtime.scene(), *camera, size);
        }
        uiRenderer.Render(runtime.scene(), size);
        window->Present();
      }
      last = std::chrono::steady_clock::now();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    // A long stall (a dragged window, a debugger) must not become one huge physics step.
    const float dt = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
    last = now;
    bool botDone = false;
    if (bot) {
      bot->Step(dt);
      botDone = line.stages > 0 && bot->results().size() >= static_cast<std::size_t>(line.stages);
    } else {
      game.Step(dt);
    }
    const glm::ivec2 size = window->drawableSize();
    if (Camera* camera = Camera::FindMain(runtime.scene())) {
      camera->aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : camera->aspect;
      sceneRenderer->Render(runtime.scene(), *camera, size);
    }
    uiRenderer.Render(runtime.scene(), size);
    if (!sceneError && !sceneRenderer->error().empty()) {
      sceneError = true;
      runtime.log().Write("The scene is drawn in part: " + sceneRenderer->error());
    }
    ++frame;
    const bool lastFrame = (line.frames > 0 && frame >= line.frames) || botDone;
    if (lastFrame && !line.screenshot.empty()) SaveScreenshot(line.screenshot, size, runtime);
    if (window->screenshotRequested()) {
      SaveScreenshot(dataDir / fmt::format("screenshot-{:03}.png", screenshotIndex++), size, runtime);
    }
    window->Present();
    const bool wasCapping = pacer.capping();
    pacer.FramePresented();
    if (pacer.capping() && !wasCapping) {
      runtime.log().Write(fmt::format("Vsync does not hold the frames back; the loop keeps them to {:.0f} per second",
                                      pacer.rate()));
    }
    if (frame == 1) {
      runtime.log().Write(fmt::format("First frame drawn {:.0f} ms after start", MillisSinceProcessStart(started)));
    }
    if (lastFrame) running = false;
  }
  if (bot) {
    for (const auto& r : bot->results()) {
      std::printf("area %d stage %d: %d objects, %d drops, %d restarts, %.1f s\n", r.area, r.stage, r.nObjects,
                  r.nDrops, r.nRestarts, static_cast<double>(r.gameSeconds));
    }
  }
  return 0;
}

}  // namespace isle
