#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class AreaCompleted;
class BonusText;
class ButtonController;
class CongratsText;
class GiftContent;
class GoalBox;
class Label;
class LevelProgressController;
class Menu;
class ParticleSystem;
class RateUsDialog;
class Shop;

/// The one way the game flow changes the screen: compositions that put several widgets into a known state
/// in a fixed order, and setters for single widgets. The only input it handles itself is the back key,
/// which closes the top-most thing on screen and only that: nothing while an ad shows (the ad owns the
/// screen), else the rating prompt, the settings fold-out, the colour picker, the shop, and only then the
/// game under them (back to the menu).
class GameUI : public TimedBehaviour {
 public:
  // Set in the scene.
  Handle<LevelProgressController> levelProgress;
  Handle<Label> tutorialText;
  Handle<ButtonController> nextButton;
  Handle<AnimationController> overlayAnimator;  ///< states "Show", "Hidden"
  Handle<GiftContent> giftContent;
  Handle<SceneObject> uiParent;  ///< bonus texts are placed under it
  Handle<CongratsText> congratsText;
  std::vector<Handle<ParticleSystem>> giftOpenPS;   ///< bursts when a gift is opened
  Handle<AnimationController> resetButtonAnimator;  ///< flag "Show", state "Blink"
  Handle<SceneObject> backButton;                   ///< shown by scale
  Handle<GoalBox> goalBox;
  Handle<AnimationController> skipLevelButtonAnimator;  ///< flag "Visible"
  Handle<AnimationController> coinAnimator;             ///< states "Default", "Hide"
  Handle<Menu> menu;
  Handle<Shop> shop;
  Handle<AnimationController> areaCompleteLabelAnimator;  ///< states "Show", "Hide"
  Handle<RateUsDialog> rateUsDialog;
  Handle<AreaCompleted> areaCompleted;
  Handle<BonusText> bonusTextTemplate;           ///< copied for every floating bonus text
  del onBack;                                    ///< what the back key does once no dialog or panel is left to close
  std::function<bool()> isInMenu;                ///< the game flow is at the menu (the shop then closes back to it)
  std::function<bool()> isAdShowing;             ///< an ad owns the screen; the back key then does nothing
  Handle<AnimationController> missTextAnimator;  ///< the label of a forgiven miss; state "Show"
  Handle<AnimationController> stackFellTextAnimator;  ///< the label of a failed attempt; state "Show"
  Handle<AnimationController> perfectTextAnimator;    ///< "PERFECT" over a centred landing; state "Show"
  std::vector<Handle<Label>> perfectStreakLabels;     ///< the streak under it, text and shadow
  float perfectTextY = 0.0f;                          ///< where the banner starts each time (canvas units)
  Handle<SceneObject> pausedSign;                     ///< "PAUSED" over a dimmed screen

  // Screen compositions.
  void ShowGame();
  void ShowFocusedGameUI();
  void ShowMenu();
  void ShowShop();
  /// The overlay, the "AREA COMPLETE" label and the area-completed panel. The shipped game flow does not
  /// call it: an area ends through the gift panel.
  void ShowAreaComplete();
  void ShowGiftReward(std::int32_t reward, bool canMultiply);
  void HideGiftReward();
  /// The gift panel is paying out a collect press (from the press until the panel is shown again).
  bool IsGiftBeingCollected() const;
  /// `callback` runs once the dialog closes, after the overlay is hidden; never before.
  void ShowRateUsDialog(del callback);
  /// A floating text with its own copy and timeline: shown 0.1 s after the call, removed 4 s after it.
  /// Texts on screen together stand one under the other.
  void ShowBonusText(const std::string& description, std::int32_t money);
  void ShowCongratsText();
  /// The stage's celebration texts and bonuses hurry off the screen: the gift rises into their place.
  void ClearCelebrations();
  /// The short label that says the dropped object was lost and will be offered again.
  void ShowMissText();
  /// The window has gone away (unfocused, hidden) and the game stands still, or it is back.
  void SetPausedSignVisible(bool value);
  /// "PERFECT" for a centred landing, with "x{streak}" under it from the second in a row on; a new one
  /// starts the banner afresh.
  void ShowPerfect(std::int32_t streak);
  /// The short label that says the stack fell and the stage starts again.
  void ShowStackFellText();
  void SetProgress(std::int32_t area, std::int32_t stage, bool transition);

  // Single widgets.
  void SetNextButtonVisible(bool value);
  void SetNextButtonText(const std::string& value);
  void SetResetButtonVisible(bool value);
  void BlinkResetButton();
  void SetSkipLevelButtonVisible(bool value);
  void SetGoalVisible(bool value);
  void SetGoalStatus(std::int32_t current, std::int32_t goal);
  void SetBackButtonVisible(bool value);
  void SetTutorialText(const std::string& value);
  /// Shows or hides the play hint without changing it (ShowGame shows it again).
  void SetTutorialVisible(bool value);
  void SetOverlayVisible(bool value);
  void SetCoinsVisible(bool value);
  void SetAreaCompleteLabelVisible(bool value);

  /// The device's back key, read each frame.
  void OnBackKey();

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  struct ShownBonus {
    Handle<SceneObject> text;
    int slot;
  };
  std::vector<ShownBonus> _bonusTexts;  ///< the copies still alive, with the place each stands in
};

}  // namespace isle
