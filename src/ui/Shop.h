#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/foundation/Color.h"
#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class BaseController;
class Button;
class ButtonController;
class Label;
class Slider;

/// The shop panel: island upgrades one at a time at rising prices, and a colour for the island base picked
/// on a hue slider that previews it live on the base. Every purchase takes its coins from storage at once
/// and is reported to analytics. Shown and hidden by scale; the picker is the panel's "ColorPickerVisible"
/// flag. The panel's buttons and slider are wired to the operations below in the scene.
class Shop : public TimedBehaviour {
 public:
  /// What the price label reads once every upgrade is owned.
  static constexpr const char* SOLD_OUT_TEXT = "MAX";

  // Set in the scene.
  Handle<BaseController> baseController;    ///< the base whose colour is previewed and set
  Handle<Button> buyColorButton;            ///< the picker's buy button; only its interactable state is used
  del onUpgradeBought;                      ///< shows the bought upgrades on the island, the newest popping in
  std::function<void(bool)> onPreviewNext;  ///< shows (true) or takes away (false) the next upgrade's ghost
  Handle<Slider> colorSlider;               ///< the picker's slider, put where the island's colour is on opening
  Handle<ButtonController> upgradeButton;
  Handle<Label> nUpgradesText;    ///< "Upgrades: owned / on offer"
  Handle<Label> upgradeCostText;  ///< price of the next upgrade

  AnimationController* animator = nullptr;  ///< on the same object, found at creation
  /// The picker's candidate colour, previewed until bought; kept while the game runs.
  Color baseColor{1.0f, 0.0f, 0.0f, 1.0f};

  /// Scale 1 and a fresh upgrade line.
  void Show();
  /// Closes the picker and hides the panel; the base keeps whatever colour it shows.
  void Hide();
  /// The colour picker is open (or opening).
  bool isColorPickerOpen() const;
  /// The upgrade button: buys the next upgrade when the coins suffice, otherwise nothing.
  void OnUpgradeButtonClick();
  /// Opens the picker and previews its current colour on the base.
  void ShowColorPicker();
  /// The slider, 0 to 1: the candidate becomes ColorAt(value).
  void OnColorSliderValueChanged(float value);
  /// The slider's colours: two rounds of the hues, light ones (saturation 0.4, full brightness) over the
  /// left half and deep ones (0.85, 0.75) over the right, so that pale and dark islands can both be had.
  static Color ColorAt(float value);
  /// Where on the slider a colour is, or the nearest colour to it: its hue in the light round for pale
  /// colours, in the deep round otherwise.
  static float ValueOf(const Color& color);
  /// The picker's buy button: with the picker open and the coins for it, stores and pays for the
  /// candidate, then closes the picker; otherwise nothing.
  void OnBuyColorButtonClicked();
  /// Closes the picker and puts the stored colour back on the base.
  void HideColorPicker();
  /// Refreshes the upgrade count, the price and the upgrade button from storage.
  void UpdateUpgradesText();

  /// Upgrades owned as the shop counts them: the stored count brought into 0..14, so a damaged store can
  /// neither index past the price table nor sell more than there is.
  std::int32_t nUpgradesOwned() const;
  /// Price of the next upgrade; empty once all are owned.
  std::optional<std::int32_t> costOfUpgrade() const;

 protected:
  void OnCreate() override;
};

}  // namespace isle
