#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TestRuntime.h"
#include "content/Constants.h"
#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/AutoPlayer.h"
#include "harness/DropPlanner.h"
#include "harness/GameSession.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "services/GameStorage.h"

namespace isle::test {

/// Waits, as a player's eye would, until the control has come in fully, then presses it.
inline bool PressWhenShown(GameSession& game, const char* name, float seconds = 3.0f) {
  return game.PressWhenShown(name, seconds);
}

/// The screen pixel at the middle of a named object's rectangle: where a player aims at it.
inline glm::vec2 PointOf(GameSession& game, const char* name) {
  SceneObject* o = game.runtime().scene().Find(name);
  EXPECT_NE(o, nullptr) << name;
  if (o == nullptr) return {0.0f, 0.0f};
  const glm::vec2 screen = game.runtime().input().screenSize();
  const glm::vec2 middle = RectTransform::CanvasRectOf(*o, screen).center();
  const Canvas* canvas = RectTransform::RootCanvasOf(*o);
  return canvas != nullptr ? canvas->CanvasToScreen(middle, screen) : middle;
}

/// Two taps at one screen point through the player's pointer, the second `gapFrames` frames after the first
/// one's release; returns when the second is released.
inline void DoubleTapAt(GameSession& game, glm::vec2 point, int gapFrames) {
  Input& input = game.runtime().input();
  for (int tap = 0; tap < 2; ++tap) {
    if (tap == 1) game.Frames(gapFrames);
    input.PointerDown(point);
    game.Step();
    input.PointerUp(point);
    game.Step();
  }
}

/// The bot plays area 0's last stage on the store in the game's data directory and stops the moment it is
/// completed, at the area's end (OPENING_GIFT). Returns whether it got there.
inline bool PlayToTheFirstAreasEnd(GameSession& game) {
  game.Frames(1);
  game.storage().SetCurrentStageIndex(2);
  game.Back();
  game.Frames(2);
  AutoPlayer bot(game, 1);
  for (int frame = 0; frame < 60 * 600; ++frame) {
    if (game.storage().currentStageIndex() == Constants::STAGES_PER_AREA) return true;
    bot.Step();
  }
  return false;
}

/// Plays a relaunched game from its menu to the area's waiting gift, opens it and takes it.
inline bool OpenAndTakeWaitingGift(GameSession& game) {
  GameLogic& logic = game.logic();
  if (!game.PressWhenShown("PlayButton")) return false;
  game.Step();
  if (logic.state != GameLogic::OPENING_GIFT || !PressWhenShown(game, "NextButton")) return false;
  if (!game.RunUntil([&] { return logic.state == GameLogic::GIFT_OPENED; }, 2.0f)) return false;
  if (!PressWhenShown(game, "CollectButton")) return false;
  return game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 3.0f);
}

/// The whole game headless on a fresh store, with the moves a test needs to play it.
struct GameFixture : ::testing::Test {
  TempDir data;
  GameSession game{GameSession::Options::In(data.path())};
  GameLogic& logic = game.logic();
  GameRenderer& renderer = game.renderer();
  GameStorage& gs = game.storage();
  AutoPlayer bot{game, 1};

  GameFixture() { game.Frames(2); }

  float now() { return game.runtime().clock().time(); }
  float realNow() { return game.runtime().clock().realtimeSinceStartup(); }

  bool Logged(const std::string& line) {
    const auto lines = game.logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  SceneObject& Object(const char* name) {
    SceneObject* o = game.runtime().scene().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  AnimationController& Animator(const char* name) { return *Object(name).GetComponent<AnimationController>(); }
  std::string Text(const char* name) { return Object(name).GetComponent<Label>()->text; }

  /// Waits, as a player's eye would, until the control has come in fully, then presses it.
  bool PressWhenShown(const char* name, float seconds = 3.0f) { return test::PressWhenShown(game, name, seconds); }
  /// Taps the middle of a named control on screen through the player's pointer, whatever lies there.
  void TapOn(const char* name) {
    const glm::vec2 point = PointOf(name);
    Input& input = game.runtime().input();
    input.PointerDown(point);
    game.Step();
    input.PointerUp(point);
    game.Step();
  }
  glm::vec2 PointOf(const char* name) { return test::PointOf(game, name); }
  void DoubleTapAt(glm::vec2 point, int gapFrames) { test::DoubleTapAt(game, point, gapFrames); }

  void Play() {
    ASSERT_TRUE(game.PressWhenShown("PlayButton"));
    game.Step();
  }
  /// Starts at stored stage `stage` of the stored area, as a relaunch there would.
  void PlayStage(int stage) {
    gs.SetCurrentStageIndex(stage);
    game.Back();
    game.Frames(2);
    Play();
  }
  /// Opens the waiting gift and waits until its reward shows.
  bool OpenGift() {
    return PressWhenShown("NextButton") && game.RunUntil([&] { return logic.state == GameLogic::GIFT_OPENED; }, 2.0f);
  }
  /// Waits for the offered object to be droppable and over `x`, then taps.
  bool DropOver(float x, float tolerance = 0.1f) {
    if (!game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER && renderer.canDropObject; }, 15.0f))
      return false;
    const bool over = game.RunUntil(
        [&] {
          return renderer.currentObject &&
                 std::abs(renderer.currentObject->sceneObject().position().x - x) <= tolerance;
        },
        6.0f);
    if (!over) return false;
    game.Tap();
    return logic.state == GameLogic::OBJECT_FALLING;
  }
  bool DropCentred() { return DropOver(DropPlanner(game).Candidates().front().x); }
  /// Drops and waits until the object counts as placed.
  bool Place() {
    const int before = logic.nObjects;
    if (!DropCentred()) return false;
    return game.RunUntil([&] { return logic.nObjects == before + 1; }, 15.0f);
  }
  /// Places every remaining object of the stage.
  bool CompleteStage() {
    while (logic.state != GameLogic::LEVEL_COMPLETED && logic.state != GameLogic::OPENING_GIFT) {
      if (!Place()) return false;
    }
    return true;
  }
};

}  // namespace isle::test
