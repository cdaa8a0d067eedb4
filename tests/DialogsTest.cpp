/*
 * Four UI pieces are driven by direct calls and simulated presses: the rating prompt, the
 * area-completed panel, the floating bonus text and the congratulation banner. Each fixture builds
 * its scene objects by hand, names the animator states, bools or triggers the component will use,
 * and runs one frame so that start-up is over before a test acts. Results are read from outside
 * the component: animator state, label text, object scale, log lines, opened links and stored
 * preferences. Where a component draws at random, the test seeds the shared generator and runs a
 * second one with the same seed beside it to predict each draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GameServices.h"
#include "content/Constants.h"
#include "core/GameLogic.h"
#include "platform/foundation/Bind.h"
#include "platform/foundation/Random.h"
#include "platform/os/LogCapture.h"
#include "platform/render/ParticleSystem.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "ui/AreaCompleted.h"
#include "ui/BonusText.h"
#include "ui/CongratsText.h"
#include "ui/RateUsDialog.h"

namespace isle {
namespace {

// NextAreaHandsOverToTheGameFlow compares this with the whole captured log, so it has to match the
// game flow's message character for character.
constexpr const char* INVALID_NEXT = "OnNextButtonClick() called while in an invalid state";

/// A button under `parent` that runs `action` when a player presses it.
Button& AddButton(Scene& scene, SceneObject& parent, const char* name, std::function<void()> action) {
  Button& button = scene.CreateObject(name, &parent).AddComponent<Button>();
  button.onClick.AddListener(std::move(action));
  return button;
}

// ---------------------------------------------------------------------------------------------------------
// Rating prompt

struct RateUsDialogTest : ::testing::Test {
  // Members are built in declaration order and destroyed in reverse, so the runtime comes first:
  // the scene, the objects and the references below all depend on it.
  test::TestRuntime t;
  test::GameServices services{t};
  Scene& scene = t.runtime.scene();
  SceneObject& object = scene.CreateObject("RateUsDialog");
  AnimationController& animator = object.AddComponent<AnimationController>();
  RateUsDialog& dialog = object.AddComponent<RateUsDialog>();
  Button& rateButton = AddButton(scene, object, "Rate", [this] { dialog.OnRateButtonClick(); });
  // This button is wired to Close(), which runs the stored action. The dialog's own Dismiss() is a
  // different path that drops the action, and only DismissHidesWithoutTheAction calls it.
  Button& dismissButton = AddButton(scene, object, "Dismiss", [this] { dialog.Close(); });

  /// What the caller's action saw each time it ran.
  struct Run {
    bool dialogVisible;
    bool rated;
  };
  std::vector<Run> runs;

  RateUsDialogTest() {
    animator.AddState("Hidden");
    animator.AddBool("Visible");
    t.Frames(1);
  }

  // The flags are sampled inside the action because the order matters: after the press they would
  // read the same whether the dialog was hidden, or the rating stored, before or after the action
  // ran.
  TimedBehaviour::del Action() {
    return [this] { runs.push_back({animator.GetBool("Visible"), services.gs.wasGameRated()}); };
  }
};

TEST_F(RateUsDialogTest, DismissRunsTheActionOnceAfterHidingAndStoresNothing) {
  dialog.Show(Action());
  EXPECT_TRUE(animator.GetBool("Visible"));
  EXPECT_TRUE(runs.empty()) << "nothing of the action may happen before the dialog closes";
  t.Frames(10);
  EXPECT_TRUE(runs.empty());

  ASSERT_TRUE(dismissButton.Press());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].dialogVisible);
  EXPECT_FALSE(animator.GetBool("Visible"));
  EXPECT_FALSE(services.gs.wasGameRated());
  // The key itself must be absent, so writing an explicit "not rated" value on dismissal would
  // fail here even though wasGameRated() stays false.
  EXPECT_FALSE(t.runtime.prefs().HasKey("gameRated"));
  EXPECT_TRUE(services.Events("Game rated").empty());
  EXPECT_TRUE(services.device.openedURLs().empty());
}

TEST_F(RateUsDialogTest, TheStoredActionRunsOncePerShowingHoweverOftenItIsClosed) {
  dialog.Show(Action());
  // The first Close() uses up the action, so the second Close() and the rate click find nothing to
  // run and the count stays at 1. The next Show() stores a new one, which brings it to 2.
  dialog.Close();
  dialog.Close();
  dialog.OnRateButtonClick();
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_FALSE(services.gs.wasGameRated()) << "a closed prompt rates nothing";
  dialog.Show(Action());
  dialog.Close();
  EXPECT_EQ(runs.size(), 2u);
}

TEST_F(RateUsDialogTest, DismissHidesWithoutTheAction) {
  dialog.Show(Action());
  dialog.Dismiss();
  // Closing after the dismissal shows that the action was discarded and not merely held back for
  // the next close.
  dialog.Close();
  EXPECT_FALSE(animator.GetBool("Visible"));
  EXPECT_TRUE(runs.empty());
}

TEST_F(RateUsDialogTest, RatingOpensTheStorePageRemembersAndReportsThenRunsTheAction) {
  dialog.Show(Action());
  ASSERT_TRUE(rateButton.Press());

  EXPECT_EQ(services.device.openedURLs(), std::vector<std::string>{"market://details?id=com.islestack.game"});
  EXPECT_TRUE(services.gs.wasGameRated());
  EXPECT_EQ(services.Events("Game rated").size(), 1u);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].dialogVisible) << "the action runs after the dialog is hidden";
  EXPECT_TRUE(runs[0].rated) << "the rating is stored before the action moves the game on";
}

TEST_F(RateUsDialogTest, TheStoreLinkNamesThePackageSetInTheScene) {
  // The package is changed after the start-up frame, so the link has to be built later than
  // start-up. The empty action also checks that rating works when there is nothing to run
  // afterwards.
  dialog.packageIdentifier = "org.example.stacker";
  dialog.Show({});
  dialog.OnRateButtonClick();
  EXPECT_EQ(services.device.openedURLs(), std::vector<std::string>{"market://details?id=org.example.stacker"});
}

TEST_F(RateUsDialogTest, CloseWithoutAnActionOnlyHides) {
  // Two ways of having no action: closed before any Show(), and shown with an empty one. Neither
  // may end in a call to an empty function.
  dialog.Close();
  dialog.Show({});
  dialog.Close();
  EXPECT_FALSE(animator.GetBool("Visible"));
  EXPECT_TRUE(runs.empty());
}

TEST_F(RateUsDialogTest, AnActionThatOpensTheDialogAgainReplacesItselfSafely) {
  // The action replaces itself while it runs and then still reads what it holds.
  const std::string held(200, 'x');
  std::vector<std::string> seen;
  int nSecond = 0;
  // The inner Show() overwrites the stored action while the outer one is still executing, so
  // Close() must keep the running one alive elsewhere. At 200 characters the string is too long
  // for the usual in-object buffer, so reading it from a destroyed closure would touch freed
  // memory.
  dialog.Show([this, held, &seen, &nSecond] {
    dialog.Show([&nSecond] { ++nSecond; });
    seen.push_back(held);
  });
  dialog.Close();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::string(200, 'x'));
  // This holds only if Close() hides the dialog before running the action; hiding afterwards would
  // undo the reopening.
  EXPECT_TRUE(animator.GetBool("Visible")) << "the action opened the dialog again";
  dialog.Close();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(nSecond, 1);
}

// ---------------------------------------------------------------------------------------------------------
// Area-completed panel

struct AreaCompletedTest : ::testing::Test {
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  // A real game flow, kept from starting: it stays in LOADING, where the next button only writes its line.
  SceneObject& game = scene.CreateObject("Game");
  GameLogic& gameLogic = AddIdle<GameLogic>(game);
  SceneObject& panel = scene.CreateObject("AreaCompleted");
  AnimationController& animator = panel.AddComponent<AnimationController>();
  AreaCompleted& areaCompleted = panel.AddComponent<AreaCompleted>();
  AnimationController& nextButton = scene.CreateObject("NextArea", &panel).AddComponent<AnimationController>();
  AnimationController& shopButton = scene.CreateObject("GotoShop", &panel).AddComponent<AnimationController>();

  // Call this before the first frame runs. The disabled component does not start, yet its methods
  // can still be called, which is how the bound button handlers reach the game flow.
  template <class T>
  static T& AddIdle(SceneObject& object) {
    T& component = object.AddComponent<T>();
    component.SetEnabled(false);
    return component;
  }

  AreaCompletedTest() {
    animator.AddState("Idle");
    animator.AddState("Show");
    // On the buttons "Show" is a trigger, while on the panel it is a state, so the tests ask the
    // buttons for a set trigger and the panel for its current state.
    for (AnimationController* button : {&nextButton, &shopButton}) {
      button->AddState("Idle");
      button->AddTrigger("Show");
    }
    areaCompleted.onNextArea = Bind(gameLogic.handle<GameLogic>(), &GameLogic::OnNextButtonClick);
    areaCompleted.onGotoShop = Bind(gameLogic.handle<GameLogic>(), &GameLogic::OnShopButtonClick);
    areaCompleted.nextAreaButtonAnimator = nextButton.handle<AnimationController>();
    areaCompleted.gotoShopButtonAnimator = shopButton.handle<AnimationController>();
    t.Frames(1);
  }
};

TEST_F(AreaCompletedTest, HidesItselfAtStartAndShowsWithBothButtons) {
  // Visibility is carried by scale: zero is hidden and one is shown.
  EXPECT_EQ(panel.localScale, glm::vec3(0.0f));
  EXPECT_FALSE(RectTransform::IsShown(panel));

  areaCompleted.Show();
  EXPECT_EQ(panel.localScale, glm::vec3(1.0f));
  EXPECT_EQ(animator.currentState(), "Show");
  EXPECT_TRUE(nextButton.IsTriggerSet("Show"));
  EXPECT_TRUE(shopButton.IsTriggerSet("Show"));

  areaCompleted.Hide();
  EXPECT_EQ(panel.localScale, glm::vec3(0.0f));
}

TEST_F(AreaCompletedTest, NextAreaHandsOverToTheGameFlow) {
  // Capturing begins after the fixture's frame, so start-up lines stay out. Exactly one line then
  // proves that the click reached the game flow once.
  LogCapture log(t.runtime.log());
  areaCompleted.OnNextAreaButtonClick();
  EXPECT_EQ(log.lines(), std::vector<std::string>{INVALID_NEXT});
}

// ---------------------------------------------------------------------------------------------------------
// Floating bonus text

struct BonusTextTest : ::testing::Test {
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  SceneObject& object = scene.CreateObject("BonusText");
  RectTransform& rect = object.AddComponent<RectTransform>();
  AnimationController& animator = object.AddComponent<AnimationController>();
  BonusText& bonus = object.AddComponent<BonusText>();
  Label& text = scene.CreateObject("Text", &object).AddComponent<Label>();
  Label& shadow = scene.CreateObject("Shadow", &object).AddComponent<Label>();

  BonusTextTest() {
    animator.AddState("Hidden");
    animator.AddState("Show");
    bonus.text = text.handle<Label>();
    bonus.textShadow = shadow.handle<Label>();
    t.Frames(1);
  }
};

TEST_F(BonusTextTest, WritesTheLineInBothLabelsAndPlaysShow) {
  const struct {
    const char* description;
    std::int32_t money;
    const char* expected;
  } cases[] = {
      {"FIRST TRY", 50, "FIRST TRY\n+50    "},
      {"LEVEL COMPLETE", 50, "LEVEL COMPLETE\n+50    "},
      {"FIRST TRY", 12345, "FIRST TRY\n+12345    "},  // plain decimal, no grouping
      {"", 0, "\n+0    "},
  };
  // The same component is reused without a frame in between, so each call must replace the
  // previous text, not add to it.
  for (const auto& c : cases) {
    bonus.Show(c.description, c.money);
    EXPECT_EQ(text.text, c.expected) << c.description << " " << c.money;
    EXPECT_EQ(shadow.text, c.expected) << c.description << " " << c.money;
    EXPECT_EQ(animator.currentState(), "Show");
  }
}

TEST_F(BonusTextTest, StandsAtARandomHeightFromTheSharedGenerator) {
  // Both generators start from 41 and each Show() must take exactly one value; an extra draw would
  // put every later height out of step. A value of 0.25 stands the text at y = 25.
  t.runtime.random().Seed(41);
  Random expected(41);
  std::set<float> heights;
  for (int i = 0; i < 20; ++i) {
    bonus.Show("FIRST TRY", 50);
    const float y = expected.Value() * 100.0f;
    EXPECT_EQ(rect.anchoredPosition, glm::vec2(0.0f, y)) << "show " << i;
    EXPECT_GE(rect.anchoredPosition.y, 0.0f);
    EXPECT_LE(rect.anchoredPosition.y, 100.0f);
    heights.insert(y);
  }
  // The set merges equal heights, so at least 16 of the 20 must differ, leaving room for a few
  // repeats.
  EXPECT_GT(heights.size(), 15u) << "successive bonuses stand at different heights";
}

// ---------------------------------------------------------------------------------------------------------
// Congratulation banner

struct CongratsTextTest : ::testing::Test {
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  SceneObject& object = scene.CreateObject("CongratsText");
  AnimationController& animator = object.AddComponent<AnimationController>();
  CongratsText& congrats = object.AddComponent<CongratsText>();
  std::vector<Label*> labels;
  ParticleSystem* burst = nullptr;

  CongratsTextTest() {
    animator.AddState("Hidden");
    animator.AddState("Show");
    // The labels sit at different depths: one directly under the banner, two a level lower, one of
    // those inactive. The component has to search the whole subtree to find all three.
    labels.push_back(&scene.CreateObject("Banner", &object).AddComponent<Label>());
    SceneObject& shadows = scene.CreateObject("Shadows", &object);
    labels.push_back(&scene.CreateObject("Shadow1", &shadows).AddComponent<Label>());
    SceneObject& off = scene.CreateObject("Shadow2", &shadows);
    labels.push_back(&off.AddComponent<Label>());
    off.SetActive(false);  // a label switched off in the scene still gets every text
    ParticleSystem::Settings settings;
    // With automatic play off, a burst found playing at the end can only have been started by
    // Show().
    settings.playOnAwake = false;
    settings.looping = false;
    burst = &scene.CreateObject("Burst", &object).AddComponent<ParticleSystem>(settings);
    t.Frames(1);
  }
};

TEST_F(CongratsTextTest, EveryLabelShowsTheDrawnTextWithTheBurst) {
  ASSERT_EQ(congrats.texts.size(), labels.size());
  t.runtime.random().Seed(5);
  Random expected(5);
  for (int i = 0; i < 10; ++i) {
    congrats.Show();
    // The mirrored draw must use the same range as Show(), once per call. The upper bound is left
    // out, giving indexes 0 to 7.
    const std::string chosen(Constants::CongratsTexts[static_cast<std::size_t>(expected.Range(0, 8))]);
    for (const Label* label : labels) EXPECT_EQ(label->text, chosen) << "show " << i;
  }
  EXPECT_TRUE(burst->isPlaying());
  EXPECT_EQ(animator.currentState(), "Show");
}

TEST_F(CongratsTextTest, EachOfTheEightTextsCanBeDrawnAndNothingElse) {
  std::set<std::string> seen;
  // With even draws, the chance that one given text is missing after 400 shows is (7/8)^400, about
  // 6e-24, so no seed is needed. Comparing the sets catches both a text never drawn and one that
  // is not in the list.
  for (int i = 0; i < 400; ++i) {
    congrats.Show();
    seen.insert(labels[0]->text);
  }
  std::set<std::string> all;
  for (std::string_view text : Constants::CongratsTexts) all.insert(std::string(text));
  EXPECT_EQ(seen, all);
}

}  // namespace
}  // namespace isle
