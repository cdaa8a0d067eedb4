#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/foundation/Result.h"

namespace isle {

class Input;

/// Settings of the game window.
struct WindowSettings {
  std::string title = "Islestack";
  glm::ivec2 size{540, 960};  ///< logical size, portrait like a phone
  bool fullscreen = false;
  bool vsync = true;  ///< the scene renderer multisamples on its own, so the window stays single-sampled
};

/// The desktop window with its OpenGL 3.3 core context, and the translation of the window's events into
/// the runtime's Input: a left click or a touch is the pointer, Escape (or the system back key) is the
/// back key, Space and Enter are the action key, arrows and WASD are the axes "Horizontal" and "Vertical".
/// It also follows whether the player can see and play the game: a window that lost the focus, was hidden
/// or minimised, or an app sent to the background is away.
class Window {
 public:
  /// Opens the window, or fails with SDL's message.
  static Result<std::unique_ptr<Window>> Open(const WindowSettings& settings);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  /// Feeds the events since the last call into `input`. Returns false once the window was asked to close.
  bool PumpEvents(Input& input);
  /// Shows what was drawn.
  void Present();
  /// The drawable size in pixels (larger than the logical size on high-DPI screens).
  glm::ivec2 drawableSize() const;
  /// The swap waits for the display (vsync was asked for and the driver took it).
  bool vsync() const { return _vsync; }
  /// Frames per second of the display the window is on; 60 when the system does not say.
  double refreshRate() const;
  /// A key that saves a screenshot (F12) went down during the last PumpEvents.
  bool screenshotRequested() const { return _screenshotRequested; }
  /// Unfocused, hidden, minimised or in the background, as of the last PumpEvents.
  bool away() const { return !_focused || _hidden || _inBackground; }
  /// On screen, focused or not, as of the last PumpEvents.
  bool visible() const { return !_hidden && !_inBackground; }
  /// Sleeps until an event arrives or `milliseconds` have passed, leaving the event for PumpEvents.
  void WaitForEvents(int milliseconds);

 private:
  Window() = default;

  void* _window = nullptr;   // SDL_Window*
  void* _context = nullptr;  // SDL_GLContext
  bool _screenshotRequested = false;
  bool _focused = true;  // a new window counts as seen until told otherwise
  bool _hidden = false;
  bool _inBackground = false;
  bool _vsync = false;
  bool _keys[4] = {false, false, false, false};  // left, right, down, up
};

}  // namespace isle
