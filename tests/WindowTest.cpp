/*
 * Checks how the window turns SDL events into its away and visible state and into key presses on
 * an Input. Each test opens its own window, pushes made-up events into SDL's queue and pumps them
 * at once, so the state can be checked right after each call. Where no window can be opened, the
 * tests are skipped.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/device/Input.h"
#include "platform/window/Window.h"

namespace isle {
namespace {

/// The real window on SDL's offscreen driver, fed the events a desktop or a phone sends.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already set in the environment; it must be set before the
    // window opens.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = Window::Open(WindowSettings{});
    if (!window) GTEST_SKIP() << "no window here: " << window.error();
    _window = std::move(*window);
    // Takes the id from the window of the current GL context, so opening must have left that
    // context current.
    _id = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    _window->PumpEvents(_input);  // whatever the driver sends on opening
  }
  void Send(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event event{};
    event.type = type;
    // App events carry no window id, so windowEvent is ignored for them.
    if (type == SDL_WINDOWEVENT) {
      event.window.windowID = _id;
      event.window.event = windowEvent;
    }
    SDL_PushEvent(&event);
    _window->PumpEvents(_input);
  }
  void Key(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = _id;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
    _window->PumpEvents(_input);
  }

  std::unique_ptr<Window> _window;
  Input _input;
  Uint32 _id = 0;
};

TEST_F(WindowTest, LosingTheFocusHidingOrGoingToTheBackgroundIsAwayUntilItComesBack) {
  ASSERT_FALSE(_window->away());
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(_window->away());
  EXPECT_TRUE(_window->visible()) << "behind another window, still on screen";
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(_window->away());

  // No focus event is sent here, so minimizing alone must count as away.
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(_window->away());
  EXPECT_FALSE(_window->visible());
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(_window->away());

  // A phone's app: the focus may stay, the background alone is away.
  Send(SDL_APP_WILLENTERBACKGROUND);
  EXPECT_TRUE(_window->away());
  Send(SDL_APP_DIDENTERFOREGROUND);
  EXPECT_FALSE(_window->away());

  // Both at once: it is back only when both are.
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN);
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN);
  EXPECT_TRUE(_window->away());
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(_window->away());
}

TEST_F(WindowTest, SpaceAndEnterAreTheActionKeyAndOtherKeysAreNot) {
  for (const SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER}) {
    SCOPED_TRACE(key);
    Key(key);
    EXPECT_TRUE(_input.submitPressed());
    EXPECT_FALSE(_input.backPressed());
    // Ends the press, so the next key's check cannot pass on the previous one.
    _input.EndFrame();
  }
  Key(SDLK_x);
  EXPECT_FALSE(_input.submitPressed());
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(_input.backPressed());
  EXPECT_FALSE(_input.submitPressed());
}

}  // namespace
}  // namespace isle
