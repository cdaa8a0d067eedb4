#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Input.h"
#include "platform/Window.h"

namespace isle {
namespace {

/// The real window on SDL's offscreen driver, fed the events a desktop or a phone sends.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    window_ = Window::Open(WindowSettings{}, error);
    if (!window_) GTEST_SKIP() << "no window here: " << error;
    id_ = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    window_->PumpEvents(input_);  // whatever the driver sends on opening
  }
  void Send(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_WINDOWEVENT) {
      event.window.windowID = id_;
      event.window.event = windowEvent;
    }
    SDL_PushEvent(&event);
    window_->PumpEvents(input_);
  }
  void Key(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = id_;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
    window_->PumpEvents(input_);
  }

  std::unique_ptr<Window> window_;
  Input input_;
  Uint32 id_ = 0;
};

TEST_F(WindowTest, LosingTheFocusHidingOrGoingToTheBackgroundIsAwayUntilItComesBack) {
  ASSERT_FALSE(window_->away());
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(window_->away());
  EXPECT_TRUE(window_->visible()) << "behind another window, still on screen";
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(window_->away());

  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(window_->away());
  EXPECT_FALSE(window_->visible());
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(window_->away());

  // A phone's app: the focus may stay, the background alone is away.
  Send(SDL_APP_WILLENTERBACKGROUND);
  EXPECT_TRUE(window_->away());
  Send(SDL_APP_DIDENTERFOREGROUND);
  EXPECT_FALSE(window_->away());

  // Both at once: it is back only when both are.
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN);
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN);
  EXPECT_TRUE(window_->away());
  Send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(window_->away());
}

TEST_F(WindowTest, SpaceAndEnterAreTheActionKeyAndOtherKeysAreNot) {
  for (const SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER}) {
    SCOPED_TRACE(key);
    Key(key);
    EXPECT_TRUE(input_.submitPressed());
    EXPECT_FALSE(input_.backPressed());
    input_.EndFrame();
  }
  Key(SDLK_x);
  EXPECT_FALSE(input_.submitPressed());
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(input_.backPressed());
  EXPECT_FALSE(input_.submitPressed());
}

}  // namespace
}  // namespace isle
