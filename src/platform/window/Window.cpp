/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into calls on Input. Open
 * sets hints and context attributes, creates the window and then its context, and hands both to a
 * Window that frees them on destruction. PumpEvents drains the queue, converts mouse and touch
 * positions to drawable pixels, and keeps held keys and focus state in members between calls. The
 * held keys become the two axes once the queue is empty.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/device/Input.h"

namespace isle {

namespace {
// Slots in _keys, shared by the arrow keys and their WASD twins.
constexpr int LEFT = 0, RIGHT = 1, DOWN = 2, UP = 3;

// Gives -1 for a key that steers nothing, so callers must check the result before indexing _keys
// with it.
int KeyIndex(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
    case SDLK_a:
      return LEFT;
    case SDLK_RIGHT:
    case SDLK_d:
      return RIGHT;
    case SDLK_DOWN:
    case SDLK_s:
      return DOWN;
    case SDLK_UP:
    case SDLK_w:
      return UP;
    default:
      return -1;
  }
}
}  // namespace

Result<std::unique_ptr<Window>> Window::Open(const WindowSettings& settings) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  // Makes Android's back button arrive as an SDLK_AC_BACK key event instead of closing the
  // activity; PumpEvents turns that key into PressBack.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return Fail(SDL_GetError());
  }
#ifdef __EMSCRIPTEN__
  // The browser's WebGL 2, which is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  // SDL reads these attributes while creating the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  glm::ivec2 size = settings.size;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (settings.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made at the screen's own size from the start: where no window manager grows it (a kiosk, a bare X
    // server), a window of the portrait size would otherwise stay that size inside a screen laid out for
    // the whole display.
    SDL_DisplayMode mode;
    // If the desktop mode can't be read, the window keeps the size from the settings and its
    // centred position.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      size = {mode.w, mode.h};
      x = y = 0;
    }
  }
  SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), x, y, size.x, size.y, flags);
  if (window == nullptr) {
    return Fail(SDL_GetError());
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    // SDL's error text is read first, since destroying the window could replace it.
    Failure failure = Fail(SDL_GetError());
    SDL_DestroyWindow(window);
    return failure;
  }
  // Creating the context also made it current, which the swap interval calls need. Vsync counts as
  // on only if it was asked for, accepted, and reads back as non-zero; otherwise the interval is
  // set to 0, so that _vsync matches what was requested of the driver.
  const bool vsync = settings.vsync && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() != 0;
  if (!vsync) SDL_GL_SetSwapInterval(0);
  std::unique_ptr<Window> result(new Window());
  result->_vsync = vsync;
  result->_window = window;
  result->_context = context;
  return result;
}

Window::~Window() {
  // The context goes before the window it was created for.
  if (_context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
  return {w, h};
}

// With a null event pointer SDL leaves the event in the queue, so PumpEvents still receives it.
void Window::WaitForEvents(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }
double Window::refreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(_window));
  // SDL reports a refresh rate of 0 when it is unknown; that case and a failed query both fall
  // back to 60.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60.0;
}

void Window::Present() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window)); }

bool Window::PumpEvents(Input& input) {
  // A screenshot request lasts only until the next pump.
  _screenshotRequested = false;
  int logicalW = 0, logicalH = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &logicalW, &logicalH);
  const glm::ivec2 pixels = drawableSize();
  input.SetScreenSize(glm::vec2(pixels));
  // Mouse positions come in logical units; the UI and the camera work in drawable pixels.
  const glm::vec2 toPixels{logicalW > 0 ? static_cast<float>(pixels.x) / static_cast<float>(logicalW) : 1.0f,
                           logicalH > 0 ? static_cast<float>(pixels.y) / static_cast<float>(logicalH) : 1.0f};
  // Starting from the touches Input already holds keeps a resting finger, which sends no events,
  // in the list.
  std::vector<Touch> touches = input.touches();
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        // The loop goes on after a quit, so the events behind it are still handled before false is
        // returned.
        open = false;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            _focused = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            _focused = true;
            break;
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
            _hidden = true;
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            _hidden = false;
            break;
          default:
            break;
        }
        break;
      // A phone's app (and a browser tab) goes to the background and comes back through these.
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        _inBackground = true;
        break;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND:
        _inBackground = false;
        break;
      case SDL_KEYDOWN:
        // Without this, holding a key down would send PressBack or PressSubmit again with each
        // repeat.
        if (event.key.repeat) break;
        if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) input.PressBack();
        if (event.key.keysym.sym == SDLK_F12) _screenshotRequested = true;
        if (event.key.keysym.sym == SDLK_SPACE || event.key.keysym.sym == SDLK_RETURN ||
            event.key.keysym.sym == SDLK_KP_ENTER) {
          input.PressSubmit();
        }
        if (int k = KeyIndex(event.key.keysym.sym); k >= 0) _keys[k] = true;
        break;
      case SDL_KEYUP:
        if (int k = KeyIndex(event.key.keysym.sym); k >= 0) _keys[k] = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events that SDL makes from touches are skipped, because the finger events below
        // already drive the pointer and a tap would count twice.
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
          // In a window 800 units wide with 1600 drawable pixels, toPixels.x is 2, so a click at x
          // = 100 lands on pixel 200.
          input.PointerDown(glm::vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)) *
                            toPixels);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
          input.PointerUp(glm::vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)) * toPixels);
        }
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
          input.PointerMove(glm::vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)) *
                            toPixels);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Touch coordinates are fractions of the window.
        const glm::vec2 p{event.tfinger.x * static_cast<float>(pixels.x),
                          event.tfinger.y * static_cast<float>(pixels.y)};
        const int id = static_cast<int>(event.tfinger.fingerId);
        auto it = std::find_if(touches.begin(), touches.end(), [id](const Touch& t) { return t.fingerId == id; });
        const TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::BEGAN
                                 : event.type == SDL_FINGERUP ? TouchPhase::ENDED
                                                              : TouchPhase::MOVED;
        if (it == touches.end()) {
          touches.push_back(Touch{id, p, phase});
          // push_back may have moved the storage, so the iterator is taken afresh.
          it = touches.end() - 1;
        } else {
          it->position = p;
          // A finger that lands and moves within one pump stays BEGAN, with its newest position,
          // so the start of the touch is not lost. An ENDED does replace BEGAN.
          if (!(it->phase == TouchPhase::BEGAN && phase == TouchPhase::MOVED)) it->phase = phase;
        }
        // The first finger is also the pointer, so a tap on a touch screen works like a click.
        if (it == touches.begin()) {
          if (phase == TouchPhase::BEGAN) input.PointerDown(p);
          if (phase == TouchPhase::MOVED) input.PointerMove(p);
          if (phase == TouchPhase::ENDED) input.PointerUp(p);
        }
        break;
      }
      default:
        break;
    }
  }
  input.SetTouches(std::move(touches));
  // Opposite keys cancel out: right alone gives 1, left alone -1, both together 0.
  input.SetAxis("Horizontal", (_keys[RIGHT] ? 1.0f : 0.0f) - (_keys[LEFT] ? 1.0f : 0.0f));
  input.SetAxis("Vertical", (_keys[UP] ? 1.0f : 0.0f) - (_keys[DOWN] ? 1.0f : 0.0f));
  return open;
}

}  // namespace isle
