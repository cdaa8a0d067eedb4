/*
 * Builds the texts that pop up over play and hands their handles to game.gameUI, which must be set
 * beforehand because it is dereferenced throughout. A timed banner is a node at scale 0 with a
 * label and its shadow: entering "Show" lets WidgetClips::Banner pop it in and fade it out, and a
 * transition of the same length returns it to "Idle". Bonus texts work differently: one template
 * waits under an inactive parent, with a builder for making more. The paused sign has no animator
 * at all.
 */
#include "scene/ui/BannersBuilder.h"

#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "scene/Effects.h"
#include "scene/GameScene.h"
#include "scene/WidgetClips.h"
#include "scene/ui/UiKit.h"
#include "ui/BonusText.h"
#include "ui/CongratsText.h"
#include "ui/GameUI.h"

namespace isle {

namespace {
constexpr Color PERFECT_GOLD{1.0f, 0.84f, 0.22f, 1.0f};
}  // namespace

void BannersBuilder::Build(const UiKit& ui, SceneObject& root, GameScene& game) {
  Scene& scene = ui.scene();
  SceneObject& congrats = ui.Node("CongratsText", root, {0.5f, 0.5f}, {0.0f, 500.0f}, {1000.0f, 200.0f});
  congrats.localScale = glm::vec3(0.0f);
  auto [congratsMain, congratsShadow] =
      ui.TextPair("Congrats", congrats, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 200.0f}, "", 120.0f);
  congratsMain->color = UiKit::ACCENT;
  SceneObject& burst = scene.CreateObject("CongratsBurst", &congrats);
  burst.AddComponent<ParticleSystem>(Effects::GiftBurst(UiKit::ACCENT, 41));
  auto& congratsAnimator = ui.Animator(congrats, {"Idle", "Show", "Leave"});
  // The delay equals the 1.6 s given to Banner below, so the state ends as the fade does. Change
  // both together: a shorter delay would cut the fade off, a longer one would hold "Show" after
  // the text has gone.
  congratsAnimator.AddTransition({.from = "Show", .to = "Idle", .afterSeconds = 1.6f});
  // No transition added here leads into "Leave"; it has to be entered from outside.
  congratsAnimator.AddTransition({.from = "Leave", .to = "Idle", .afterSeconds = WidgetClips::LEAVE_SECONDS});
  WidgetClips::Banner(congratsAnimator, congrats, {congratsMain, congratsShadow}, "Show", 1.6f, 80.0f);
  game.gameUI->congratsText = congrats.AddComponent<CongratsText>().handle<CongratsText>();

  // What a lost object says: a miss that is forgiven, a fall that restarts the stage.
  auto feedbackLabel = [&](const char* name, const char* text, Color color) -> AnimationController& {
    // Both messages stand at the same spot, so they would overlap if shown together.
    SceneObject& o = ui.Node(name, root, {0.5f, 0.5f}, {0.0f, 330.0f}, {1000.0f, 180.0f});
    o.localScale = glm::vec3(0.0f);
    auto [main, shadow] =
        ui.TextPair(std::string(name) + "Label", o, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 180.0f}, text, 110.0f, true);
    main->color = color;
    auto& animator = ui.Animator(o, {"Idle", "Show"});
    // Again the state lasts as long as the clip. The clip's rise of 0 keeps these messages in
    // place.
    animator.AddTransition({.from = "Show", .to = "Idle", .afterSeconds = 1.2f});
    WidgetClips::Banner(animator, o, {main, shadow}, "Show", 1.2f, 0.0f);
    return animator;
  };
  game.gameUI->missTextAnimator = feedbackLabel("MissText", "MISS", Color::White()).handle<AnimationController>();
  game.gameUI->stackFellTextAnimator =
      feedbackLabel("StackFellText", "STACK FELL!", UiKit::DANGER).handle<AnimationController>();

  // A centred landing: short, above where MISS would say the opposite, the streak under it.
  constexpr float PERFECT_Y = 300.0f;
  SceneObject& perfect = ui.Node("PerfectText", root, {0.5f, 0.5f}, {0.0f, PERFECT_Y}, {1000.0f, 260.0f});
  perfect.localScale = glm::vec3(0.0f);
  auto [perfectMain, perfectShadow] =
      ui.TextPair("PerfectLabel", perfect, {0.5f, 0.5f}, {0.0f, 40.0f}, {1000.0f, 160.0f}, "PERFECT", 118.0f, true);
  perfectMain->color = PERFECT_GOLD;
  // The text starts empty and is filled in through the handles stored in perfectStreakLabels.
  auto [streakMain, streakShadow] =
      ui.TextPair("PerfectStreak", perfect, {0.5f, 0.5f}, {0.0f, -75.0f}, {600.0f, 110.0f}, "", 80.0f);
  streakMain->color = Color::White();
  auto& perfectAnimator = ui.Animator(perfect, {"Idle", "Show"});
  perfectAnimator.AddTransition({.from = "Show", .to = "Idle", .afterSeconds = 0.9f});
  // All four labels are passed, so the streak fades together with the word above it.
  WidgetClips::Banner(perfectAnimator, perfect, {perfectMain, perfectShadow, streakMain, streakShadow}, "Show", 0.9f,
                      60.0f);
  game.gameUI->perfectTextAnimator = perfectAnimator.handle<AnimationController>();
  // The same constant places the node, so the layout and gameUI cannot disagree about its height.
  game.gameUI->perfectTextY = PERFECT_Y;
  game.gameUI->perfectStreakLabels = {streakMain->handle<Label>(), streakShadow->handle<Label>()};

  // While the window is away the game stands still; this says so over the still picture.
  SceneObject& paused = ui.Full("PausedSign", root);
  paused.localScale = glm::vec3(0.0f);
  ui.AddImage(paused, "rounded", {0.0f, 0.0f, 0.0f, 0.45f}, false);
  auto [pausedMain, pausedShadow] =
      ui.TextPair("PausedLabel", paused, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 200.0f}, "PAUSED", 130.0f, true);
  pausedMain->color = Color::White();
  (void)pausedShadow;
  game.gameUI->pausedSign = paused.handle();

  SceneObject& bonusParent = ui.Node("BonusTexts", root, {0.5f, 0.5f}, {0.0f, 250.0f}, {1000.0f, 300.0f});
  game.gameUI->uiParent = bonusParent.handle();
  SceneObject& templates = scene.CreateObject("UiTemplates", &root);
  templates.SetActive(false);
  SceneObject& bonusTemplate = BuildBonusText(ui);
  // Parent first, activate second: under the inactive parent the template stays out of play even
  // with its own flag on, whereas activating it while it has no parent would bring it to life.
  bonusTemplate.SetParent(&templates, false);
  bonusTemplate.SetActive(true);
  // The lambda captures nothing and makes its own UiKit from the scene, so it can still run after
  // Build has returned and `ui` is gone.
  bonusTemplate.SetBuilder([](Scene& s) -> SceneObject& { return BuildBonusText(UiKit(s)); });
  game.gameUI->bonusTextTemplate = bonusTemplate.GetComponent<BonusText>()->handle<BonusText>();
}

SceneObject& BannersBuilder::BuildBonusText(const UiKit& ui) {
  SceneObject& text = ui.scene().CreateObject("BonusText");
  text.AddComponent<RectTransform>().sizeDelta = {900.0f, 220.0f};
  auto [main, shadow] = ui.TextPair("Bonus", text, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 220.0f}, "", 84.0f);
  // Text and shadow are separate labels, so the coin is added to both.
  UiKit::CoinAfter(*main);
  UiKit::CoinAfter(*shadow);
  main->color = {1.0f, 0.9f, 0.35f, 1.0f};
  auto& animator = ui.Animator(text, {"Idle", "Show", "Leave"});
  // No timed transition back to "Idle" is added here, unlike for the banners above, so the 3.5 s
  // belong to the clip alone.
  WidgetClips::Banner(animator, text, {main, shadow}, "Show", 3.5f, 160.0f);
  auto& bonus = text.AddComponent<BonusText>();
  bonus.text = main->handle<Label>();
  bonus.textShadow = shadow->handle<Label>();
  text.localScale = glm::vec3(0.0f);
  text.SetActive(false);
  return text;
}

}  // namespace isle
