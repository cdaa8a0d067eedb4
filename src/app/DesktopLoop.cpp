// The desktop's loop: the program owns it, runs the shared frame body until the window closes, keeps the
// frames to the display's rate where vsync does not, and saves screenshots.
#include <optional>
#include <string>

#include <fmt/format.h>

#include "app/WindowApp.h"
#include "app/WindowLoop.h"
#include "platform/gl/FramePacer.h"
#include "platform/gl/Screenshot.h"
#include "platform/os/Log.h"

namespace isle {

namespace {

bool SaveScreenshot(const std::filesystem::path& file, glm::ivec2 size, Runtime& runtime) {
  const auto saved = Screenshot::Save(size, file);
  if (saved) {
    runtime.log().Write("Screenshot saved to " + file.string());
    return true;
  }
  runtime.log().Warn("Screenshot not saved: " + saved.error());
  return false;
}

class DesktopLoop : public WindowLoop {
 public:
  using WindowLoop::WindowLoop;

 protected:
  void Opened() override {
    _pacer.emplace(window().refreshRate(), window().vsync());
    runtime().log().Write(fmt::format("Frames paced at {:.0f} per second {}", _pacer->rate(),
                                      _pacer->capping() ? "by the loop (no vsync)" : "by vsync"));
    PacedAt(_pacer->rate(), !_pacer->capping());
  }

  void WhileAway(bool running) override {
    if (running) window().WaitForEvents(100);
    // Still on screen behind another window: the still picture is kept drawn, a few times a second.
    if (window().visible()) {
      Draw(window().drawableSize());
      window().Present();
    }
  }

  void Drawn(glm::ivec2 size, bool lastFrame) override {
    if (lastFrame && !line().screenshot.empty() && !_screenshotSaved) {
      _screenshotSaved = SaveScreenshot(line().screenshot, size, runtime());
    }
    if (window().screenshotRequested()) {
      SaveScreenshot(dataDir() / fmt::format("screenshot-{:03}.png", _screenshotIndex++), size, runtime());
    }
  }

  void Presented() override {
    const bool wasCapping = _pacer->capping();
    _pacer->FramePresented();
    Slept(_pacer->lastSleep());
    if (_pacer->capping() && !wasCapping) {
      runtime().log().Write(
          fmt::format("Vsync does not hold the frames back; the loop keeps them to {:.0f} per second", _pacer->rate()));
      // Its frames now show their own time, room included.
      PacedAt(_pacer->rate(), false);
    }
  }

 private:
  std::optional<FramePacer> _pacer;
  int _screenshotIndex = 0;
};

}  // namespace

int WindowApp::Run(const CommandLine& line, const std::filesystem::path& dataDir) {
  DesktopLoop loop(line, dataDir);
  if (const int status = loop.Open(); status != 0) return status;
  while (loop.Frame()) {
  }
  return loop.Finish();
}

}  // namespace isle
