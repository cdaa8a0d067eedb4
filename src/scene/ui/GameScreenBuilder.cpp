/*
 * Lays out the controls of the game screen and stores handles to them in game.gameUI, through
 * which the rest of the game shows, hides and updates them. Presses go the other way, from the
 * buttons to GameLogic. Creation order is also stacking order, so the full-screen tap area comes
 * first and the controls made after it get their presses before it does. Most animated widgets
 * start at scale 0 to match their hidden state, and a state named in neither list of a pop clip is
 * hidden too. Both game.gameUI and game.gameLogic must be set before Build runs.
 */
#include "scene/ui/GameScreenBuilder.h"

#include <string>
#include <vector>

#include "core/GameLogic.h"
#include "platform/foundation/Bind.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "scene/GameScene.h"
#include "scene/WidgetClips.h"
#include "scene/ui/UiKit.h"
#include "ui/ButtonController.h"
#include "ui/CoinsIndicator.h"
#include "ui/GameUI.h"
#include "ui/GoalBox.h"
#include "ui/LevelProgressController.h"

namespace isle {

void GameScreenBuilder::Build(const UiKit& ui, SceneObject& root, GameScene& game) {
  GameUI& gameUI = *game.gameUI;

  // The play area: the whole screen under every other control. A tap must act the moment it lands.
  SceneObject& tapArea = ui.Full("TapArea", root);
  // It covers the whole screen, so a press that no control above it takes ends up here as a tap.
  auto& tap = ui.AddButton(tapArea, Bind(game.gameLogic, &GameLogic::OnTap));
  tap.clickOnPress = true;
  tap.pressOnSubmit = true;  // Space and Enter drop the object on a desktop

  SceneObject& overlay = ui.Full("Overlay", root);
  // The colour's alpha starts at 0, matching "Hidden"; the clip below changes the alpha and leaves
  // the tint as given here.
  Image& overlayImage = ui.AddImage(overlay, "", {0.02f, 0.04f, 0.12f, 0.0f}, false);
  auto& overlayAnimator = ui.Animator(overlay, {"Hidden", "Show"});
  // Light enough that the island keeps its colours behind the menu and the panels.
  WidgetClips::Fade(overlayAnimator, overlayImage, {"Show"}, 0.26f);
  gameUI.overlayAnimator = overlayAnimator.handle<AnimationController>();

  BuildProgressBar(ui, root, game);
  BuildCounters(ui, root, game);

  // Unlike most widgets here it starts at full scale. Its lower edge is at 470 units, just clear
  // of the next button's upper edge at 465.
  SceneObject& tutorial = ui.Node("TutorialText", root, {0.5f, 0.0f}, {0.0f, 520.0f}, {900.0f, 100.0f});
  gameUI.tutorialText = ui.AddLabel(tutorial, "TAP TO DROP", 60.0f, Color::White(), true).handle<Label>();

  BuildNextButton(ui, root, game);
  BuildCornerButtons(ui, root, game);

  SceneObject& areaLabel = ui.Node("AreaCompleteLabel", root, {0.5f, 0.5f}, {0.0f, 420.0f}, {900.0f, 140.0f});
  areaLabel.localScale = glm::vec3(0.0f);
  ui.AddLabel(areaLabel, "AREA COMPLETE", 84.0f, UiKit::ACCENT, true);
  auto& areaLabelAnimator = ui.Animator(areaLabel, {"Hide", "Show"});
  WidgetClips::PopInOut(areaLabelAnimator, areaLabel, {"Show"});
  gameUI.areaCompleteLabelAnimator = areaLabelAnimator.handle<AnimationController>();
}

/// Top: the area's three stages as segments that fill, between the area's number and the next one's.
void GameScreenBuilder::BuildProgressBar(const UiKit& ui, SceneObject& root, GameScene& game) {
  SceneObject& progress = ui.Node("LevelProgress", root, {0.5f, 1.0f}, {0.0f, -150.0f}, {760.0f, 120.0f});
  // The clip is given the fills and not this node, so the scale stays. On screen the 760 units
  // become 532.
  progress.localScale = glm::vec3(0.7f);
  std::vector<SceneObject*> fills;
  for (int i = 0; i < 3; ++i) {
    // Gives -180, 0 and 180; with segments 160 wide, that leaves gaps of 20.
    const float x = -180.0f + 180.0f * static_cast<float>(i);
    SceneObject& segment =
        ui.Node("Segment" + std::to_string(i + 1), progress, {0.5f, 0.5f}, {x, 0.0f}, {160.0f, 36.0f});
    ui.AddImage(segment, "rounded", {1.0f, 1.0f, 1.0f, 0.35f}, false);
    SceneObject& fill = ui.Full("Fill", segment);
    ui.AddImage(fill, "rounded", UiKit::GREEN, false);
    // With the pivot on the left edge, scaling x makes the fill grow rightwards: at 0.5 it covers
    // the left 80 of 160 units. A centred pivot would make it grow both ways from the middle.
    fill.GetComponent<RectTransform>()->pivot = {0.0f, 0.5f};
    fill.localScale = {0.0f, 1.0f, 1.0f};
    fills.push_back(&fill);
  }
  SceneObject& current = ui.Node("InitialLevel", progress, {0.5f, 0.5f}, {-340.0f, 0.0f}, {110.0f, 110.0f});
  ui.AddImage(current, "circle", UiKit::ACCENT, false);
  Label& currentText = ui.AddLabel(ui.Full("InitialLevelText", current), "1", 56.0f);
  SceneObject& next = ui.Node("NextLevel", progress, {0.5f, 0.5f}, {340.0f, 0.0f}, {110.0f, 110.0f});
  ui.AddImage(next, "circle", {0.16f, 0.22f, 0.36f, 0.85f}, false);
  Label& nextText = ui.AddLabel(ui.Full("NextLevelText", next), "2", 56.0f);
  // The names must keep the "Part<n>" and "Part<n>-loop" pattern, because the ProgressBar clip
  // tells the segments by it.
  auto& progressAnimator =
      ui.Animator(progress, {"Part0", "Part1", "Part2", "Part3", "Part1-loop", "Part2-loop", "Part3-loop"});
  progressAnimator.AddTrigger("Reset");
  for (int n = 1; n <= 3; ++n) {
    const std::string part = "Part" + std::to_string(n);
    // Once a segment has had its 0.6 s to fill, the bar rests in the matching loop state: "Part2"
    // fills the second segment, then "Part2-loop" holds two full. No transition added here leads
    // on to the next part.
    progressAnimator.AddTransition({.from = part, .to = part + "-loop", .afterSeconds = 0.6f});
  }
  // No starting state is named, so the reset applies from whichever part the bar is in.
  progressAnimator.AddTransition({.to = "Part0", .trigger = "Reset"});
  // The order of `fills` counts: the first entry is segment 1.
  WidgetClips::ProgressBar(progressAnimator, fills);
  auto& levelProgress = progress.AddComponent<LevelProgressController>();
  levelProgress.initialLevelText = currentText.handle<Label>();
  levelProgress.nextLevelText = nextText.handle<Label>();
  game.gameUI->levelProgress = levelProgress.handle<LevelProgressController>();
}

/// Top right the coin counter, which also opens the shop; under the progress bar the goal box.
void GameScreenBuilder::BuildCounters(const UiKit& ui, SceneObject& root, GameScene& game) {
  // GiftPanelBuilder looks up "CoinCounter" and "CoinIcon" by name, so this must be built before
  // the gift panel and keep both names. Otherwise the panel gets no coins indicator and the flying
  // coins stay hidden for want of a target.
  SceneObject& coins = ui.Node("CoinCounter", root, {1.0f, 1.0f}, {-170.0f, -290.0f}, {280.0f, 96.0f});
  ui.AddImage(coins, "pill", UiKit::PANEL);
  SceneObject& coinIcon = ui.Node("CoinIcon", coins, {0.0f, 0.5f}, {48.0f, 0.0f}, {72.0f, 72.0f});
  ui.AddImage(coinIcon, "icon_coin", {1.0f, 0.84f, 0.2f, 1.0f}, false);
  Label& coinText = ui.AddLabel(ui.Node("CoinsText", coins, {0.5f, 0.5f}, {30.0f, 0.0f}, {190.0f, 90.0f}), "0", 50.0f);
  ui.AddButton(coins, Bind(game.gameLogic, &GameLogic::OnCoinButtonClick));
  // "Default" is a shown state, so the counter is left at full scale. "Hide" is in neither list
  // below and shrinks it away.
  auto& coinAnimator = ui.Animator(coins, {"Default", "Hide", "Increase"});
  coinAnimator.AddTransition({.from = "Increase", .to = "Default", .afterSeconds = 0.3f});
  WidgetClips::PopWithPulse(coinAnimator, coins, {"Default"}, {"Increase"}, 1.15f);
  coins.AddComponent<CoinsIndicator>().text = coinText.handle<Label>();
  game.gameUI->coinAnimator = coinAnimator.handle<AnimationController>();

  // The progress bar, at 0.7 scale, ends 192 units below the top and this box begins at 250, so
  // the two stay apart.
  SceneObject& goal = ui.Node("GoalBox", root, {0.5f, 1.0f}, {0.0f, -300.0f}, {260.0f, 100.0f});
  goal.localScale = glm::vec3(0.0f);
  ui.AddImage(goal, "pill", UiKit::PANEL, false);
  Label& goalText = ui.AddLabel(ui.Full("GoalText", goal), "0 / 0", 54.0f);
  auto& goalAnimator = ui.Animator(goal, {"Hidden", "Shown", "Bump"});
  // Here "Increase" is a trigger that leads to "Bump", while on the coin counter it is the name of
  // a state.
  goalAnimator.AddTrigger("Increase");
  UiKit::VisibilityFlag(goalAnimator, "Visible");
  // Starting from "Shown" alone keeps a hidden box from popping up when the count rises, and a
  // second trigger during a bump does not restart it through this transition.
  goalAnimator.AddTransition({.from = "Shown", .to = "Bump", .trigger = "Increase"});
  goalAnimator.AddTransition({.from = "Bump", .to = "Shown", .afterSeconds = 0.5f});
  // "Bump" has to be in the pulse list: left out, it would count as hidden and the box would
  // vanish at each increase.
  WidgetClips::PopWithPulse(goalAnimator, goal, {"Shown"}, {"Bump"}, 1.2f);
  auto& goalBox = goal.AddComponent<GoalBox>();
  goalBox.goalStatusText = goalText.handle<Label>();
  game.gameUI->goalBox = goalBox.handle<GoalBox>();
}

/// The next / open button, the game screen's main action.
void GameScreenBuilder::BuildNextButton(const UiKit& ui, SceneObject& root, GameScene& game) {
  SceneObject& nextButton = ui.Node("NextButton", root, {0.5f, 0.0f}, {0.0f, 380.0f}, {520.0f, 170.0f});
  nextButton.localScale = glm::vec3(0.0f);
  ui.AddImage(nextButton, "button", UiKit::ACCENT);
  Label& nextCaption = ui.AddLabel(ui.Full("NextText", nextButton), "NEXT", 72.0f);
  auto& nextAnimator = ui.Animator(nextButton, {"Hidden", "Shown"});
  // Two separate triggers drive this button, where restart and skip use one flag.
  UiKit::ShowTrigger(nextAnimator);
  UiKit::HideTrigger(nextAnimator);
  WidgetClips::PopInOut(nextAnimator, nextButton, {"Shown"});
  auto& nextController = nextButton.AddComponent<ButtonController>();
  nextController.textRegular = nextCaption.handle<Label>();
  Handle<ButtonController> nextHandle = nextController.handle<ButtonController>();
  // One press has two listeners: GameLogic acts on it, and the button's own controller hears of it
  // as well.
  ui.AddButton(nextButton, Bind(game.gameLogic, &GameLogic::OnNextButtonClick))
      .onClick.AddListener(Bind(nextHandle, &ButtonController::OnClick));
  // What is stored is the controller, not the animator as for restart and skip, so gameUI works
  // this button through ButtonController.
  game.gameUI->nextButton = nextHandle;
}

/// Bottom corners: restart and skip. Top left: back.
void GameScreenBuilder::BuildCornerButtons(const UiKit& ui, SceneObject& root, GameScene& game) {
  SceneObject& reset = ui.Node("ResetButton", root, {0.0f, 0.0f}, {130.0f, 150.0f}, {150.0f, 150.0f});
  reset.localScale = glm::vec3(0.0f);
  ui.AddImage(reset, "icon_restart", UiKit::BUTTON);
  ui.AddButton(reset, Bind(game.gameLogic, &GameLogic::ResetLevel));
  auto& resetAnimator = ui.Animator(reset, {"Hidden", "Shown", "Blink"});
  // The flag is called "Show" here but "Visible" on the skip button; code that sets it must use
  // the right name for each.
  UiKit::VisibilityFlag(resetAnimator, "Show");
  // The blink ends by itself after a second and leaves the button shown. Nothing added here leads
  // into "Blink".
  resetAnimator.AddTransition({.from = "Blink", .to = "Shown", .afterSeconds = 1.0f});
  WidgetClips::PopWithPulse(resetAnimator, reset, {"Shown"}, {"Blink"}, 1.25f);
  game.gameUI->resetButtonAnimator = resetAnimator.handle<AnimationController>();

  // Mirrors the restart button: the same size and height, with the x offset negated because it
  // hangs from the right edge.
  SceneObject& skip = ui.Node("SkipButton", root, {1.0f, 0.0f}, {-130.0f, 150.0f}, {150.0f, 150.0f});
  skip.localScale = glm::vec3(0.0f);
  ui.AddImage(skip, "icon_skip", UiKit::GREEN);
  ui.AddButton(skip, Bind(game.gameLogic, &GameLogic::OnSkipLevelButtonClick));
  auto& skipAnimator = ui.Animator(skip, {"Hidden", "Shown"});
  UiKit::VisibilityFlag(skipAnimator, "Visible");
  WidgetClips::PopInOut(skipAnimator, skip, {"Shown"});
  game.gameUI->skipLevelButtonAnimator = skipAnimator.handle<AnimationController>();

  // It has no animator, so the stored handle is to the object itself, and whatever shows the
  // button must raise its scale from 0.
  SceneObject& back = ui.Node("BackButton", root, {0.0f, 1.0f}, {110.0f, -290.0f}, {130.0f, 130.0f});
  back.localScale = glm::vec3(0.0f);
  ui.AddImage(back, "icon_back", UiKit::PANEL);
  // The argument is fixed at binding, so each press calls OnBackButtonClick(true).
  ui.AddButton(back, Bind(game.gameLogic, &GameLogic::OnBackButtonClick, true));
  game.gameUI->backButton = back.handle();
}

}  // namespace isle
