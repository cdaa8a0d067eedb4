#include "GameFixture.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "content/Constants.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Utilities.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "platform/store/PrefStore.h"
#include "presentation/CameraController.h"
#include "ui/GiftContent.h"

namespace isle {
namespace {

using test::GameFixture;
using ProgressionTest = GameFixture;

TEST_F(ProgressionTest, AFreshGameClearsAreaZeroOpensTheGiftAndMovesOnToAreaOne) {
  Play();
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
  EXPECT_EQ(Text("GoalText"), "0 / 2");

  // Stage 0, first try: bonus, stored stage 1, the bar fills its first segment, "NEXT" at 0.6 s.
  ASSERT_TRUE(CompleteStage());
  const float completed = now();
  EXPECT_EQ(logic.state, GameLogic::LEVEL_COMPLETED);
  EXPECT_EQ(gs.currentStageIndex(), 1);
  EXPECT_EQ(gs.coins(), Constants::BONUS_FIRST_TRY);
  EXPECT_EQ(Animator("LevelProgress").currentState(), "Part1");
  EXPECT_EQ(Text("NextText"), "NEXT");
  ASSERT_TRUE(game.RunUntil([&] { return Animator("NextButton").currentState() == "Shown"; }, 2.0f));
  EXPECT_NEAR(now() - completed, 0.6f, 0.04f);
  game.RunFor(0.3f);
  EXPECT_EQ(Animator("LevelProgress").currentState(), "Part1-loop");

  // The press of next: the stack stays 0.4 s, the new stage's first object comes at 1.1 s.
  ASSERT_TRUE(PressWhenShown("NextButton"));
  const float pressed = now();
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::LOADING; }, 1.0f));
  EXPECT_NEAR(now() - pressed, 0.4f, 0.04f);
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 2.0f));
  EXPECT_NEAR(now() - pressed, 1.1f, 0.04f);
  EXPECT_EQ(Text("GoalText"), "0 / 3");

  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(PressWhenShown("NextButton"));
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 2.0f));

  // The area's last stage: stored stage 3 with the area bonus, whose text shows at 0.4 s (and the back
  // button goes), the gift at 1.2 s, "OPEN" at 1.3 s.
  ASSERT_TRUE(CompleteStage());
  const float areaDone = now();
  EXPECT_EQ(logic.state, GameLogic::OPENING_GIFT);
  EXPECT_EQ(gs.currentStageIndex(), Constants::STAGES_PER_AREA);
  EXPECT_EQ(gs.coins(), 3 * Constants::BONUS_FIRST_TRY + Constants::BONUS_AREA_COMPLETE);
  ASSERT_TRUE(game.RunUntil([&] { return Object("BackButton").localScale.x == 0.0f; }, 1.0f));
  EXPECT_NEAR(now() - areaDone, 0.4f, 0.04f);
  EXPECT_EQ(gs.coins(), 3 * Constants::BONUS_FIRST_TRY + Constants::BONUS_AREA_COMPLETE);
  EXPECT_EQ(Text("NextText"), "OPEN");
  ASSERT_TRUE(game.RunUntil([&] { return Animator("NextButton").currentState() == "Shown"; }, 2.0f));
  EXPECT_NEAR(now() - areaDone, 1.3f, 0.04f);
  ASSERT_TRUE(game.RunUntil([&] { return static_cast<bool>(renderer.gift); }, 1.0f));
  EXPECT_NEAR(now() - areaDone, 1.8f, 0.04f);  // the spin starts 0.6 s after the move
  ObjectController* gift = renderer.FindGift();
  ASSERT_NE(gift, nullptr);
  game.RunFor(0.1f);
  const glm::vec3 camera = game.scene().camera->sceneObject().position();
  const glm::vec3 expected = camera + GameRenderer::GIFT_OFFSET_FROM_CAMERA;
  EXPECT_NEAR(glm::distance(gift->sceneObject().position(), expected), 0.0f, 1e-3f);
  {
    // Presented above the stack: on a phone's screen the gift's lowest point stays over the stack's top.
    const Camera& view = *game.scene().camera->GetComponent<Camera>();
    const glm::vec2 phone(540, 960);
    float giftBottom = 0.0f, stackTop = 1e9f;
    Utilities::ForEachActiveMeshPart(gift->sceneObject(), [&](MeshRenderer& mesh) {
      const Bounds b = mesh.WorldBounds();
      for (const glm::vec3 corner :
           {b.min, b.max, glm::vec3(b.min.x, b.min.y, b.max.z), glm::vec3(b.max.x, b.min.y, b.min.z)}) {
        giftBottom = std::max(giftBottom, view.WorldToScreenPoint(corner, phone).y);
      }
    });
    for (const auto& placed : renderer.spawnedObjects) {
      if (placed.Get() == nullptr || placed.Get() == gift) continue;
      Utilities::ForEachActiveMeshPart(placed->sceneObject(), [&](MeshRenderer& mesh) {
        stackTop = std::min(stackTop, view.WorldToScreenPoint(mesh.WorldBounds().max, phone).y);
      });
    }
    EXPECT_LT(giftBottom, stackTop);
    EXPECT_GT(view.WorldToScreenPoint(gift->sceneObject().position(), phone).y, 140.0f);  // under the counters
  }

  // Open: the reward shows a second later, a multiple of 10 from 100 to 290.
  ASSERT_TRUE(PressWhenShown("NextButton"));
  const float opened = now();
  EXPECT_EQ(gift->sceneObject().GetComponent<AnimationController>()->currentState(), "Open");
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::GIFT_OPENED; }, 2.0f));
  EXPECT_NEAR(now() - opened, 1.0f, 0.04f);
  const int reward = logic.giftReward();
  EXPECT_EQ(reward % 10, 0);
  EXPECT_GE(reward, 100);
  EXPECT_LE(reward, 290);
  EXPECT_EQ(Text("AmountText"), "+ " + std::to_string(reward) + "  ");
  EXPECT_EQ(Text("AmountTextShadow"), Text("AmountText"));

  // Collect: three payments, then stage 0 of the next area with its first object.
  game.RunFor(0.3f);
  const int before = gs.coins();
  const auto pulsesBefore = game.pulses().size();
  ASSERT_TRUE(PressWhenShown("CollectButton"));
  game.RunFor(1.3f);
  EXPECT_EQ(gs.coins(), before + reward);
  EXPECT_EQ(game.pulses().size() - pulsesBefore, 3u);
  EXPECT_EQ(gs.currentAreaIndex(), 1);
  EXPECT_EQ(gs.currentStageIndex(), 0);
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
  EXPECT_EQ(logic.nDrops, 0);
  EXPECT_EQ(logic.nRestarts, 0);
  ASSERT_TRUE(renderer.currentObject);
  EXPECT_EQ(renderer.currentObject->objectType, logic.currentArea.stages[0][0]);
  EXPECT_TRUE(Logged("Setting progress to 1 / 0"));
}

TEST_F(ProgressionTest, ASecondPressOfCollectPaysNothingMore) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(OpenGift());
  game.RunFor(0.3f);
  auto* panel = Object("GiftPanel").GetComponent<GiftContent>();
  const int before = gs.coins();
  panel->OnSkipAdButtonClick();
  game.RunFor(0.2f);
  panel->OnSkipAdButtonClick();  // the button is already going, but a quick second press must not pay twice
  game.RunFor(2.0f);
  EXPECT_EQ(gs.coins(), before + logic.giftReward());
  EXPECT_EQ(gs.currentAreaIndex(), 1);
  EXPECT_EQ(gs.currentStageIndex(), 0);
}

TEST_F(ProgressionTest, BackDuringTheAreaEndKeepsTheGiftForTheNextPlayWithoutReplayingOrPayingTwice) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_EQ(gs.currentStageIndex(), Constants::STAGES_PER_AREA);
  game.RunFor(0.2f);
  const int starts = static_cast<int>(std::count_if(game.analytics().events().begin(), game.analytics().events().end(),
                                                    [](const auto& e) { return e.name == "Start Level"; }));
  game.Back();
  game.RunFor(2.0f);
  EXPECT_EQ(logic.state, GameLogic::MENU);
  EXPECT_EQ(gs.currentAreaIndex(), 0);
  EXPECT_EQ(gs.currentStageIndex(), Constants::STAGES_PER_AREA);
  // The area bonus is earned with the area; the open button does not appear over the menu.
  EXPECT_EQ(gs.coins(), Constants::BONUS_FIRST_TRY + Constants::BONUS_AREA_COMPLETE);
  EXPECT_NE(Animator("NextButton").currentState(), "Shown");

  // The next play takes the player back to the unopened gift, and from it to the next area.
  Play();
  EXPECT_EQ(logic.state, GameLogic::OPENING_GIFT);
  ASSERT_TRUE(PressWhenShown("NextButton"));
  EXPECT_EQ(Text("NextText"), "OPEN");
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::GIFT_OPENED; }, 2.0f));
  ASSERT_TRUE(PressWhenShown("CollectButton"));
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 3.0f));
  EXPECT_EQ(gs.coins(), Constants::BONUS_FIRST_TRY + Constants::BONUS_AREA_COMPLETE + logic.giftReward());
  EXPECT_EQ(gs.currentAreaIndex(), 1);
  EXPECT_EQ(gs.currentStageIndex(), 0);
  EXPECT_EQ(Text("GoalText"), "0 / " + std::to_string(logic.currentArea.stages[0].size()));
  const int startsAfter =
      static_cast<int>(std::count_if(game.analytics().events().begin(), game.analytics().events().end(),
                                     [](const auto& e) { return e.name == "Start Level"; }));
  EXPECT_EQ(startsAfter, starts + 1) << "no stage start for the completed area, one for the next area's first stage";
}

TEST_F(ProgressionTest, EveryChangeOfProgressReachesTheFileInOneCommit) {
  // The (area, stage) the file holds after each commit, as a kill at that moment would leave it.
  std::mutex mutex;
  std::map<std::string, PrefStore::Value> file;
  std::vector<std::pair<int, int>> states;
  std::vector<PrefStore::Changes> commits;
  const auto stored = [&](const char* key) {
    const auto it = file.find(key);
    return it == file.end() ? 0 : std::get<std::int32_t>(it->second);
  };
  // What the start-up wrote may still be on its way to the file; it is not part of what is observed.
  game.runtime().prefs().Flush();
  game.runtime().prefs().SetCommitObserver([&](const PrefStore::Changes& committed) {
    const std::lock_guard lock(mutex);
    commits.push_back(committed);
    for (const auto& [key, value] : committed) file[key] = value;
    const std::pair<int, int> state{stored("currentArea"), stored("currentStage")};
    if (states.empty() || states.back() != state) states.push_back(state);
  });

  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(PressWhenShown("NextButton"));  // open the gift
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::GIFT_OPENED; }, 2.0f));
  game.RunFor(0.3f);
  ASSERT_TRUE(PressWhenShown("CollectButton"));
  game.RunFor(1.3f);
  ASSERT_EQ(gs.currentAreaIndex(), 1);
  game.runtime().prefs().Flush();

  const std::lock_guard lock(mutex);
  // Never (0, 0) between the end of area 0 and area 1: a kill there would replay the area.
  EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 0}}));
  const auto stageDone = std::find_if(commits.begin(), commits.end(), [](const PrefStore::Changes& c) {
    const auto it = c.find("currentStage");
    return it != c.end() && std::get<std::int32_t>(it->second) == 3;
  });
  ASSERT_NE(stageDone, commits.end());
  // The stage, its first-try bonus and the area's bonus came in one commit.
  ASSERT_EQ(stageDone->count("coins"), 1u);
  EXPECT_EQ(std::get<std::int32_t>(stageDone->at("coins")),
            Constants::BONUS_FIRST_TRY + Constants::BONUS_AREA_COMPLETE);
  // The whole gift came in one commit with the move to the next area, the mark that it is taken.
  const auto giftTaken = std::find_if(commits.begin(), commits.end(), [](const PrefStore::Changes& c) {
    const auto it = c.find("currentArea");
    return it != c.end() && std::get<std::int32_t>(it->second) == 1;
  });
  ASSERT_NE(giftTaken, commits.end());
  EXPECT_EQ(giftTaken->count("currentStage"), 1u);
  ASSERT_EQ(giftTaken->count("coins"), 1u);
  EXPECT_EQ(std::get<std::int32_t>(giftTaken->at("coins")),
            Constants::BONUS_FIRST_TRY + Constants::BONUS_AREA_COMPLETE + logic.giftReward());
  EXPECT_EQ(std::count_if(commits.begin(), commits.end(), [](const PrefStore::Changes& c) { return c.count("coins"); }),
            2)
      << "the stage with its bonuses, then the gift";
}

TEST(ProgressionRestartTest, AQuitBeforeTheAreaBonusShowsKeepsItAndTheWaitingGiftDoesNotPayItAgain) {
  // Quit at moments of the area's end, from its completion to after the bonus showed at 0.4 s.
  for (const float quitAfter : {0.0f, 0.2f, 0.35f, 0.6f}) {
    SCOPED_TRACE(quitAfter);
    test::TempDir data;
    std::int32_t earned = 0;
    {
      GameSession first(GameSession::Options::In(data.path()));
      ASSERT_TRUE(test::PlayToTheFirstAreasEnd(first));
      ASSERT_EQ(first.logic().state, GameLogic::OPENING_GIFT);
      earned = (first.logic().firstTry ? Constants::BONUS_FIRST_TRY : 0) + Constants::BONUS_AREA_COMPLETE;
      first.RunFor(quitAfter);
    }
    GameSession relaunched(GameSession::Options::In(data.path()));
    relaunched.Frames(2);
    EXPECT_EQ(relaunched.storage().coins(), earned) << "the bonus is earned with the area's last stage";
    ASSERT_EQ(relaunched.storage().currentStageIndex(), Constants::STAGES_PER_AREA);
    ASSERT_TRUE(test::OpenAndTakeWaitingGift(relaunched));
    EXPECT_EQ(relaunched.storage().coins(), earned + relaunched.logic().giftReward()) << "the bonus is paid once";
    EXPECT_EQ(relaunched.storage().currentAreaIndex(), 1);
  }
}

TEST(ProgressionRestartTest, AQuitWhileTheGiftPaysOutLeavesItWaitingUnpaidOrPaidWholeOnce) {
  // Quit at moments of the payout: before its first part shows, between the parts, before the flow moves on.
  for (const float quitAfter : {0.0f, 0.1f, 0.7f, 0.9f, 1.1f, 1.3f}) {
    SCOPED_TRACE(quitAfter);
    test::TempDir data;
    std::int32_t before = 0;
    std::int32_t reward = 0;
    {
      GameSession first(GameSession::Options::In(data.path()));
      ASSERT_TRUE(test::PlayToTheFirstAreasEnd(first));
      ASSERT_TRUE(test::PressWhenShown(first, "NextButton"));
      ASSERT_TRUE(first.RunUntil([&] { return first.logic().state == GameLogic::GIFT_OPENED; }, 2.0f));
      before = first.storage().coins();
      reward = first.logic().giftReward();
      ASSERT_TRUE(test::PressWhenShown(first, "CollectButton"));
      first.RunFor(quitAfter);
    }
    GameSession relaunched(GameSession::Options::In(data.path()));
    relaunched.Frames(2);
    GameStorage& gs = relaunched.storage();
    if (gs.currentStageIndex() == Constants::STAGES_PER_AREA) {
      EXPECT_EQ(gs.coins(), before) << "a gift that waits again has paid nothing yet";
      ASSERT_TRUE(test::OpenAndTakeWaitingGift(relaunched));
      EXPECT_EQ(gs.coins(), before + relaunched.logic().giftReward());
    } else {
      EXPECT_EQ(gs.coins(), before + reward) << "a gift that is taken is paid whole";
    }
    EXPECT_EQ(gs.currentAreaIndex(), 1);
    EXPECT_EQ(gs.currentStageIndex(), 0);
  }
}

TEST(ProgressionRestartTest, AStoredStageIndexOfThreeAtStartOffersTheAreasGiftOnPlay) {
  test::TempDir data;
  {
    GameSession first(GameSession::Options::In(data.path()));
    first.Frames(1);
    first.storage().SetCurrentAreaIndex(4);
    first.storage().SetCurrentStageIndex(3);  // the app ended during the area's end
  }
  GameSession restarted(GameSession::Options::In(data.path()));
  restarted.Frames(2);
  EXPECT_EQ(restarted.logic().state, GameLogic::MENU);
  EXPECT_EQ(restarted.storage().currentAreaIndex(), 4);
  EXPECT_EQ(restarted.storage().currentStageIndex(), 3);
  ASSERT_TRUE(restarted.Press("PlayButton"));
  restarted.RunFor(1.0f);
  EXPECT_EQ(restarted.logic().state, GameLogic::OPENING_GIFT);
  EXPECT_NE(restarted.renderer().FindGift(), nullptr);
}

TEST(ProgressionRestartTest, TheMenusStageBarShowsTheStoredStagesFromTheFirstFrames) {
  test::TempDir data;
  {
    GameSession first(GameSession::Options::In(data.path()));
    first.Frames(1);
    first.storage().SetCurrentAreaIndex(1);
    first.storage().SetCurrentStageIndex(2);
  }
  GameSession restarted(GameSession::Options::In(data.path()));
  restarted.Frames(3);
  ASSERT_EQ(restarted.logic().state, GameLogic::MENU);
  SceneObject* bar = restarted.runtime().scene().Find("LevelProgress");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetComponent<AnimationController>()->currentState(), "Part2-loop");
}

TEST(ProgressionRestartTest, AStoredStageIndexPastAnAreasEndIsTheNextArea) {
  test::TempDir data;
  {
    GameSession first(GameSession::Options::In(data.path()));
    first.Frames(1);
    first.storage().SetCurrentAreaIndex(4);
    first.storage().SetCurrentStageIndex(7);  // a damaged store
  }
  GameSession restarted(GameSession::Options::In(data.path()));
  restarted.Frames(2);
  EXPECT_EQ(restarted.storage().currentAreaIndex(), 5);
  EXPECT_EQ(restarted.storage().currentStageIndex(), 0);
}

}  // namespace
}  // namespace isle
