#include "ui/Shop.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "content/Constants.h"
#include "outside/Business.h"
#include "platform/foundation/Saturating.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "presentation/BaseController.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "ui/ButtonController.h"

namespace isle {

namespace {

constexpr auto N_UPGRADES = static_cast<std::int32_t>(Constants::COST_PER_UPGRADE.size());
constexpr Color AFFORDABLE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color OUT_OF_REACH{1.0f, 1.0f, 1.0f, 0.6f};

}  // namespace

void Shop::OnCreate() { animator = GetComponent<AnimationController>(); }

std::int32_t Shop::nUpgradesOwned() const {
  return std::clamp(Singleton::Require<GameStorage>().nIslandUpgrades(), 0, N_UPGRADES);
}

std::optional<std::int32_t> Shop::costOfUpgrade() const {
  const std::int32_t owned = nUpgradesOwned();
  if (owned >= N_UPGRADES) return std::nullopt;
  return Constants::COST_PER_UPGRADE[static_cast<std::size_t>(owned)];
}

void Shop::Show() {
  sceneObject().localScale = glm::vec3(1.0f);
  UpdateUpgradesText();
  if (onPreviewNext) onPreviewNext(true);
}

bool Shop::isColorPickerOpen() const { return animator->GetBool("ColorPickerVisible"); }

void Shop::Hide() {
  animator->SetBool("ColorPickerVisible", false);
  sceneObject().localScale = glm::vec3(0.0f);
  if (onPreviewNext) onPreviewNext(false);
}

void Shop::UpdateUpgradesText() {
  const std::int32_t coins = Singleton::Require<GameStorage>().coins();
  const std::optional<std::int32_t> cost = costOfUpgrade();
  const std::string price = cost ? fmt::format("{}", *cost) : std::string(SOLD_OUT_TEXT);

  if (Label* label = nUpgradesText.Get()) {
    label->text = fmt::format("Upgrades: {0} / {1}", nUpgradesOwned(), N_UPGRADES);
  }
  Label* costLabel = upgradeCostText.Get();
  if (costLabel != nullptr) costLabel->text = price;
  Log(fmt::format("{} ~ {}", coins, price));
  // Spending on an upgrade with the picker open changes what the picker's buy button can do.
  if (Button* buy = buyColorButton.Get(); buy != nullptr && isColorPickerOpen()) {
    buy->interactable = coins > Constants::CHANGE_COLOR_COST;
  }

  ButtonController* button = upgradeButton.Get();
  if (!cost || coins < *cost) {
    if (costLabel != nullptr) costLabel->color = OUT_OF_REACH;
    if (button != nullptr) button->SetEnabled(false);
    return;
  }
  if (costLabel != nullptr) costLabel->color = AFFORDABLE;
  if (button != nullptr) {
    button->SetEnabled(true);
    button->SetVisible(true);  // fires the button's "Show" again, so each refresh bumps it
  }
}

void Shop::OnUpgradeButtonClick() {
  const std::optional<std::int32_t> cost = costOfUpgrade();
  GameStorage& gs = Singleton::Require<GameStorage>();
  if (!cost || gs.coins() < *cost) return;
  {
    // Paid and owned in one change, so that no kill takes the coins without the upgrade.
    const auto change = gs.BeginChange();
    gs.SetCoins(Saturating::Subtract(gs.coins(), *cost));
    gs.SetNIslandUpgrades(Saturating::Next(nUpgradesOwned()));
  }
  Singleton::Require<Business>().OnBuyShopItem("Upgrade", *cost);
  Singleton::Require<SoundManager>().PlayPurchase();
  if (onUpgradeBought) onUpgradeBought();
  UpdateUpgradesText();
}

void Shop::ShowColorPicker() {
  Singleton::Require<SoundManager>().PlayButtonClick();
  animator->SetBool("ColorPickerVisible", true);
  const GameStorage& gs = Singleton::Require<GameStorage>();
  // Strictly more: with exactly the price the player could buy, but the picker keeps its button off.
  if (Button* buy = buyColorButton.Get()) buy->interactable = gs.coins() > Constants::CHANGE_COLOR_COST;
  // The picker opens on the island as it is; only a move of the slider tries another colour.
  baseColor = gs.baseColor();
  if (Slider* slider = colorSlider.Get()) slider->SetValueWithoutNotify(ValueOf(baseColor));
  if (BaseController* base = baseController.Get()) base->SetColor(baseColor);
}

void Shop::OnColorSliderValueChanged(float value) {
  baseColor = ColorAt(value);
  if (BaseController* base = baseController.Get()) base->SetColor(baseColor);
}

Color Shop::ColorAt(float value) {
  const float v = std::clamp(value, 0.0f, 1.0f);
  if (v < 0.5f) return Color::FromHsv(v * 2.0f, 0.4f, 1.0f, 1.0f);
  return Color::FromHsv(std::min(v * 2.0f - 1.0f, 1.0f), 0.85f, 0.75f, 1.0f);
}

float Shop::ValueOf(const Color& color) {
  float h = 0.0f, s = 0.0f, v = 0.0f;
  color.ToHsv(h, s, v);
  const bool light = s < 0.6f && v > 0.85f;
  return light ? h * 0.5f : 0.5f + h * 0.5f;
}

void Shop::OnBuyColorButtonClicked() {
  // The button's state was set when the picker opened; an upgrade bought since may have spent the coins,
  // and a quick second tap comes after the picker has closed. A purchase never takes coins below zero and
  // charges once.
  GameStorage& gs = Singleton::Require<GameStorage>();
  if (!isColorPickerOpen() || gs.coins() < Constants::CHANGE_COLOR_COST) return;
  {
    const auto change = gs.BeginChange();
    gs.SetBaseColor(baseColor);
    gs.SetCoins(Saturating::Subtract(gs.coins(), Constants::CHANGE_COLOR_COST));
  }
  Singleton::Require<Business>().OnBuyShopItem(
      fmt::format("Color RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", baseColor.r, baseColor.g, baseColor.b, baseColor.a),
      Constants::CHANGE_COLOR_COST);
  HideColorPicker();
}

void Shop::HideColorPicker() {
  animator->SetBool("ColorPickerVisible", false);
  Singleton::Require<SoundManager>().PlayButtonClick();
  if (BaseController* base = baseController.Get()) base->SetColor(Singleton::Require<GameStorage>().baseColor());
}

}  // namespace isle
