/*
 * Runs a whole game session through its visible controls, from the menu to the first counted
 * object, and then scans the session's log for lines that report missing translations or animator
 * trouble. The fixture opens a session on a temporary directory and runs two frames, so each test
 * body begins with the menu already up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestRuntime.h"
#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/GameSession.h"
#include "services/GameStorage.h"

namespace isle {
namespace {

struct GameFlowTest : ::testing::Test {
  // Declared before the session, so it is built first and destroyed last; the session is given its
  // path.
  test::TempDir data;
  GameSession game{GameSession::Options::In(data.path())};
  GameLogic& logic = game.logic();
  GameRenderer& renderer = game.renderer();

  GameFlowTest() { game.Frames(2); }

  bool Has(const std::string& line) {
    const auto lines = game.logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(GameFlowTest, StartsInTheMenuAndOffersTheFirstObjectOnPlay) {
  EXPECT_EQ(logic.state, GameLogic::MENU);
  EXPECT_TRUE(Has("Setting progress to 0 / 0"));
  ASSERT_TRUE(game.PressWhenShown("PlayButton"));
  game.Step();
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
  ASSERT_TRUE(renderer.currentObject);
  EXPECT_FALSE(renderer.canDropObject);
  // A tap has no effect while the object is still appearing, so the test waits for this flag
  // first.
  ASSERT_TRUE(game.RunUntil([&] { return renderer.canDropObject; }, 1.0f));
  game.Tap();
  EXPECT_EQ(logic.state, GameLogic::OBJECT_FALLING);
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_STABILITY; }, 3.0f));
  ASSERT_TRUE(game.RunUntil([&] { return logic.nObjects == 1; }, 11.0f));
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
}

TEST_F(GameFlowTest, EverySceneLabelHasATranslationAndEveryAnimatorNameIsAuthored) {
  game.PressWhenShown("PlayButton");
  game.RunFor(2.0f);
  game.Back();
  game.RunFor(1.0f);
  for (const auto& line : game.logLines()) {
    EXPECT_EQ(line.find("Missing translation for:"), std::string::npos) << line;
    EXPECT_EQ(line.find("AnimationController"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace isle
