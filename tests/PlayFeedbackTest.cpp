#include "GameFixture.h"

#include "core/DropGuide.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Utilities.h"
#include "platform/scene/RigidBody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "presentation/CameraController.h"
#include "ui/CoinsIndicator.h"

namespace isle {
namespace {

using test::GameFixture;

/// What a landing, a miss and a fall tell the player, on top of play that runs exactly as before.
struct PlayFeedbackTest : GameFixture {
  Camera& camera() { return *game.scene().camera->GetComponent<Camera>(); }
  ParticleSystem& dust() { return *Object("DustPS").GetComponent<ParticleSystem>(); }
  /// A finger down and up on the middle of a control, whatever state the control is in.
  void TapOn(const char* name) {
    SceneObject& o = Object(name);
    const glm::vec2 screen = game.runtime().input().screenSize();
    const Rect rect = RectTransform::CanvasRectOf(o, screen);
    const glm::vec2 p = RectTransform::RootCanvasOf(o)->CanvasToScreen(rect.min() + rect.size() * 0.5f, screen);
    game.runtime().input().PointerDown(p);
    game.Step();
    game.runtime().input().PointerUp(p);
    game.Step();
  }
  long Plays(const std::string& clip) {
    const auto sounds = game.sounds();
    return std::count(sounds.begin(), sounds.end(), clip);
  }
};

TEST_F(PlayFeedbackTest, ALandingPuffsDustUnderTheObjectAndTicksWhenItCounts) {
  Play();
  ASSERT_FALSE(dust().isPlaying());
  ASSERT_TRUE(DropCentred());
  ObjectController* crate = renderer.GetLastObjectDropped();
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_STABILITY; }, 3.0f));
  EXPECT_TRUE(dust().isPlaying());
  const glm::vec3 puff = dust().sceneObject().position();
  EXPECT_NEAR(puff.x, crate->sceneObject().position().x, 1e-3f);
  EXPECT_NEAR(puff.y, 1.0f, 0.15f);     // the island's top, where the crate's underside touched
  EXPECT_EQ(game.pulses().back(), 50);  // the hit
  ASSERT_TRUE(game.RunUntil([&] { return logic.nObjects == 1; }, 5.0f));
  EXPECT_EQ(game.pulses().back(), 5);  // the tick: it counts
}

TEST_F(PlayFeedbackTest, AMissSaysMissAndShakesTheViewButNotTheCamera) {
  Play();
  ASSERT_TRUE(DropOver(4.9f));
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::OBJECT_FAILED; }, 5.0f));
  EXPECT_EQ(Animator("MissText").currentState(), "Show");
  EXPECT_EQ(Text("MissTextLabel"), "MISS");
  EXPECT_EQ(Animator("StackFellText").currentState(), "Idle");
  game.Frames(3);
  EXPECT_GT(glm::length(camera().viewOffset), 0.0f);
  EXPECT_LE(glm::length(camera().viewOffset), 0.12f * 1.2f);
  game.RunFor(0.5f);
  EXPECT_EQ(camera().viewOffset, glm::vec3(0.0f));  // the shake died out and left nothing behind
  EXPECT_EQ(Plays("fail"), 0);                      // a miss is forgiven: no failure sound
  game.RunFor(1.5f);
  EXPECT_EQ(Animator("MissText").currentState(), "Idle");
  EXPECT_EQ(Object("MissText").localScale, glm::vec3(0.0f));
}

TEST_F(PlayFeedbackTest, AFallSaysStackFellWithItsSoundAndTheReloadKeepsItsSecond) {
  gs.SetCurrentStageIndex(1);  // crate, wood, crate
  game.Back();
  game.Frames(2);
  Play();
  ASSERT_TRUE(Place());
  ASSERT_TRUE(Place());
  renderer.spawnedObjects.front()->rb->SetVelocity({-12.0f, 4.0f, 0.0f});  // knock the bottom crate away
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::LEVEL_FAILED; }, 6.0f));
  const float failedAt = realNow();
  EXPECT_EQ(Animator("StackFellText").currentState(), "Show");
  EXPECT_EQ(Text("StackFellTextLabel"), "STACK FELL!");
  EXPECT_EQ(Animator("MissText").currentState(), "Idle");
  EXPECT_EQ(Plays("fail"), 1);
  game.Frames(3);
  EXPECT_GT(glm::length(camera().viewOffset), 0.0f);
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 2.0f));
  EXPECT_NEAR(realNow() - failedAt, 1.0f, 0.04f);
  EXPECT_EQ(game.scene().camera->sceneObject().position(), CameraController::GAME_POSITION);
  game.RunFor(0.5f);
  EXPECT_EQ(camera().viewOffset, glm::vec3(0.0f));
  EXPECT_EQ(Plays("fail"), 1);
}

TEST_F(PlayFeedbackTest, TheDropGuideReachesDownToWhatTheObjectWouldLandOn) {
  DropGuide& guide = *Object("Game").GetComponent<DropGuide>();
  SceneObject& line = Object("DropGuideLine");
  Play();
  EXPECT_EQ(line.localScale, glm::vec3(0.0f));  // growing in: nothing to guide yet
  ASSERT_TRUE(
      game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER && renderer.canDropObject; }, 5.0f));
  // Over the middle of the bare island: its top. Far out over the water: the water, a miss.
  ASSERT_TRUE(game.RunUntil([&] { return std::abs(renderer.currentObject->sceneObject().position().x) < 0.1f; }, 6.0f));
  EXPECT_NEAR(guide.FindLanding().height, 1.0f, 1e-3f);
  EXPECT_TRUE(guide.FindLanding().onStack);
  game.Step();
  EXPECT_GT(line.localScale.y, 4.0f);  // from under the object at 7 down to the island's top
  EXPECT_NEAR(line.position().x, renderer.currentObject->sceneObject().position().x, 1e-4f);
  ASSERT_TRUE(game.RunUntil([&] { return renderer.currentObject->sceneObject().position().x > 4.8f; }, 6.0f));
  EXPECT_EQ(guide.FindLanding().height, 0.0f);
  EXPECT_FALSE(guide.FindLanding().onStack);

  // With a crate placed in the middle, the guide over it stops on the crate's top.
  ASSERT_TRUE(Place());
  ASSERT_TRUE(
      game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER && renderer.canDropObject; }, 5.0f));
  const float crateX = renderer.spawnedObjects.front()->sceneObject().position().x;
  ASSERT_TRUE(game.RunUntil(
      [&] { return std::abs(renderer.currentObject->sceneObject().position().x - crateX) < 0.1f; }, 6.0f));
  EXPECT_NEAR(guide.FindLanding().height, 2.0f, 0.1f);
  EXPECT_TRUE(guide.FindLanding().onStack);
  // Off to one side but still over the crate's edge: the line comes down on the crate, not beside it.
  float crateRight = crateX;
  Utilities::ForEachActiveMeshPart(renderer.spawnedObjects.front()->sceneObject(), [&](MeshRenderer& mesh) {
    crateRight = std::max(crateRight, mesh.WorldBounds().max.x);
  });
  ASSERT_TRUE(game.RunUntil(
      [&] { return std::abs(renderer.currentObject->sceneObject().position().x - (crateRight + 0.3f)) < 0.1f; }, 6.0f));
  const DropGuide::Landing edge = guide.FindLanding();
  EXPECT_NEAR(edge.height, 2.0f, 0.1f);
  EXPECT_LE(edge.x, crateRight + 0.01f);
  EXPECT_LT(edge.x, renderer.currentObject->sceneObject().position().x);
  ASSERT_TRUE(DropCentred());
  game.Step();
  EXPECT_EQ(line.localScale, glm::vec3(0.0f));  // falling: the guide is gone
}

TEST_F(PlayFeedbackTest, TheShopSaysWhyAPressOnWhatCannotBeHadDoesNothing) {
  gs.SetCoins(150);
  ASSERT_TRUE(PressWhenShown("ShopButton"));
  ASSERT_TRUE(PressWhenShown("UpgradeButton"));  // the first upgrade costs 100; the next is out of reach
  game.RunFor(1.0f);
  ASSERT_EQ(gs.coins(), 50);
  EXPECT_EQ(Animator("NotEnoughCoins").currentState(), "Idle");
  TapOn("UpgradeButton");
  EXPECT_EQ(Animator("NotEnoughCoins").currentState(), "Show");
  EXPECT_EQ(Text("NotEnoughCoinsLabel"), "NOT ENOUGH COINS");
  EXPECT_EQ(Animator("CoinCounter").currentState(), "Increase");  // the counter shows what is short
  EXPECT_NE(Object("UpgradeButton").localPosition.x, 0.0f);       // the button shakes its head
  EXPECT_EQ(gs.coins(), 50);
  EXPECT_EQ(gs.nIslandUpgrades(), 1);
  game.RunFor(0.5f);
  EXPECT_EQ(Object("UpgradeButton").localPosition.x, 0.0f);

  // The colour's BUY, inactive with 50 coins, answers the same way and sells nothing.
  ASSERT_TRUE(PressWhenShown("ColorButton"));
  game.RunFor(2.0f);
  ASSERT_FALSE(Object("BuyColorButton").GetComponent<Button>()->interactable);
  TapOn("BuyColorButton");
  EXPECT_EQ(Animator("NotEnoughCoins").currentState(), "Show");
  EXPECT_EQ(gs.coins(), 50);
}

TEST_F(PlayFeedbackTest, TheOpenedGiftSparklesAndItsCoinsFlyIntoTheCounterAsTheyArePaid) {
  gs.SetCurrentStageIndex(2);  // the area's last stage, which ends with the gift
  game.Back();
  game.Frames(2);
  Play();
  ASSERT_TRUE(CompleteStage());
  ASSERT_EQ(logic.state, GameLogic::OPENING_GIFT);
  ASSERT_TRUE(game.RunUntil([&] { return Object("HaloGlow").GetComponent<ParticleSystem>()->isPlaying(); }, 3.0f));
  ASSERT_TRUE(PressWhenShown("NextButton"));  // OPEN
  game.Step();
  EXPECT_TRUE(Object("GiftSparklePS").GetComponent<ParticleSystem>()->isPlaying());
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::GIFT_OPENED; }, 2.0f));
  const std::string before = Text("CoinsText");
  ASSERT_TRUE(PressWhenShown("CollectButton"));
  auto flying = [&] {
    int n = 0;
    for (int i = 0; i < 9; ++i) n += Object(("FlyingCoin" + std::to_string(i)).c_str()).localScale.x > 0.0f;
    return n;
  };
  EXPECT_EQ(flying(), 0);
  game.RunFor(0.5f);
  EXPECT_GT(flying(), 0);                // the first flock is on its way
  EXPECT_EQ(Text("CoinsText"), before);  // and the counter ticks with the first part, not before
  game.RunFor(0.7f);
  EXPECT_EQ(flying(), 0);
  EXPECT_EQ(Text("CoinsText"), CoinsIndicator::FormatCoins(gs.coins()));
}

TEST_F(PlayFeedbackTest, TheActionKeyDropsTheObjectInPlayAndNothingElse) {
  game.runtime().input().PressSubmit();  // in the menu: the play area is covered, nothing starts
  game.Frames(2);
  EXPECT_EQ(logic.state, GameLogic::MENU);
  Play();
  ASSERT_TRUE(
      game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER && renderer.canDropObject; }, 5.0f));
  game.runtime().input().PressSubmit();
  game.Step();
  EXPECT_EQ(logic.state, GameLogic::OBJECT_FALLING);
}

}  // namespace
}  // namespace isle
