/*
 * Plays stages through buttons, taps and simulated time, and checks what follows in the game
 * logic, the renderer, the stored progress, the scene and the analytics. Tests bring the game to a
 * state, run it until a condition holds or a time limit passes, and compare the results. Game time
 * and real time are measured separately, because a failed stage slows the game clock. Several
 * tests write progress straight to storage, then go back to the menu and run two frames so that
 * the new area or stage is in place before they continue.
 */
#include "GameFixture.h"
#include "platform/render/Utilities.h"
#include "presentation/Environment.h"
#include "ui/Shop.h"

#include "content/Constants.h"
#include "outside/Business.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/RigidBody.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "presentation/BaseController.h"
#include "presentation/CameraController.h"
#include "services/Singleton.h"

namespace isle {
namespace {

using test::GameFixture;
using GamePlayTest = GameFixture;

// Searches from the newest event backwards, so a name sent several times yields its latest
// occurrence, such as the second "Start Level" after moving on a stage. Returns null when no event
// has that name, which some tests use to prove that nothing was sent.
const LocalAnalyticsSink::Event* LastEvent(GameSession& game, const std::string& name) {
  const auto& events = game.analytics().events();
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

// Counts over the session's list of sounds, so an expected 1 proves both that the clip played and
// that it did not repeat.
long Plays(GameSession& game, const std::string& clip) {
  const auto sounds = game.sounds();
  return std::count(sounds.begin(), sounds.end(), clip);
}

// T must be exactly the type the parameter was stored with, because std::get throws on another
// alternative; whole numbers are therefore read as std::int32_t here. A missing name is recorded
// as a failure but does not stop the test, which goes on with a zero, false or empty value.
template <class T>
T Param(const LocalAnalyticsSink::Event& event, const std::string& name) {
  for (const auto& p : event.params) {
    if (p.name == name) return std::get<T>(p.value);
  }
  ADD_FAILURE() << "no parameter " << name << " in " << event.name;
  return T{};
}

TEST_F(GamePlayTest, ATapDuringTheAppearAnimationDropsNothing) {
  Play();
  ASSERT_FALSE(renderer.canDropObject);
  game.Tap();
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
  EXPECT_EQ(Animator("ResetButton").GetBool("Show"), true);  // the focused game screen
  // The early tap must not use up the object: the same offer can still be dropped once it is
  // ready.
  ASSERT_TRUE(DropCentred());
}

TEST_F(GamePlayTest, ALandingPlaysTheHitOnceDoublesTheMassAndCountsForTheHeight) {
  Play();
  ASSERT_TRUE(DropCentred());
  ObjectController* crate = renderer.GetLastObjectDropped();
  ASSERT_NE(crate, nullptr);
  // Taken while the crate is still falling, since the landing changes the mass and the later
  // checks need the original value.
  const float mass = crate->rb->mass();
  EXPECT_EQ(renderer.GetHighestPoint(), 0.0f);  // falling for the first time: not counted yet
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_STABILITY; }, 3.0f));
  EXPECT_EQ(crate->rb->mass(), 2.0f * mass);
  const auto sounds = game.sounds();
  EXPECT_EQ(
      std::count_if(sounds.begin(), sounds.end(), [](const std::string& s) { return s.starts_with("hit-wood-"); }), 1)
      << "a crate knocks as wood, once";
  EXPECT_EQ(Plays(game, "release"), 1) << "letting it go makes its own light sound";
  EXPECT_EQ(game.pulses().back(), 50);
  // The object is counted only after it has come to rest, so this second wait covers further
  // contacts with the island and shows that the mass is not doubled again.
  ASSERT_TRUE(game.RunUntil([&] { return logic.nObjects == 1; }, 5.0f));
  EXPECT_EQ(crate->rb->mass(), 2.0f * mass);            // later touches change nothing
  EXPECT_NEAR(renderer.GetHighestPoint(), 2.0f, 0.1f);  // the island's top at 1 and a unit crate
  // The next object appears at the larger of 7 and 0.6 × its height + the top + 1.
  ASSERT_TRUE(renderer.currentObject);
  // For a unit-high object over a top near 2 the second term is 0.6 + 2 + 1 = 3.6, so the minimum
  // of 7 decides and the comparison can be exact.
  EXPECT_EQ(renderer.currentObject->sceneObject().position().y, 7.0f);
}

TEST_F(GamePlayTest, AMissIsForgivenAndTheSameKindOfferedAgain) {
  Play();
  const Constants::ObjectType kind = renderer.currentObject->objectType;
  // This far from the centre the object misses the island and ends up in the water.
  ASSERT_TRUE(DropOver(4.9f));
  ObjectController* lost = renderer.GetLastObjectDropped();
  // A handle turns false once its object is destroyed, so it can be tested after the raw pointer
  // above has become invalid.
  Handle<SceneObject> lostObject = lost->sceneObject().handle();
  ASSERT_TRUE(game.RunUntil([&] { return lost->inWater(); }, 5.0f));
  EXPECT_EQ(lost->rb->drag(), 3.0f);
  EXPECT_EQ(Plays(game, "splash"), 1);
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::OBJECT_FAILED; }, 5.0f));
  const float fell = now();
  EXPECT_FALSE(logic.firstTry);
  EXPECT_TRUE(Animator("SkipButton").GetBool("Visible"));  // a rewarded ad is ready
  game.RunFor(0.25f);
  EXPECT_EQ(renderer.GetLastObjectDropped(), nullptr);  // left the list 0.2 s after the fall
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 4.0f));
  // nDrops counts lost objects, not releases: the miss raises it to 1, while nObjects, the objects
  // that came to rest, stays at 0.
  EXPECT_EQ(logic.nDrops, 1);
  EXPECT_EQ(logic.nObjects, 0);
  EXPECT_EQ(renderer.currentObject->objectType, kind);
  EXPECT_TRUE(lostObject);
  // The result needs no check of its own: if the object never vanished, this wait would run its
  // full 4.5 s and the elapsed time below would miss 4.0 by far more than 0.05.
  game.RunUntil([&] { return !lostObject; }, 4.5f);
  EXPECT_NEAR(now() - fell, 4.0f, 0.05f);
}

TEST_F(GamePlayTest, ACountedObjectThatSlidesOffIsUncountedAndOfferedAgain) {
  Play();
  ASSERT_TRUE(Place());
  ASSERT_EQ(logic.nObjects, 1);
  ObjectController* placed = renderer.GetLastObjectDropped();
  // Throws the resting object off sideways after it was counted. The loss has to take the count
  // back from 1 to 0 and lead to a new offer, as a direct miss does.
  placed->rb->SetVelocity({9.0f, 3.0f, 0.0f});
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::OBJECT_FAILED; }, 5.0f));
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 5.0f));
  EXPECT_EQ(logic.nObjects, 0);
  EXPECT_EQ(logic.nDrops, 1);
  EXPECT_EQ(Text("GoalText"), "0 / 2");
}

TEST_F(GamePlayTest, ACollapseFailsInSlowMotionAndReloadsAfterOneRealSecond) {
  // The new index is taken up on the way through the menu, so the test goes back and runs two
  // frames before it plays.
  gs.SetCurrentStageIndex(1);  // crate, wood, crate
  game.Back();
  game.Frames(2);
  Play();
  ASSERT_TRUE(Place());
  ASSERT_TRUE(Place());
  // Objects are listed in the order they were dropped, so the front one carries the other. Losing
  // it fails the whole stage, unlike a single lost object, which is simply offered again.
  renderer.spawnedObjects.front()->rb->SetVelocity({-12.0f, 4.0f, 0.0f});  // knock the bottom crate away
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::LEVEL_FAILED; }, 6.0f));
  const float failedAt = realNow();
  EXPECT_EQ(game.runtime().clock().timeScale(), 0.75f);
  EXPECT_EQ(logic.nRestarts, 1);
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 2.0f));
  // The delay runs on real time. At a scale of 0.75 a one-second delay in game time would last 1 /
  // 0.75 = 1.33 real seconds and fall outside the tolerance.
  EXPECT_NEAR(realNow() - failedAt, 1.0f, 0.04f);
  EXPECT_EQ(game.runtime().clock().timeScale(), 1.0f);
  EXPECT_EQ(logic.nObjects, 0);
  EXPECT_TRUE(renderer.spawnedObjects.empty());
  EXPECT_FALSE(logic.firstTry);
  EXPECT_EQ(game.scene().camera->sceneObject().position(), CameraController::GAME_POSITION);
}

TEST_F(GamePlayTest, TheSlowMotionOfAFallEndsWithItWhenThePlayerLeavesForTheMenu) {
  gs.SetCurrentStageIndex(1);  // crate, wood, crate
  game.Back();
  game.Frames(2);
  Play();
  ASSERT_TRUE(Place());
  ASSERT_TRUE(Place());
  renderer.spawnedObjects.front()->rb->SetVelocity({-12.0f, 4.0f, 0.0f});
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::LEVEL_FAILED; }, 6.0f));
  game.Back();
  game.Frames(2);
  ASSERT_EQ(logic.state, GameLogic::MENU);
  EXPECT_EQ(game.runtime().clock().timeScale(), 1.0f) << "the menu runs at normal speed at once";
  // Longer than the one second after which a failed stage reloads, so a reload still pending from
  // the fall would show up here.
  game.RunFor(1.5f);
  EXPECT_EQ(logic.state, GameLogic::MENU) << "the reload of the fall does not start a stage behind the menu";
}

TEST_F(GamePlayTest, TheRestartButtonWhileFallingRestartsAtOnceWithoutSlowMotion) {
  Play();
  ASSERT_TRUE(DropCentred());
  ASSERT_TRUE(PressWhenShown("ResetButton", 0.6f));
  // Checked straight after the press: a restart by hand skips the one-second delay of a collapse,
  // but still counts as a restart and ends the first try.
  EXPECT_EQ(logic.state, GameLogic::WAITING_FOR_PLAYER);
  EXPECT_EQ(logic.nRestarts, 1);
  EXPECT_EQ(game.runtime().clock().timeScale(), 1.0f);
  EXPECT_TRUE(renderer.spawnedObjects.empty());
  EXPECT_FALSE(logic.firstTry);
}

TEST_F(GamePlayTest, TheBackKeyReturnsToTheMenuFromEveryState) {
  // One way to bring the session from the menu to a state. The cases share a single session, so
  // each starts from the menu that the case before it returned to, with the progress made so far.
  struct Case {
    const char* name;
    std::function<void(GamePlayTest&)> reach;
  };
  const Case cases[] = {
      {"menu", [](GamePlayTest&) {}},
      {"offered", [](GamePlayTest& t) { t.Play(); }},
      {"falling",
       [](GamePlayTest& t) {
         t.Play();
         ASSERT_TRUE(t.DropCentred());
       }},
      {"waiting for rest",
       [](GamePlayTest& t) {
         t.Play();
         ASSERT_TRUE(t.DropCentred());
         t.game.RunUntil([&] { return t.logic.state == GameLogic::WAITING_FOR_STABILITY; }, 3.0f);
       }},
      {"completed",
       [](GamePlayTest& t) {
         t.Play();
         ASSERT_TRUE(t.CompleteStage());
       }},
  };
  for (const Case& c : cases) {
    // An ASSERT inside a lambda ends only that lambda, so the checks below still run, labelled
    // with the name of the case.
    c.reach(*this);
    game.Back();
    // Gives the camera time to arrive, because its position is compared exactly.
    game.RunFor(0.6f);
    EXPECT_EQ(logic.state, GameLogic::MENU) << c.name;
    EXPECT_TRUE(renderer.spawnedObjects.empty()) << c.name;
    EXPECT_FALSE(renderer.currentObject) << c.name;
    EXPECT_EQ(game.scene().camera->sceneObject().position(), CameraController::MENU_POSITION) << c.name;
  }
}

TEST_F(GamePlayTest, SkippingAStageThroughARewardedAdCompletesItAsSkipped) {
  Play();
  ASSERT_TRUE(DropOver(4.9f));
  ASSERT_TRUE(game.RunUntil([&] { return Animator("SkipButton").GetBool("Visible"); }, 6.0f));
  ASSERT_TRUE(PressWhenShown("SkipButton"));
  game.Step();
  ASSERT_TRUE(game.adShowing());
  EXPECT_EQ(gs.currentStageIndex(), 0);
  // Finishing the ad grants the reward while the ad is still on screen; the stage index moves from
  // 0 to 1 before CloseAd is called.
  game.FinishAd();
  game.Frames(2);
  EXPECT_EQ(gs.currentStageIndex(), 1);
  EXPECT_EQ(logic.state, GameLogic::LEVEL_COMPLETED);
  const auto* complete = LastEvent(game, "Complete Level");
  ASSERT_NE(complete, nullptr);
  EXPECT_TRUE(Param<bool>(*complete, "Skipped Level"));
  game.CloseAd();
  game.Frames(2);
  EXPECT_FALSE(game.adShowing());
}

TEST_F(GamePlayTest, AnAdClosedEarlyEarnsNothing) {
  Play();
  ASSERT_TRUE(DropOver(4.9f));
  ASSERT_TRUE(game.RunUntil([&] { return Animator("SkipButton").GetBool("Visible"); }, 6.0f));
  ASSERT_TRUE(PressWhenShown("SkipButton"));
  game.RunFor(1.0f);
  ASSERT_TRUE(game.adShowing());
  // Closes the ad without finishing it. The second that follows leaves time for a late reward to
  // appear, so the unchanged index and the missing event mean that none came.
  game.CloseAd();
  game.RunFor(1.0f);
  EXPECT_EQ(gs.currentStageIndex(), 0);
  EXPECT_NE(logic.state, GameLogic::LEVEL_COMPLETED);
  EXPECT_EQ(LastEvent(game, "Complete Level"), nullptr);
}

TEST_F(GamePlayTest, AWatchedAdMultipliesTheGiftByFive) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(OpenGift());
  const int reward = logic.giftReward();
  ASSERT_TRUE(PressWhenShown("MultiplyButton"));
  game.Step();
  game.FinishAd();
  game.Frames(2);
  // The label shows the multiplied amount, so a gift of 10 reads "+ 50" followed by two spaces,
  // which belong to the expected text.
  EXPECT_EQ(Text("AmountText"), "+ " + std::to_string(5 * reward) + "  ");
  EXPECT_EQ(Text("CollectText"), "collect all");
  EXPECT_NE(LastEvent(game, "Multiply gift reward"), nullptr);
  game.CloseAd();
  // Read just before collecting, so the difference is the payout alone: five times the gift in
  // total, not the gift plus five times more. Collecting also moves the game on to the next area.
  const int before = gs.coins();
  ASSERT_TRUE(PressWhenShown("CollectButton"));
  game.RunFor(1.5f);
  EXPECT_EQ(gs.coins(), before + 5 * reward);
  EXPECT_EQ(gs.currentAreaIndex(), 1);
}

TEST_F(GamePlayTest, TheShopSellsUpgradesAndAColourWithALivePreview) {
  // The first upgrade costs 100, so 150 coins pay for it and leave 50, too few for a second one at
  // that price.
  gs.SetCoins(150);
  ASSERT_TRUE(PressWhenShown("ShopButton"));
  game.RunFor(0.3f);
  EXPECT_EQ(Text("UpgradesText"), "Upgrades: 0 / 14");
  ASSERT_TRUE(PressWhenShown("UpgradeButton"));
  game.Step();
  EXPECT_EQ(gs.coins(), 50);
  EXPECT_EQ(gs.nIslandUpgrades(), 1);
  EXPECT_EQ(Plays(game, "purchase"), 1);
  // Measured one step after the purchase, while the decoration is still growing; the run below
  // lasts slightly longer than the whole effect, so the scale must then be exactly 1.
  EXPECT_LT(renderer.upgrades[0]->localScale.x, 0.5f) << "the bought decoration pops in";
  game.RunFor(GameRenderer::UPGRADE_POP_SECONDS + 0.05f);
  EXPECT_EQ(renderer.upgrades[0]->localScale, glm::vec3(1.0f));
  // The next one on offer stands as a ghost while the shop is open.
  EXPECT_EQ(renderer.upgrades[1]->localScale, glm::vec3(1.0f));
  Utilities::ForEachActiveMeshPart(*renderer.upgrades[1], [](MeshRenderer& mesh) {
    EXPECT_EQ(mesh.material->color.a, GameRenderer::UPGRADE_GHOST_ALPHA);
  });
  // Upgrades beyond the one on offer are hidden by a scale of zero.
  EXPECT_EQ(renderer.upgrades[2]->localScale, glm::vec3(0.0f));
  const auto* bought = LastEvent(game, "Buy Shop Item");
  ASSERT_NE(bought, nullptr);
  EXPECT_EQ(Param<std::string>(*bought, "Item"), "Upgrade");
  EXPECT_EQ(Param<std::int32_t>(*bought, "Cost"), 100);

  auto& material = *game.scene().base->material;
  // The colour costs 1200, so this amount covers it and must leave exactly 1 coin.
  gs.SetCoins(1201);
  ASSERT_TRUE(PressWhenShown("ColorButton"));
  game.RunFor(0.3f);
  EXPECT_EQ(material.color, Color::White());  // the island as it is, before the slider moved
  game.runtime().Shared<UiSystem>().FindSlider("HueSlider")->SetValue(0.5f);
  EXPECT_EQ(material.color, Shop::ColorAt(0.5f));
  // Closing the picker without buying drops the preview, so the island must return to the colour
  // in storage.
  ASSERT_TRUE(PressWhenShown("CloseColorPicker"));
  EXPECT_EQ(material.color, Color::White());  // the stored colour is back
  ASSERT_TRUE(PressWhenShown("ColorButton"));
  game.runtime().Shared<UiSystem>().FindSlider("HueSlider")->SetValue(0.25f);  // a light cyan
  ASSERT_TRUE(PressWhenShown("BuyColorButton"));
  EXPECT_EQ(gs.coins(), 1);
  // The red channel is calculated from the slider position and may carry a rounding error, hence
  // the tolerance; green and blue come out as exactly 1.
  EXPECT_NEAR(gs.baseColor().r, 0.6f, 1e-6f);
  EXPECT_EQ(gs.baseColor().g, 1.0f);
  EXPECT_EQ(gs.baseColor().b, 1.0f);
  EXPECT_EQ(material.color, gs.baseColor());
  EXPECT_EQ(Param<std::string>(*LastEvent(game, "Buy Shop Item"), "Item"), "Color RGBA(0.600, 1.000, 1.000, 1.000)");
}

TEST_F(GamePlayTest, TheRatingPromptOpensInsteadOfNextAndItsCloseMovesOn) {
  Play();
  // Set by hand before the stage is completed, so that this completion is the one that brings up
  // the prompt.
  Singleton::Require<Business>().showRateUsDialog = true;
  ASSERT_TRUE(CompleteStage());
  const float completed = now();
  ASSERT_TRUE(game.RunUntil([&] { return Animator("RateUsDialog").GetBool("Visible"); }, 2.0f));
  EXPECT_NEAR(now() - completed, 0.6f, 0.04f);
  EXPECT_NE(Animator("NextButton").currentState(), "Shown");
  EXPECT_NE(LastEvent(game, "Open Review Dialog"), nullptr);
  ASSERT_TRUE(PressWhenShown("LaterButton"));
  EXPECT_FALSE(gs.wasGameRated());
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::WAITING_FOR_PLAYER; }, 2.0f));
  // The first stage asks for two objects, so a goal of three shows that closing the prompt loaded
  // the next stage.
  EXPECT_EQ(Text("GoalText"), "0 / 3");
}

TEST_F(GamePlayTest, TheMenuShowsTheRankingLineAndTheShopMarker) {
  EXPECT_EQ(Text("TopText"), "");
  gs.SetCurrentAreaIndex(2);
  // Exactly the price of the first upgrade, enough to make the shop marker appear.
  gs.SetCoins(100);
  game.Back();
  game.Frames(2);
  const std::string line = Text("TopText");
  // rfind from position 0 can match only at the start of the line. The number begins after those
  // four characters and stoi stops at the percent sign, so "TOP 85% OF ALL PLAYERS" gives 85.
  ASSERT_EQ(line.rfind("TOP ", 0), 0u) << line;
  const int percent = std::stoi(line.substr(4));
  EXPECT_GE(percent, 80);
  EXPECT_LE(percent, 90);
  EXPECT_EQ(line, "TOP " + std::to_string(percent) + "% OF ALL PLAYERS");
  EXPECT_TRUE(Object("ShopNotification").GetComponent<Image>()->enabled());
  game.Back();
  game.Frames(2);
  EXPECT_EQ(Text("TopText"), line);  // the same number every time in that area
}

TEST_F(GamePlayTest, SettingsSwitchSoundAndQualityAndShadowsFollowInTheNextFrame) {
  ASSERT_TRUE(PressWhenShown("SettingsButton"));
  ASSERT_TRUE(PressWhenShown("SoundToggle"));
  EXPECT_FALSE(gs.soundEnabled());
  EXPECT_EQ(Singleton::Require<AudioSource>().volume(), 0.0f);
  ASSERT_TRUE(renderer.realTimeShadowsEnabled());
  ASSERT_TRUE(PressWhenShown("QualityToggle"));
  EXPECT_FALSE(gs.highQuality());
  EXPECT_EQ(game.runtime().Shared<RenderSettings>().qualityLevel(), 0);
  // The quality level changes with the press, but the renderer picks up the shadow setting in its
  // next frame.
  game.Step();
  EXPECT_FALSE(renderer.realTimeShadowsEnabled());
  EXPECT_EQ(renderer.light->shadows, LightShadows::NONE);
}

TEST_F(GamePlayTest, TheCoinCounterShowsItsFirstChangeAtOnceAndAnimatesLaterOnes) {
  EXPECT_EQ(Text("CoinsText"), "0");
  // The first change after start-up is written directly, without the counting animation; the
  // second one, to 1500, starts it, so its final text is read only after a short run.
  gs.SetCoins(50);
  game.Step();
  EXPECT_EQ(Text("CoinsText"), "50");
  EXPECT_NE(Animator("CoinCounter").currentState(), "Increase");
  gs.SetCoins(1500);
  game.Step();
  EXPECT_EQ(Animator("CoinCounter").currentState(), "Increase");
  game.RunFor(0.15f);
  EXPECT_EQ(Text("CoinsText"), "1,500");
}

TEST_F(GamePlayTest, AnalyticsReportStagesWithTheirParameters) {
  // The first stage loads at start-up, before the analytics service has finished initialising: its
  // "Start Level" waits for the service and is sent once, as soon as it is up.
  const auto* first = LastEvent(game, "Start Level");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Param<std::int32_t>(*first, "Level"), 0);
  EXPECT_EQ(Param<std::int32_t>(*first, "Stage"), 0);
  Play();
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(PressWhenShown("NextButton"));
  game.RunFor(0.5f);
  const auto* start = LastEvent(game, "Start Level");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(Param<std::int32_t>(*start, "Level"), 1);
  EXPECT_EQ(Param<std::int32_t>(*start, "Stage"), 1);
  EXPECT_TRUE(Param<bool>(*start, "Sound Enabled"));
  EXPECT_FALSE(Param<bool>(*start, "Show Banner ad"));
  const auto* complete = LastEvent(game, "Complete Level");
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(Param<std::int32_t>(*complete, "nRestarts"), 0);
  // The objects of this stage were all placed without a loss, so the count stays 0 although
  // several were dropped.
  EXPECT_EQ(Param<std::int32_t>(*complete, "nDrops"), 0);
  EXPECT_FALSE(Param<bool>(*complete, "Skipped Level"));
  EXPECT_NEAR(Param<float>(*complete, "FPS"), 60.0f, 0.5f);
  game.Back();
  game.Step();
  EXPECT_NE(LastEvent(game, "Show Menu"), nullptr);
}

TEST_F(GamePlayTest, EachAreaBringsItsEnvironment) {
  auto& settings = game.runtime().Shared<RenderSettings>();
  Light& light = *renderer.light;
  struct Case {
    int area;
    const char* environment;
  };
  // The order matters: "random" follows "toxic", so its checks also prove that the gas of the
  // previous area was switched off.
  for (const Case& c : {Case{6, "night"}, Case{7, "toxic"}, Case{8, "random"}}) {
    gs.SetCurrentAreaIndex(c.area);
    game.Back();
    game.Frames(2);
    ASSERT_EQ(logic.currentArea.environmentColor.value_or(""), c.environment);
    const std::string env = c.environment;
    if (env == "night") {
      EXPECT_EQ(light.intensity, Environment::NIGHT_LIGHT_INTENSITY);
      EXPECT_EQ(settings.fogColor, Environment::NIGHT_FOG);
    } else if (env == "toxic") {
      EXPECT_TRUE(Object("ToxicGasPS").GetComponent<ParticleSystem>()->isPlaying());
      EXPECT_EQ(light.intensity, Environment::NIGHT_LIGHT_INTENSITY);  // the toxic theme keeps the night's light
    } else {
      EXPECT_FALSE(Object("ToxicGasPS").GetComponent<ParticleSystem>()->isPlaying());
      EXPECT_FALSE(Object("RainPS").GetComponent<ParticleSystem>()->isPlaying());
      EXPECT_EQ(light.intensity, 0.9f);
      const Color fog = settings.fogColor;
      // Returns to the menu a second time, which sets the environment up again; the fog must come
      // out equal and not be drawn anew.
      game.Back();
      game.Frames(2);
      EXPECT_EQ(settings.fogColor, fog);  // the same area always looks the same
    }
  }
}

}  // namespace
}  // namespace isle
