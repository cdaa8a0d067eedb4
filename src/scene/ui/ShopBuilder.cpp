#include "scene/ui/ShopBuilder.h"

#include <cmath>
#include <string>

#include "content/Constants.h"
#include "core/GameRenderer.h"
#include "platform/foundation/Bind.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Tweener.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "scene/GameScene.h"
#include "scene/WidgetClips.h"
#include "scene/ui/UiKit.h"
#include "ui/ButtonController.h"
#include "ui/GameUI.h"
#include "ui/Shop.h"

namespace isle {

namespace {

constexpr Color SHORT_OF_COINS_PLATE{0.13f, 0.16f, 0.28f, 0.92f};
constexpr Color SHORT_OF_COINS_TEXT{1.0f, 0.62f, 0.45f, 1.0f};

/// A press on something that cannot be had yet: the control shakes its head, the coin counter (what is
/// short) pulses, and a short line says why.
std::function<void()> Refusal(Handle<SceneObject> control, Handle<AnimationController> message,
                              Handle<GameUI> screens) {
  // Captures handles by value and resolves them at the time of the press, so a target that is gone
  // by then is skipped and the other effects still run.
  return [control, message, screens] {
    if (SceneObject* o = control.Get()) {
      o->scene().runtime().tweener().Animate(
          *o, 0.0f, 1.0f, 0.35f, Ease::LINEAR,
          [control](float t) {
            // Three full swings that die out: at t = 0.25 the sine is -1 and the offset is -22 *
            // 0.75 = -16.5. The value is written, not added, so the control must rest at
            // localPosition.x = 0. Controls made by UiKit::Node can, since their place is set
            // through anchoredPosition.
            if (SceneObject* c = control.Get())
              c->localPosition.x = 22.0f * std::sin(t * 6.0f * 3.14159265f) * (1.0f - t);
          },
          [control] {
            // Puts the control back at exact rest, whatever offset the last step wrote.
            if (SceneObject* c = control.Get()) c->localPosition.x = 0.0f;
          },
          "Refused");
    }
    if (AnimationController* m = message.Get()) {
      m->PlayState("Idle");  // from the start again, also when the line still shows
      m->PlayState("Show");
    }
    // The coin animator is looked up at the press, so GameUI need not have it yet when the shop is
    // built.
    if (GameUI* ui = screens.Get()) {
      if (AnimationController* coins = ui->coinAnimator.Get()) coins->PlayState("Increase");
    }
  };
}

/// The card: the upgrade count, the upgrade button with its price, and the button that opens the picker.
struct UpgradeCard {
  // These are plain pointers into the scene that own nothing. Build uses them while wiring and
  // stores handles in whatever outlives it.
  Label* nUpgradesText;
  SceneObject* upgrade;
  Label* costText;
  ButtonController* upgradeController;
  SceneObject* colorButton;
};

// Makes the widgets without click listeners, since those need the Shop component that Build adds
// later.
UpgradeCard BuildUpgradeCard(const UiKit& ui, SceneObject& shopPanel) {
  SceneObject& shopCard = ui.Node("ShopCard", shopPanel, {0.5f, 0.0f}, {0.0f, 420.0f}, {900.0f, 520.0f});
  ui.AddImage(shopCard, "rounded", UiKit::PANEL, false);
  ui.AddLabel(ui.Node("ShopTitle", shopCard, {0.5f, 1.0f}, {0.0f, -60.0f}, {800.0f, 90.0f}), "SHOP", 70.0f,
              Color::White(), true);
  // Left empty here, as is the price below; Shop is given handles to both labels.
  Label& nUpgradesText =
      ui.AddLabel(ui.Node("UpgradesText", shopCard, {0.5f, 1.0f}, {0.0f, -150.0f}, {800.0f, 70.0f}), "", 50.0f);
  SceneObject& upgrade = ui.Node("UpgradeButton", shopCard, {0.5f, 0.5f}, {-190.0f, -60.0f}, {380.0f, 150.0f});
  ui.AddImage(upgrade, "button", UiKit::ACCENT);
  ui.AddLabel(ui.Node("UpgradeLabel", upgrade, {0.5f, 1.0f}, {0.0f, -45.0f}, {360.0f, 60.0f}), "UPGRADE", 44.0f,
              Color::White(), true);
  Label& costText =
      ui.AddLabel(ui.Node("UpgradeCostText", upgrade, {0.5f, 0.0f}, {0.0f, 45.0f}, {360.0f, 60.0f}), "", 48.0f);
  UiKit::CoinAfter(costText);
  // Begins in "Shown"; the two triggers below can then switch it from whichever state it is in.
  auto& upgradeAnimator = ui.Animator(upgrade, {"Shown", "Hidden"});
  UiKit::ShowTrigger(upgradeAnimator);
  UiKit::HideTrigger(upgradeAnimator);
  WidgetClips::PopInOut(upgradeAnimator, upgrade, {"Shown"});
  auto& upgradeController = upgrade.AddComponent<ButtonController>();
  SceneObject& colorButton = ui.Node("ColorButton", shopCard, {0.5f, 0.5f}, {220.0f, -60.0f}, {300.0f, 150.0f});
  ui.AddImage(colorButton, "button", UiKit::BUTTON);
  ui.AddLabel(ui.Full("ColorLabel", colorButton), "COLOR", 48.0f, Color::White(), true);
  // The order must follow the fields of UpgradeCard: the two labels share a type, as do the two
  // objects, so a swap would still compile.
  return {&nUpgradesText, &upgrade, &costText, &upgradeController, &colorButton};
}

/// The colour picker: the hue slider, buy and close, opened by the panel's "ColorPickerVisible" flag.
struct ColorPicker {
  Slider* slider;
  SceneObject* buy;
  // Kept beside `buy` because the listeners go on the Button, while the refusal effect shakes the
  // object.
  Button* buyButton;
  SceneObject* closePicker;
};

ColorPicker BuildColorPicker(const UiKit& ui, SceneObject& shopPanel) {
  // The picker opens over the shop's card, low on the screen, so the island it colours stays in sight.
  SceneObject& picker = ui.Node("ColorPicker", shopPanel, {0.5f, 0.0f}, {0.0f, 420.0f}, {900.0f, 520.0f});
  picker.localScale = glm::vec3(0.0f);
  // It hides the card, and takes the taps on it too: nothing of the card is live under the open picker.
  ui.AddImage(picker, "rounded", {UiKit::PANEL.r, UiKit::PANEL.g, UiKit::PANEL.b, 1.0f});
  SceneObject& hue = ui.Node("HueSlider", picker, {0.5f, 1.0f}, {0.0f, -110.0f}, {760.0f, 90.0f});
  ui.AddImage(hue, "hue_strip", Color::White());
  auto& slider = hue.AddComponent<Slider>();
  SceneObject& buy = ui.Node("BuyColorButton", picker, {0.5f, 0.0f}, {-170.0f, 110.0f}, {300.0f, 130.0f});
  ui.AddImage(buy, "button", UiKit::ACCENT);
  ui.AddLabel(ui.Node("BuyColorLabel", buy, {0.5f, 1.0f}, {0.0f, -40.0f}, {280.0f, 56.0f}), "BUY", 46.0f,
              Color::White(), true);
  UiKit::CoinAfter(ui.AddLabel(ui.Node("BuyColorCost", buy, {0.5f, 0.0f}, {0.0f, 38.0f}, {280.0f, 50.0f}),
                               std::to_string(Constants::CHANGE_COLOR_COST), 40.0f));
  auto& buyButton = buy.AddComponent<Button>();
  SceneObject& closePicker = ui.Node("CloseColorPicker", picker, {0.5f, 0.0f}, {190.0f, 110.0f}, {260.0f, 130.0f});
  ui.AddImage(closePicker, "button", UiKit::DANGER);
  ui.AddLabel(ui.Full("CloseColorLabel", closePicker), "CLOSE", 46.0f, Color::White(), true);
  auto& shopAnimator = ui.Animator(shopPanel, {"PickerClosed", "PickerOpen"});
  UiKit::VisibilityFlag(shopAnimator, "ColorPickerVisible", "PickerClosed", "PickerOpen");
  WidgetClips::PopInOut(shopAnimator, picker, {"PickerOpen"});
  return {&slider, &buy, &buyButton, &closePicker};
}

/// What an unaffordable press says, above the card: a banner that rises and fades.
Handle<AnimationController> BuildShortOfCoins(const UiKit& ui, SceneObject& shopPanel) {
  SceneObject& shortOfCoins = ui.Node("NotEnoughCoins", shopPanel, {0.5f, 0.0f}, {0.0f, 780.0f}, {1000.0f, 120.0f});
  shortOfCoins.localScale = glm::vec3(0.0f);
  // On a dark plate of its own and in full for a second: over the island's brown base a pale line that
  // faded at once was hard to read before it went.
  SceneObject& plate = ui.Node("NotEnoughCoinsPlate", shortOfCoins, {0.5f, 0.5f}, {0.0f, 0.0f}, {760.0f, 118.0f});
  ui.AddImage(plate, "rounded", SHORT_OF_COINS_PLATE, false);
  auto [shortMain, shortShadow] = ui.TextPair("NotEnoughCoinsLabel", shortOfCoins, {0.5f, 0.5f}, {0.0f, 0.0f},
                                              {1000.0f, 120.0f}, "NOT ENOUGH COINS", 66.0f, true);
  shortMain->color = SHORT_OF_COINS_TEXT;
  constexpr float SHOWN_SECONDS = 1.5f;  // full for the first two thirds, then fading
  auto& shortAnimator = ui.Animator(shortOfCoins, {"Idle", "Show"});
  shortAnimator.AddTransition({.from = "Show", .to = "Idle", .afterSeconds = SHOWN_SECONDS});
  WidgetClips::Banner(shortAnimator, shortOfCoins, {shortMain, shortShadow}, "Show", SHOWN_SECONDS, 0.0f);
  return shortAnimator.handle<AnimationController>();
}

}  // namespace

void ShopBuilder::Build(const UiKit& ui, SceneObject& root, GameScene& game) {
  SceneObject& shopPanel = ui.Full("Shop", root);
  shopPanel.localScale = glm::vec3(0.0f);
  const UpgradeCard card = BuildUpgradeCard(ui, shopPanel);
  const ColorPicker picker = BuildColorPicker(ui, shopPanel);
  const Handle<AnimationController> shortOfCoins = BuildShortOfCoins(ui, shopPanel);

  card.upgradeController->textRegular = card.costText->handle<Label>();
  auto& shop = shopPanel.AddComponent<Shop>();
  shop.baseController = game.base;
  shop.buyColorButton = picker.buyButton->handle<Button>();
  shop.onUpgradeBought = Bind(game.gameRenderer, &GameRenderer::OnUpgradeBought);
  shop.onPreviewNext = [renderer = game.gameRenderer](bool shown) {
    if (GameRenderer* r = renderer.Get()) r->SetNextUpgradePreviewed(shown);
  };
  shop.colorSlider = picker.slider->handle<Slider>();
  shop.upgradeButton = card.upgradeController->handle<ButtonController>();
  shop.nUpgradesText = card.nUpgradesText->handle<Label>();
  shop.upgradeCostText = card.costText->handle<Label>();
  Handle<Shop> shopHandle = shop.handle<Shop>();
  // The button's own press look first, then the purchase.
  ui.AddButton(*card.upgrade, Bind(card.upgradeController->handle<ButtonController>(), &ButtonController::OnClick))
      .onClick.AddListener(Bind(shopHandle, &Shop::OnUpgradeButtonClick));
  ui.AddButton(*card.colorButton, Bind(shopHandle, &Shop::ShowColorPicker));
  const Handle<GameUI> screens = game.gameUI->handle<GameUI>();
  card.upgrade->GetComponent<Button>()->onRefused.AddListener(Refusal(card.upgrade->handle(), shortOfCoins, screens));
  picker.buyButton->onRefused.AddListener(Refusal(picker.buy->handle(), shortOfCoins, screens));
  picker.buyButton->onClick.AddListener(Bind(shopHandle, &Shop::OnBuyColorButtonClicked));
  ui.AddButton(*picker.closePicker, Bind(shopHandle, &Shop::HideColorPicker));
  picker.slider->onValueChanged.AddListener(Bind(shopHandle, &Shop::OnColorSliderValueChanged));
  game.gameUI->shop = shopHandle;
}

}  // namespace isle
