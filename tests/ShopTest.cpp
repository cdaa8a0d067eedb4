/*
 * Drives the shop panel through its buttons, slider and handlers, and checks what each action
 * leaves in the coins, the stored upgrades and colour, the labels and the purchase events. The
 * fixture builds and wires the whole panel before each test, so a test sets the stored values
 * first and then calls Show, which brings the display up to date. Upgrade tests go through a sale
 * and the refresh that follows it; colour tests go through opening the picker, previewing on the
 * base, and buying or closing. Some tests call the shop's handlers directly, to reach its own
 * checks behind a disabled button.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "GameServices.h"
#include "content/Constants.h"
#include "core/GameRenderer.h"
#include "platform/foundation/Bind.h"
#include "platform/os/LogCapture.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "presentation/BaseController.h"
#include "ui/ButtonController.h"
#include "ui/Shop.h"

namespace isle {
namespace {

constexpr Color RED{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
// The price label takes this colour when the next upgrade cannot be paid for, and also when it
// reads MAX.
constexpr Color FADED{1.0f, 1.0f, 1.0f, 0.6f};

// Compares with a small tolerance because colours computed from a hue carry float rounding; what
// names the case in a failure.
void ExpectColorNear(const Color& actual, const Color& expected, const std::string& what = {}) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

/// The shop panel as the scene builds it, over the real services object: the panel with its controller,
/// the count and price labels, the upgrade button with its ButtonController, the picker's open, buy and
/// close buttons and hue slider, all wired as the scene wires them; the island base; and the stack scene's
/// GameRenderer with the island's fourteen upgrade objects, which it shows by scale.
struct ShopTest : ::testing::Test {
  test::TestRuntime t;
  test::GameServices services{t};
  GameStorage& gs = services.gs;
  Scene& scene = t.runtime.scene();

  // These initialisers run in declaration order, so scene has to stand above every object made
  // from it, and panel above its children.
  SceneObject& game = scene.CreateObject("Game");
  GameRenderer& renderer = game.AddComponent<GameRenderer>();
  // The same objects in the same order as renderer.upgrades, kept as pointers so that tests can
  // read their scale directly.
  std::vector<SceneObject*> upgrades;
  SceneObject& baseObject = scene.CreateObject("Base");
  BaseController& base = baseObject.AddComponent<BaseController>();

  SceneObject& panel = scene.CreateObject("Shop");
  AnimationController& animator = panel.AddComponent<AnimationController>();
  Shop& shop = panel.AddComponent<Shop>();
  Label& count = scene.CreateObject("Upgrades", &panel).AddComponent<Label>();
  Label& price = scene.CreateObject("Price", &panel).AddComponent<Label>();
  SceneObject& upgradeObject = scene.CreateObject("UpgradeButton", &panel);
  Button& upgradeButton = upgradeObject.AddComponent<Button>();
  AnimationController& upgradeAnimator = upgradeObject.AddComponent<AnimationController>();
  ButtonController& upgradeController = upgradeObject.AddComponent<ButtonController>();
  Button& openPicker = AddButton("OpenPicker", [this] { shop.ShowColorPicker(); });
  Button& buyColor = AddButton("BuyColor", [this] { shop.OnBuyColorButtonClicked(); });
  Button& closePicker = AddButton("ClosePicker", [this] { shop.HideColorPicker(); });
  Slider& slider = scene.CreateObject("HueSlider", &panel).AddComponent<Slider>();

  ShopTest() {
    for (int i = 0; i < 14; ++i) {
      upgrades.push_back(&scene.CreateObject("Upgrade" + std::to_string(i), &game));
      renderer.upgrades.push_back(upgrades.back()->handle());
    }
    animator.AddState("Idle");
    animator.AddBool("ColorPickerVisible");
    upgradeAnimator.AddState("Idle");
    upgradeAnimator.AddTrigger("Show");
    upgradeAnimator.AddTrigger("Hide");
    // One press does two things in turn: the button's controller reacts, then the shop sells. A
    // test that calls shop.OnUpgradeButtonClick itself skips both the controller and the button's
    // interactable check.
    upgradeButton.onClick.AddListener([this] {
      upgradeController.OnClick();
      shop.OnUpgradeButtonClick();
    });
    slider.onValueChanged.AddListener([this](float value) { shop.OnColorSliderValueChanged(value); });
    shop.baseController = base.handle<BaseController>();
    shop.buyColorButton = buyColor.handle<Button>();
    shop.onUpgradeBought = Bind(renderer.handle<GameRenderer>(), &GameRenderer::UpdateUpgradesVisbility);
    shop.upgradeButton = upgradeController.handle<ButtonController>();
    shop.nUpgradesText = count.handle<Label>();
    shop.upgradeCostText = price.handle<Label>();
    // Runs after all the wiring, so nothing in the first frame meets an unset reference.
    t.Frames(1);
  }

  // Called from member initialisers, before the constructor body, so it may use only scene and
  // panel, which are declared earlier.
  Button& AddButton(const char* name, std::function<void()> action) {
    Button& button = scene.CreateObject(name, &panel).AddComponent<Button>();
    button.onClick.AddListener(std::move(action));
    return button;
  }

  // Counts only objects at a scale of exactly 1; one left at any other scale counts as not shown.
  int nUpgradesShown() const {
    int n = 0;
    for (const SceneObject* upgrade : upgrades) n += upgrade->localScale == glm::vec3(1.0f);
    return n;
  }
  std::vector<LocalAnalyticsSink::Event> Purchases() const { return services.Events("Buy Shop Item"); }
  // Relies on the parameter order Item, then Cost. A missing parameter or one of another type
  // throws, which fails the test.
  static std::string Item(const LocalAnalyticsSink::Event& event) {
    return std::get<std::string>(event.params.at(0).value);
  }
  static std::int32_t Cost(const LocalAnalyticsSink::Event& event) {
    return std::get<std::int32_t>(event.params.at(1).value);
  }
};

TEST_F(ShopTest, AFreshGameWith150CoinsBuysOneUpgradeAndThenCannotAffordTheNext) {
  gs.SetCoins(150);
  LogCapture log(t.runtime.log());
  shop.Show();
  EXPECT_EQ(panel.localScale, glm::vec3(1.0f));
  EXPECT_EQ(count.text, "Upgrades: 0 / 14");
  EXPECT_EQ(price.text, "100");
  EXPECT_EQ(price.color, WHITE);
  EXPECT_TRUE(upgradeButton.interactable);
  EXPECT_TRUE(upgradeAnimator.IsTriggerSet("Show")) << "an affordable upgrade bumps its button";

  ASSERT_TRUE(upgradeButton.Press());
  EXPECT_EQ(gs.coins(), 50);
  EXPECT_EQ(gs.nIslandUpgrades(), 1);
  ASSERT_EQ(Purchases().size(), 1u);
  EXPECT_EQ(Item(Purchases()[0]), "Upgrade");
  EXPECT_EQ(Cost(Purchases()[0]), 100);
  EXPECT_EQ(Purchases()[0].params.at(0).name, "Item");
  EXPECT_EQ(Purchases()[0].params.at(1).name, "Cost");
  EXPECT_EQ(nUpgradesShown(), 1);
  EXPECT_EQ(upgrades[0]->localScale, glm::vec3(1.0f));
  EXPECT_EQ(count.text, "Upgrades: 1 / 14");
  // The second upgrade also costs 100, so the text stays the same and only the colour and the
  // button show that 50 coins are too few.
  EXPECT_EQ(price.text, "100");
  EXPECT_EQ(price.color, FADED);
  EXPECT_FALSE(upgradeButton.interactable);
  // Each line is the coins, then the price: one from Show and one from the refresh after the sale.
  // A further refresh would add a line and fail here.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"150 ~ 100", "50 ~ 100"}));
  EXPECT_EQ(services.nPlayed("click"), 1) << "the button's own controller sounds the press";
  EXPECT_EQ(services.pulses().size(), 1u);

  // The disabled button takes no press, and the shop checks the coins itself as well.
  EXPECT_FALSE(upgradeButton.Press());
  shop.OnUpgradeButtonClick();
  EXPECT_EQ(gs.coins(), 50);
  EXPECT_EQ(gs.nIslandUpgrades(), 1);
  EXPECT_EQ(Purchases().size(), 1u);
}

// Each price is tried at the exact amount and at one coin less: with 5 owned the next costs 700,
// so 700 coins leave 0 and 699 stay untouched. The row with 10000 coins shows that only the price
// is taken, 200 for the third upgrade.
TEST_F(ShopTest, AnUpgradeSellsForExactlyItsPriceAndNotOneCoinLess) {
  const struct {
    std::int32_t owned;
    std::int32_t coins;
    bool sold;
    std::int32_t coinsAfter;
  } cases[] =
      {
          {0, 100, true, 0},      {0, 99, false, 99},  {5, 700, true, 0},
          {5, 699, false, 699},   {13, 6000, true, 0}, {13, 5999, false, 5999},
          {2, 10000, true, 9800}, {0, -40, false, 0},  // a negative balance reads as 0 and buys nothing
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "owned " << c.owned << ", coins " << c.coins);
    gs.SetNIslandUpgrades(c.owned);
    gs.SetCoins(c.coins);
    shop.Show();
    EXPECT_EQ(upgradeButton.interactable, c.sold);
    EXPECT_EQ(price.color, c.sold ? WHITE : FADED);
    // All cases share one fixture, so events from earlier rows are still there and only the
    // increase counts.
    const std::size_t purchasesBefore = Purchases().size();
    // Bypasses the button, so in the unsold rows it is the shop's own coin check that refuses.
    shop.OnUpgradeButtonClick();
    EXPECT_EQ(gs.coins(), c.coinsAfter);
    EXPECT_EQ(gs.nIslandUpgrades(), c.owned + (c.sold ? 1 : 0));
    EXPECT_EQ(Purchases().size(), purchasesBefore + (c.sold ? 1u : 0u));
    if (c.sold) {
      ASSERT_FALSE(Purchases().empty());
      // The number owned before the sale is the index of the price paid: owning 13 pays the last
      // entry, 6000.
      EXPECT_EQ(Cost(Purchases().back()), Constants::COST_PER_UPGRADE[static_cast<std::size_t>(c.owned)]);
    }
  }
}

TEST_F(ShopTest, EveryPriceOfTheTableInTurnUntilTheLastUpgrade) {
  gs.SetCoins(1000000);
  shop.Show();
  for (std::size_t i = 0; i < Constants::COST_PER_UPGRADE.size(); ++i) {
    // Show ran only once, so from the second round on this text comes from the refresh made by the
    // previous sale.
    EXPECT_EQ(price.text, std::to_string(Constants::COST_PER_UPGRADE[i])) << i;
    shop.OnUpgradeButtonClick();
  }
  EXPECT_EQ(gs.nIslandUpgrades(), 14);
  EXPECT_EQ(nUpgradesShown(), 14);
  // Summed from the table, so the coin check follows a changed price, while the count of 14 and
  // the last price of 6000 are fixed below.
  const std::int32_t total =
      std::accumulate(Constants::COST_PER_UPGRADE.begin(), Constants::COST_PER_UPGRADE.end(), std::int32_t{0});
  EXPECT_EQ(gs.coins(), 1000000 - total);
  ASSERT_EQ(Purchases().size(), 14u);
  EXPECT_EQ(Cost(Purchases().back()), 6000);
  EXPECT_EQ(count.text, "Upgrades: 14 / 14");
  EXPECT_EQ(price.text, "MAX");
}

TEST_F(ShopTest, WithEveryUpgradeOwnedTheShopReadsMaxAndSellsNothing) {
  // 14 is the full island; the others are damaged stores, which must neither index past the price table nor
  // read as anything but the nearest real count.
  const struct {
    std::int32_t stored;
    const char* countText;
  } cases[] = {{14, "Upgrades: 14 / 14"}, {15, "Upgrades: 14 / 14"}, {1000, "Upgrades: 14 / 14"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    gs.SetNIslandUpgrades(c.stored);
    gs.SetCoins(100000);
    LogCapture log(t.runtime.log());
    shop.Show();
    EXPECT_EQ(count.text, c.countText);
    EXPECT_EQ(price.text, "MAX");
    EXPECT_EQ(price.color, FADED);
    EXPECT_FALSE(upgradeButton.interactable);
    EXPECT_THAT(log.lines(), testing::Contains("100000 ~ MAX"));
    shop.OnUpgradeButtonClick();
    EXPECT_EQ(gs.coins(), 100000);
    // A stored 15 or 1000 reads as 14 through gs, while the raw preference keeps its value: the
    // limit applies on reading, and neither Show nor a refused sale rewrites the store.
    EXPECT_EQ(gs.nIslandUpgrades(), 14);
    EXPECT_EQ(t.runtime.prefs().GetInt("nIslandUpgrades", 0), c.stored);
    EXPECT_TRUE(Purchases().empty());
  }
}

// The stored -3 reads as 0, so the first price applies and the sale stores 1, not -2.
TEST_F(ShopTest, ANegativeStoredCountSellsTheFirstUpgrade) {
  gs.SetNIslandUpgrades(-3);
  gs.SetCoins(100);
  shop.Show();
  EXPECT_EQ(count.text, "Upgrades: 0 / 14");
  EXPECT_EQ(price.text, "100");
  shop.OnUpgradeButtonClick();
  EXPECT_EQ(gs.coins(), 0);
  EXPECT_EQ(gs.nIslandUpgrades(), 1);
}

// The comparison is strict, unlike that for upgrades: exactly 1200 coins leave the button
// disabled, and 1201 enable it and leave 1 after the purchase.
TEST_F(ShopTest, TheColourBuyButtonNeedsMoreThanThePrice) {
  const struct {
    std::int32_t coins;
    bool interactable;
  } cases[] = {{0, false}, {1199, false}, {1200, false}, {1201, true}, {50000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins);
    gs.SetCoins(c.coins);
    shop.Show();
    ASSERT_TRUE(openPicker.Press());
    EXPECT_TRUE(animator.GetBool("ColorPickerVisible"));
    EXPECT_EQ(buyColor.interactable, c.interactable);
    EXPECT_EQ(buyColor.Press(), c.interactable) << "a press reaches the shop only when interactable";
    EXPECT_EQ(gs.coins(), c.interactable ? c.coins - 1200 : c.coins);
    // Closes the picker in the rows where nothing was bought, so the next row opens it afresh; a
    // purchase has already closed it.
    shop.HideColorPicker();
  }
}

TEST_F(ShopTest, BuyingTheSliderColourStoresItPaysAndReportsIt) {
  gs.SetCoins(1201);
  shop.Show();
  ASSERT_TRUE(openPicker.Press());
  // Going to 0.4 first makes the move to 0 a real change of value, wherever the slider started.
  slider.SetValue(0.4f);
  slider.SetValue(0.0f);
  ASSERT_TRUE(buyColor.Press());

  EXPECT_EQ(gs.coins(), 1);
  ExpectColorNear(gs.baseColor(), {1.0f, 0.2f, 0.2f, 1.0f});
  ASSERT_EQ(Purchases().size(), 1u);
  // The item name carries the colour itself, with three decimals per channel, so the event tells
  // which colour was sold.
  EXPECT_EQ(Item(Purchases()[0]), "Color RGBA(1.000, 0.200, 0.200, 1.000)");
  EXPECT_EQ(Cost(Purchases()[0]), 1200);
  EXPECT_FALSE(animator.GetBool("ColorPickerVisible"));
  EXPECT_EQ(base.color, gs.baseColor()) << "the picker closes onto the colour just bought";
  EXPECT_EQ(services.nPlayed("click"), 2) << "opening and closing the picker";
}

TEST_F(ShopTest, TheSliderPreviewsLiveAndClosingWithoutBuyingRestoresTheStoredColour) {
  gs.SetBaseColor({0.3f, 0.5f, 0.7f, 1.0f});
  shop.Show();
  ASSERT_TRUE(openPicker.Press());
  slider.SetValue(0.5f);
  // The preview changes only the base; the stored colour is untouched, which is what lets closing
  // bring it back.
  ExpectColorNear(base.color, {0.2f, 1.0f, 1.0f, 1.0f});
  ASSERT_TRUE(closePicker.Press());
  EXPECT_FALSE(animator.GetBool("ColorPickerVisible"));
  ExpectColorNear(base.color, {0.3f, 0.5f, 0.7f, 1.0f});
  EXPECT_TRUE(Purchases().empty());
  EXPECT_EQ(services.nPlayed("click"), 2);
}

TEST_F(ShopTest, ThePickerPreviewsRedBeforeTheSliderMovesAndLaterItsLastColour) {
  shop.Show();
  ASSERT_TRUE(openPicker.Press());
  // The colour before any slider move is pure red, not the softer (1, 0.2, 0.2) that the slider
  // gives at hue 0.
  EXPECT_EQ(base.color, RED);
  slider.SetValue(2.0f / 3.0f);
  ASSERT_TRUE(closePicker.Press());
  // White is the stored colour here, as this test sets none.
  EXPECT_EQ(base.color, WHITE);
  ASSERT_TRUE(openPicker.Press());
  // The slider has not moved since the picker closed, so this blue is the shop's remembered choice
  // for hue 2/3, shown again on opening.
  ExpectColorNear(base.color, {0.2f, 0.2f, 1.0f, 1.0f});
}

// At full brightness the weakest channel is 1 - 0.8 = 0.2 and the strongest is 1. Hue runs in a
// circle, so 1 gives the same red as 0.
TEST_F(ShopTest, HueMapsToSaturationPointEightAtFullBrightness) {
  const struct {
    float hue;
    Color expected;
  } cases[] = {{0.0f, {1.0f, 0.2f, 0.2f, 1.0f}},
               {1.0f / 3.0f, {0.2f, 1.0f, 0.2f, 1.0f}},
               {0.5f, {0.2f, 1.0f, 1.0f, 1.0f}},
               {2.0f / 3.0f, {0.2f, 0.2f, 1.0f, 1.0f}},
               {1.0f, {1.0f, 0.2f, 0.2f, 1.0f}}};
  for (const auto& c : cases) {
    // The handler is called without Show or an open picker: it sets the shop's colour and the base
    // in the same call.
    shop.OnColorSliderValueChanged(c.hue);
    ExpectColorNear(shop.baseColor, c.expected, "hue " + std::to_string(c.hue));
    EXPECT_EQ(base.color, shop.baseColor);
  }
  // Sweeps the hues between the named ones in steps of 0.01. The lower bound allows for rounding,
  // but no channel may go above 1.
  for (int i = 0; i <= 100; ++i) {
    shop.OnColorSliderValueChanged(static_cast<float>(i) / 100.0f);
    for (float channel : {shop.baseColor.r, shop.baseColor.g, shop.baseColor.b}) {
      EXPECT_GE(channel, 0.2f - 1e-5f) << i;
      EXPECT_LE(channel, 1.0f) << i;
    }
  }
}

// Hide differs from closing the picker: it clears the picker's flag too, but the base keeps the
// preview colour instead of returning to the stored one.
TEST_F(ShopTest, HideClosesThePickerAndLeavesTheBaseAsItIs) {
  shop.Show();
  ASSERT_TRUE(openPicker.Press());
  slider.SetValue(0.5f);
  shop.Hide();
  EXPECT_EQ(panel.localScale, glm::vec3(0.0f));
  EXPECT_FALSE(animator.GetBool("ColorPickerVisible"));
  ExpectColorNear(base.color, {0.2f, 1.0f, 1.0f, 1.0f}, "the stage's reload puts the stored colour back");
  // Nothing here disables this button; the press is refused because its parent panel is at scale
  // 0.
  EXPECT_FALSE(openPicker.Press()) << "a hidden panel takes no clicks";
}

}  // namespace
}  // namespace isle
