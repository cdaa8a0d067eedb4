/*
 * Runs whole game sessions on faulty content and checks that the fault is logged as an exact line
 * while play can still begin. Two tests copy the source assets, overwrite one area file, store
 * progress in a first session and then open a second one on the same data directory with the
 * altered assets. The last test takes templates out of a running game instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TestRuntime.h"
#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/GameSession.h"
#include "services/GameStorage.h"

namespace isle {
namespace {

// Compares whole lines, so a message with extra text before or after the expected one does not
// count.
bool Logged(GameSession& game, const std::string& line) {
  const auto lines = game.logLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ContentFaultTest, ABrokenAreaFileMetInPlayIsLoggedAndPlayedAsItsGeneratedAreaKeepingProgress) {
  test::TempDir data;
  test::TempDir assets;
  std::filesystem::copy(ISLE_SOURCE_ASSETS, assets.path(), std::filesystem::copy_options::recursive);
  // The JSON itself parses; the fault is the unknown type in the second stage, index 1, which is
  // also the stage stored as current below.
  std::ofstream(assets.path() / "Areas" / "Area3.json") << R"({"stages": [["crate"], ["elephant"], ["gift"]]})";
  {
    // The block ends this session before the next one opens the same data directory, through which
    // the progress is handed on.
    GameSession first(GameSession::Options::In(data.path()));
    first.Frames(1);
    first.storage().SetCurrentAreaIndex(3);
    first.storage().SetCurrentStageIndex(1);
    first.storage().SetCoins(777);
  }
  auto options = GameSession::Options::In(data.path());
  options.assetRoots = {assets.path()};
  GameSession game(options);
  game.Frames(2);
  EXPECT_TRUE(Logged(game, "Areas/Area3 contains the invalid object type elephant"));
  EXPECT_EQ(game.logic().state, GameLogic::MENU);
  EXPECT_EQ(game.storage().currentAreaIndex(), 3);
  EXPECT_EQ(game.storage().currentStageIndex(), 1);
  EXPECT_EQ(game.storage().coins(), 777);
  ASSERT_EQ(game.logic().currentArea.stages.size(), 3u);
  ASSERT_TRUE(game.PressWhenShown("PlayButton"));
  game.Step();
  EXPECT_EQ(game.logic().state, GameLogic::WAITING_FOR_PLAYER);
}

TEST(ContentFaultTest, ANumberOutOfRangeInTheStoredAreaIsLoggedAndTheGameStarts) {
  test::TempDir data;
  test::TempDir assets;
  std::filesystem::copy(ISLE_SOURCE_ASSETS, assets.path(), std::filesystem::copy_options::recursive);
  // 1e400 is beyond the largest double, about 1.8e308, so parsing itself fails. The number fills
  // columns 10 to 14 of the line, and the expected message gives its last column.
  std::ofstream(assets.path() / "Areas" / "Area2.json", std::ios::trunc)
      << R"({"rain": 1e400, "stages": [["crate"], ["crate"], ["gift"]]})";
  {
    GameSession first(GameSession::Options::In(data.path()));
    first.Frames(1);
    first.storage().SetCurrentAreaIndex(2);
  }
  auto options = GameSession::Options::In(data.path());
  options.assetRoots = {assets.path()};
  GameSession game(options);
  game.Frames(2);
  EXPECT_TRUE(Logged(game, "Areas/Area2 is not valid JSON at line 1, column 14: number overflow parsing '1e400'"));
  EXPECT_EQ(game.logic().state, GameLogic::MENU);
  EXPECT_EQ(game.storage().currentAreaIndex(), 2);
  ASSERT_TRUE(game.PressWhenShown("PlayButton"));
  game.Step();
  EXPECT_EQ(game.logic().state, GameLogic::WAITING_FOR_PLAYER);
}

TEST(ContentFaultTest, AKindWithoutATemplateIsLoggedAndTheStageStaysPlayable) {
  test::TempDir data;
  GameSession game(GameSession::Options::In(data.path()));
  game.Frames(2);
  auto& templates = game.logic().objectTemplates;
  // The crates have to go before play is pressed, because the first stage picks its template then;
  // the other kinds stay, so there is still a first template to offer.
  std::erase_if(templates,
                [](const Handle<ObjectController>& t) { return t->objectType == Constants::ObjectType::CRATE; });
  ASSERT_TRUE(game.PressWhenShown("PlayButton"));  // area 0 starts with a crate
  game.Step();
  EXPECT_TRUE(Logged(game, "No template for object type CRATE; offering the first template instead"));
  EXPECT_EQ(game.logic().state, GameLogic::WAITING_FOR_PLAYER);
  EXPECT_TRUE(game.renderer().currentObject);
}

}  // namespace
}  // namespace isle
