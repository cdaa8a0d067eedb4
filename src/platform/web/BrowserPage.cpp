/*
 * Links the game to the web page around it. The class methods call optional hooks or read and set
 * values on the page's Module object, while the exported C functions let the page call in.
 * FrameWorked stores the time that isle_browser_frame_ms hands back. Without Emscripten the
 * notifications do nothing.
 */
#include "platform/web/BrowserPage.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace {
double lastFrameMs = 0.0;
}  // namespace

// Called by the page.
extern "C" {

/// The browser's back gesture, as the key a phone's back button sends.
EMSCRIPTEN_KEEPALIVE void isle_browser_back() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  event.key.keysym.sym = SDLK_AC_BACK;
  // SDL copies the event into its queue, so the same struct can be reused for the key-up.
  SDL_PushEvent(&event);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  SDL_PushEvent(&event);
}

/// The last loop body's time, in milliseconds (the page keeps its own mean).
EMSCRIPTEN_KEEPALIVE double isle_browser_frame_ms() { return lastFrameMs; }
}

namespace isle {

void BrowserPage::Attach() {
  EM_ASM({
    if (Module.isleAttached) Module.isleAttached();
  });
}

void BrowserPage::FilesChanged() {
  EM_ASM({
    if (Module.isleSyncFiles) Module.isleSyncFiles();
  });
}

bool BrowserPage::PlayerHasActed() {
  return EM_ASM_INT({ return Module.islePlayerActed ? 1 : 0; }) != 0;
}

void BrowserPage::FrameWorked(double milliseconds) {
  // Zero marks that no frame time has been stored yet.
  if (lastFrameMs == 0.0) {
    EM_ASM({ Module.isleFirstFrameAt = performance.now(); });
  }
  lastFrameMs = milliseconds;
}

std::string BrowserPage::RendererName() {
  constexpr GLenum UNMASKED_RENDERER = 0x9246;
  // WebGL accepts the query below only once this extension is enabled on the context.
  if (!emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "WEBGL_debug_renderer_info")) {
    return {};
  }
  const auto* name = reinterpret_cast<const char*>(glGetString(UNMASKED_RENDERER));
  return name != nullptr ? name : "";
}

}  // namespace isle

#else

namespace isle {

void BrowserPage::Attach() {}
void BrowserPage::FilesChanged() {}
void BrowserPage::FrameWorked(double) {}
bool BrowserPage::PlayerHasActed() { return true; }
std::string BrowserPage::RendererName() { return {}; }

}  // namespace isle

#endif
