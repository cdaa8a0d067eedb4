#include "scene/ui/ShopBuilder.h"

#include <string>

#include "content/Constants.h"
#include "core/GameRenderer.h"
#include "platform/Bind.h"
#include "platform/SceneObject.h"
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

void ShopBuilder::Build(const UiKit& ui, SceneObject& root, GameScene& game) {
  SceneObject& shopPanel = ui.Full("Shop", root);
  shopPanel.localScale = glm::vec3(0.0f);
  SceneObject& shopCard = ui.Node("ShopCard", shopPanel, {0.5f, 0.0f}, {0.0f, 420.0f}, {900.0f, 520.0f});
  ui.AddImage(shopCard, "rounded", UiKit::PANEL, false);
  ui.AddLabel(ui.Node("ShopTitle", shopCard, {0.5f, 1.0f}, {0.0f, -60.0f}, {800.0f, 90.0f}), "SHOP", 70.0f,
              Color::White(), true);
  Label& nUpgradesText =
      ui.AddLabel(ui.Node("UpgradesText", shopCard, {0.5f, 1.0f}, {0.0f, -150.0f}, {800.0f, 70.0f}), "", 50.0f);
  SceneObject& upgrade = ui.Node("UpgradeButton", shopCard, {0.5f, 0.5f}, {-190.0f, -60.0f}, {380.0f, 150.0f});
  ui.AddImage(upgrade, "button", UiKit::ACCENT);
  ui.AddLabel(ui.Node("UpgradeLabel", upgrade, {0.5f, 1.0f}, {0.0f, -45.0f}, {360.0f, 60.0f}), "UPGRADE", 44.0f,
              Color::White(), true);
  Label& costText =
      ui.AddLabel(ui.Node("UpgradeCostText", upgrade, {0.5f, 0.0f}, {0.0f, 45.0f}, {360.0f, 60.0f}), "", 48.0f);
  auto& upgradeAnimator = ui.Animator(upgrade, {"Shown", "Hidden"});
  UiKit::ShowTrigger(upgradeAnimator);
  UiKit::HideTrigger(upgradeAnimator);
  WidgetClips::PopInOut(upgradeAnimator, upgrade, {"Shown"});
  auto& upgradeController = upgrade.AddComponent<ButtonController>();
  SceneObject& colorButton = ui.Node("ColorButton", shopCard, {0.5f, 0.5f}, {220.0f, -60.0f}, {300.0f, 150.0f});
  ui.AddImage(colorButton, "button", UiKit::BUTTON);
  ui.AddLabel(ui.Full("ColorLabel", colorButton), "COLOR", 48.0f, Color::White(), true);

  SceneObject& picker = ui.Node("ColorPicker", shopPanel, {0.5f, 0.0f}, {0.0f, 1100.0f}, {900.0f, 420.0f});
  picker.localScale = glm::vec3(0.0f);
  ui.AddImage(picker, "rounded", UiKit::PANEL, false);
  SceneObject& hue = ui.Node("HueSlider", picker, {0.5f, 1.0f}, {0.0f, -110.0f}, {760.0f, 90.0f});
  ui.AddImage(hue, "hue_strip", Color::White());
  auto& slider = hue.AddComponent<Slider>();
  SceneObject& buy = ui.Node("BuyColorButton", picker, {0.5f, 0.0f}, {-170.0f, 110.0f}, {300.0f, 130.0f});
  ui.AddImage(buy, "button", UiKit::ACCENT);
  ui.AddLabel(ui.Node("BuyColorLabel", buy, {0.5f, 1.0f}, {0.0f, -40.0f}, {280.0f, 56.0f}), "BUY", 46.0f,
              Color::White(), true);
  ui.AddLabel(ui.Node("BuyColorCost", buy, {0.5f, 0.0f}, {0.0f, 38.0f}, {280.0f, 50.0f}),
              std::to_string(Constants::CHANGE_COLOR_COST), 40.0f);
  auto& buyButton = buy.AddComponent<Button>();
  SceneObject& closePicker = ui.Node("CloseColorPicker", picker, {0.5f, 0.0f}, {190.0f, 110.0f}, {260.0f, 130.0f});
  ui.AddImage(closePicker, "button", UiKit::DANGER);
  ui.AddLabel(ui.Full("CloseColorLabel", closePicker), "CLOSE", 46.0f, Color::White(), true);
  auto& shopAnimator = ui.Animator(shopPanel, {"PickerClosed", "PickerOpen"});
  UiKit::VisibilityFlag(shopAnimator, "ColorPickerVisible", "PickerClosed", "PickerOpen");
  WidgetClips::PopInOut(shopAnimator, picker, {"PickerOpen"});

  upgradeController.textRegular = costText.handle<Label>();
  auto& shop = shopPanel.AddComponent<Shop>();
  shop.baseController = game.base;
  shop.buyColorButton = buyButton.handle<Button>();
  shop.onUpgradeBought = Bind(game.gameRenderer, &GameRenderer::UpdateUpgradesVisbility);
  shop.upgradeButton = upgradeController.handle<ButtonController>();
  shop.nUpgradesText = nUpgradesText.handle<Label>();
  shop.upgradeCostText = costText.handle<Label>();
  Handle<Shop> shopHandle = shop.handle<Shop>();
  // The button's own press look first, then the purchase.
  ui.AddButton(upgrade, Bind(upgradeController.handle<ButtonController>(), &ButtonController::OnClick))
      .onClick.AddListener(Bind(shopHandle, &Shop::OnUpgradeButtonClick));
  ui.AddButton(colorButton, Bind(shopHandle, &Shop::ShowColorPicker));
  buyButton.onClick.AddListener(Bind(shopHandle, &Shop::OnBuyColorButtonClicked));
  ui.AddButton(closePicker, Bind(shopHandle, &Shop::HideColorPicker));
  slider.onValueChanged.AddListener(Bind(shopHandle, &Shop::OnColorSliderValueChanged));
  game.gameUI->shop = shopHandle;
}

}  // namespace isle
