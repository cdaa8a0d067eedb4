// The browser's loop: the page owns it and calls the shared frame body once per animation frame, paced to
// the display; the page captures its own pictures, and stops calling a page nobody sees. Run never returns
// to main, so the loop's state lives on the heap for as long as the page does.
#include <chrono>
#include <memory>

#include <emscripten.h>

#include "app/WindowApp.h"
#include "app/WindowLoop.h"
#include "platform/web/BrowserPage.h"

namespace isle {

namespace {

class BrowserLoop : public WindowLoop {
 public:
  using WindowLoop::WindowLoop;

 protected:
  // The console is the page's log, out of the player's sight: every line goes there.
  bool QuietTerminal() const override { return false; }
  // The page has no clock of its own CPU (the runtime's getrusage answers the same few seconds every time).
  bool KnowsCpuTime() const override { return false; }
};

std::unique_ptr<WindowLoop> browserLoop;

void BrowserFrame() {
  const auto begun = std::chrono::steady_clock::now();
  const bool running = browserLoop->Frame();
  const auto worked = std::chrono::steady_clock::now() - begun;
  BrowserPage::FrameWorked(std::chrono::duration<double, std::milli>(worked).count());
  if (!running) emscripten_cancel_main_loop();
}

}  // namespace

int WindowApp::Run(const CommandLine& line, const std::filesystem::path& dataDir) {
  browserLoop = std::make_unique<BrowserLoop>(line, dataDir);
  if (const int status = browserLoop->Open(); status != 0) return status;
  BrowserPage::Attach();
  emscripten_set_main_loop(BrowserFrame, 0, true);
  return 0;
}

}  // namespace isle
