#include "ui/Menu.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "content/Constants.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"

namespace isle {

void Menu::Show() {
  sceneObject().localScale = glm::vec3(1.0f);
  UpdateTopText();
  playButtonAnimator->PlayState("Show");

  const GameStorage& storage = Singleton::Require<GameStorage>();
  const std::int32_t coins = storage.coins();
  const std::int32_t nUpgrades = storage.nIslandUpgrades();
  // With every upgrade bought there is no next price: nothing is left to buy on that side.
  const bool upgradeAffordable = nUpgrades >= 0 &&
                                 nUpgrades < static_cast<std::int32_t>(Constants::COST_PER_UPGRADE.size()) &&
                                 coins >= Constants::COST_PER_UPGRADE[static_cast<std::size_t>(nUpgrades)];
  const bool colourAffordable = coins >= Constants::CHANGE_COLOR_COST;
  shopNotificationImage->SetEnabled(upgradeAffordable || colourAffordable);
}

void Menu::Hide() { sceneObject().localScale = glm::vec3(0.0f); }

void Menu::UpdateTopText() {
  Random& random = runtime().random();
  random.Seed(TOP_TEXT_SEED);
  float p = 100.0f;
  // The draws per area continue the shared sequence, so every area a player can reach keeps its count; a
  // stored index near the limit would draw for minutes. The percentage is at its floor long before.
  const std::int32_t area = std::min(Singleton::Require<GameStorage>().currentAreaIndex(), MAX_RANKED_AREAS);
  for (std::int32_t i = 0; i < area; ++i) p -= i <= 5 ? random.Range(5.0f, 10.0f) : random.Range(1.0f, 5.0f);
  if (p > 90.0f) {
    topText->text.clear();
    return;
  }
  const auto percent = static_cast<std::int64_t>(std::floor(std::max(1.0f, p)));
  topText->text = fmt::format("TOP {0}% OF ALL PLAYERS", percent);
}

}  // namespace isle
