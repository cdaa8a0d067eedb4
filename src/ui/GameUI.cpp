/*
 * Switches the interface between game, menu, shop and gift, and passes smaller requests on to the
 * panels and animators that carry them out. Each Show method sets the visibility of the parts it
 * cares about and leaves the others as they were, so the result can depend on the screen before.
 * Bonus texts are the one thing it creates itself: it records each copy with its slot until the
 * copy is gone and the list is next pruned or cleared. The back key is read every frame and goes
 * to the topmost open layer.
 */
#include "ui/GameUI.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/foundation/Saturating.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "ui/AreaCompleted.h"
#include "ui/BonusText.h"
#include "ui/ButtonController.h"
#include "ui/CongratsText.h"
#include "ui/GiftContent.h"
#include "ui/GoalBox.h"
#include "ui/LevelProgressController.h"
#include "ui/Menu.h"
#include "ui/RateUsDialog.h"
#include "ui/SettingsButton.h"
#include "ui/Shop.h"

namespace isle {

// The next button starts hidden and waits for a SetNextButtonVisible call.
void GameUI::OnStart() { SetNextButtonVisible(false); }

void GameUI::OnUpdate() {
  if (runtime().input().backPressed()) OnBackKey();
}

// One press is answered by one layer, tried from the top: ad, rating dialog, open settings, shop,
// and last the game's own onBack. Every case returns, so a press that closes one layer does not
// reach the next.
void GameUI::OnBackKey() {
  // While an ad shows, it owns the screen: nothing underneath may close or act.
  if (isAdShowing && isAdShowing()) return;
  // A dialog on its way out (or just gone) still owns the key: pressed to close it, it must not act on
  // the screen under it.
  if (RateUsDialog* dialog = rateUsDialog.Get();
      dialog != nullptr && !dialog->isOpen() && runtime().Shared<UiSystem>().JustLeft(dialog->sceneObject())) {
    return;
  }
  if (RateUsDialog* dialog = rateUsDialog.Get(); dialog != nullptr && dialog->isOpen()) {
    dialog->Close();
    return;
  }
  // Looked up under the menu at each press. Being open is not enough: the button must also be
  // shown, or settings left open on a hidden menu would swallow the key.
  SettingsButton* settings = menu ? menu->sceneObject().GetComponentInChildren<SettingsButton>() : nullptr;
  if (settings != nullptr && settings->open && RectTransform::IsShown(settings->sceneObject())) {
    settings->OnClick();
    return;
  }
  // The shop closes in steps: the first press only puts away an open colour picker. The next
  // returns to the menu when the player came from there, because ShowShop hid it; otherwise hiding
  // the shop is enough.
  if (Shop* panel = shop.Get(); panel != nullptr && RectTransform::IsShown(panel->sceneObject())) {
    if (panel->isColorPickerOpen()) {
      panel->HideColorPicker();
    } else if (isInMenu && isInMenu()) {
      ShowMenu();
    } else {
      panel->Hide();
    }
    return;
  }
  if (onBack) onBack();
}

void GameUI::ShowGame() {
  tutorialText->SetEnabled(true);
  SetOverlayVisible(false);
  SetBackButtonVisible(true);
  SetGoalVisible(true);
  SetCoinsVisible(true);
  levelProgress->SetVisible(true);
  shop->Hide();
  menu->Hide();
  areaCompleteLabelAnimator->PlayState("Hide");
  SetAreaCompleteLabelVisible(false);
  areaCompleted->Hide();
}

// Clears the tutorial's words but leaves its label enabled, so a later SetTutorialText shows
// without another call.
void GameUI::ShowFocusedGameUI() {
  SetResetButtonVisible(true);
  SetTutorialText("");
}

void GameUI::ShowMenu() {
  tutorialText->SetEnabled(false);
  SetNextButtonVisible(false);
  SetGoalVisible(false);
  SetSkipLevelButtonVisible(false);
  SetResetButtonVisible(false);
  // This turns the back button on, so the call below that hides it has to come later.
  HideGiftReward();
  // The prompt belongs to the stage just left; its action (moving on) must not run behind the menu.
  if (RateUsDialog* dialog = rateUsDialog.Get()) dialog->Dismiss();
  // So do its celebrations: nothing of a stage stays over the menu.
  if (CongratsText* banner = congratsText.Get()) banner->Hide();
  // Some handles may already be empty, because a text removed by its own timer stays listed until
  // the next pruning.
  for (const ShownBonus& bonus : _bonusTexts) {
    if (SceneObject* text = bonus.text.Get()) scene().Destroy(*text);
  }
  _bonusTexts.clear();
  SetBackButtonVisible(false);
  levelProgress->SetVisible(true);
  // The stored index counts from 0 and the display from 1, so area 0 is shown as 1.
  levelProgress->SetInitialLevel(Saturating::Next(Singleton::Require<GameStorage>().currentAreaIndex()));
  shop->Hide();
  menu->Show();
  SetOverlayVisible(true);
  SetAreaCompleteLabelVisible(false);
  areaCompleted->Hide();
}

void GameUI::ShowShop() {
  menu->Hide();
  shop->Show();
  levelProgress->SetVisible(false);
  SetBackButtonVisible(true);
  SetOverlayVisible(false);
  areaCompleted->Hide();
}

void GameUI::ShowAreaComplete() {
  SetOverlayVisible(true);
  SetAreaCompleteLabelVisible(true);
  areaCompleted->Show();
}

void GameUI::ShowGiftReward(std::int32_t reward, bool canMultiply) {
  // Runs first, so that no banner or bonus text lies over the gift panel.
  ClearCelebrations();
  SetBackButtonVisible(false);
  SetOverlayVisible(true);
  giftContent->Show(reward, canMultiply);
  for (const auto& effect : giftOpenPS) {
    if (ParticleSystem* burst = effect.Get()) burst->Play();
  }
}

bool GameUI::IsGiftBeingCollected() const {
  const GiftContent* gift = giftContent.Get();
  return gift != nullptr && gift->collecting();
}

// The overlay is not touched here; a caller that wants it changed does so itself, as ShowMenu
// does.
void GameUI::HideGiftReward() {
  SetBackButtonVisible(true);
  SetAreaCompleteLabelVisible(false);
  giftContent->Hide();
}

void GameUI::ShowRateUsDialog(del callback) {
  SetOverlayVisible(true);
  // The overlay goes before the callback runs, so a screen opened by the callback can turn it on
  // again and keep it.
  rateUsDialog->Show([this, callback = std::move(callback)] {
    SetOverlayVisible(false);
    if (callback) callback();
  });
}

void GameUI::ShowBonusText(const std::string& description, std::int32_t money) {
  SceneObject& templateObject = bonusTextTemplate->sceneObject();
  SceneObject& copy = scene().Instantiate(templateObject, templateObject.position(), templateObject.rotation());
  copy.SetParent(uiParent.Get(), true);
  // The lowest place no live text stands in: a text the height of two lines, plus its random lift.
  constexpr float BONUS_SPACING = 350.0f;
  // Removed texts are dropped first, which frees their slots for the search below.
  std::erase_if(_bonusTexts, [](const ShownBonus& b) { return !b.text || b.text->isDestroying(); });
  // With slots 0 and 2 taken the search stops at 1, which places the new text 350 units down. It
  // ends at the latest one past the number of live texts.
  int slot = 0;
  while (std::any_of(_bonusTexts.begin(), _bonusTexts.end(), [slot](const ShownBonus& b) { return b.slot == slot; })) {
    ++slot;
  }
  _bonusTexts.push_back({copy.handle(), slot});
  // Has to be set before BonusText::Show runs, since that is where the offset enters the position.
  if (auto* bonus = copy.GetComponent<BonusText>()) bonus->stackOffset = BONUS_SPACING * static_cast<float>(slot);
  // The timers hold a handle, not a pointer, because ShowMenu or ClearCelebrations may destroy the
  // copy before they fire.
  Handle<SceneObject> text = copy.handle();
  SetTimeout(
      [text, description, money] {
        if (SceneObject* o = text.Get()) {
          if (auto* bonus = o->GetComponent<BonusText>()) bonus->Show(description, money);
        }
      },
      0.1f);
  // Counted from the request, so the text has about 3.9 seconds after its show begins.
  SetTimeout(
      [this, text] {
        if (SceneObject* o = text.Get()) scene().Destroy(*o);
      },
      4.0f);
}

void GameUI::ShowCongratsText() { congratsText->Show(); }

void GameUI::ClearCelebrations() {
  if (CongratsText* banner = congratsText.Get()) banner->Leave();
  // The list itself is left alone: leaving texts still occupy their slots, and the 4 second timer
  // removes them.
  for (const ShownBonus& bonus : _bonusTexts) {
    SceneObject* text = bonus.text.Get();
    if (text == nullptr || text->isDestroying()) continue;
    // A text whose show is still to come (0.1 s after it was asked for) would pop up over the gift.
    if (auto* b = text->GetComponent<BonusText>(); b != nullptr && b->animator->currentState() == "Show") {
      b->Leave();
    } else {
      scene().Destroy(*text);
    }
  }
}

void GameUI::ShowMissText() {
  if (AnimationController* a = missTextAnimator.Get()) a->PlayState("Show");
}

void GameUI::SetPausedSignVisible(bool value) {
  if (SceneObject* sign = pausedSign.Get()) sign->localScale = glm::vec3(value ? 1.0f : 0.0f);
}

void GameUI::ShowPerfect(std::int32_t streak) {
  // A single perfect landing shows no count; a streak of 3 shows "x3". The empty string also wipes
  // the count of an earlier streak.
  const std::string count = streak >= 2 ? fmt::format("x{}", streak) : std::string();
  for (const Handle<Label>& handle : perfectStreakLabels) {
    if (Label* label = handle.Get()) label->text = count;
  }
  if (AnimationController* a = perfectTextAnimator.Get()) {
    // From its own place each time, not from wherever the last one had risen to.
    if (auto* rect = a->GetComponent<RectTransform>()) rect->anchoredPosition.y = perfectTextY;
    // Passing through "Idle" makes "Show" a fresh entry even when the previous message is still on
    // screen.
    a->PlayState("Idle");
    a->PlayState("Show");
  }
}

void GameUI::ShowStackFellText() {
  // One message at a time: a miss that turned into a failure says only the failure.
  if (AnimationController* a = missTextAnimator.Get()) a->PlayState("Idle");
  if (AnimationController* a = stackFellTextAnimator.Get()) a->PlayState("Show");
}

void GameUI::SetProgress(std::int32_t area, std::int32_t stage, bool transition) {
  // The area is turned into its 1-based number, while the stage is passed on as it is.
  levelProgress->SetInitialLevel(Saturating::Next(area));
  if (transition) {
    levelProgress->TransitionProgress(stage);
  } else {
    levelProgress->SetProgress(stage);
  }
  Log(fmt::format("Setting progress to {} / {}", area, stage));
}

void GameUI::SetNextButtonVisible(bool value) { nextButton->SetVisible(value); }

void GameUI::SetNextButtonText(const std::string& value) { nextButton->SetText(value); }

void GameUI::SetResetButtonVisible(bool value) { resetButtonAnimator->SetBool("Show", value); }

void GameUI::BlinkResetButton() {
  // Blinking is for a button already shown; on a hidden one the state would play over its hiding.
  if (resetButtonAnimator->GetBool("Show")) resetButtonAnimator->PlayState("Blink");
}

void GameUI::SetSkipLevelButtonVisible(bool value) { skipLevelButtonAnimator->SetBool("Visible", value); }

void GameUI::SetGoalVisible(bool value) { goalBox->SetVisible(value); }

void GameUI::SetGoalStatus(std::int32_t current, std::int32_t goal) { goalBox->SetProgress(current, goal); }

void GameUI::SetBackButtonVisible(bool value) {
  // The button's full size is 0.8, not 1; hiding it by scale keeps the object active.
  if (SceneObject* button = backButton.Get()) button->localScale = glm::vec3(1.0f) * (value ? 0.8f : 0.0f);
}

void GameUI::SetTutorialText(const std::string& value) { tutorialText->text = value; }
void GameUI::SetTutorialVisible(bool value) { tutorialText->SetEnabled(value); }

// State names differ between animators: the overlay hides with "Hidden", the coins and the area
// label with "Hide".
void GameUI::SetOverlayVisible(bool value) { overlayAnimator->PlayState(value ? "Show" : "Hidden"); }

void GameUI::SetCoinsVisible(bool value) { coinAnimator->PlayState(value ? "Default" : "Hide"); }

void GameUI::SetAreaCompleteLabelVisible(bool value) { areaCompleteLabelAnimator->PlayState(value ? "Show" : "Hide"); }

}  // namespace isle
