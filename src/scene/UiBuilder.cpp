#include "scene/UiBuilder.h"

#include <string>

#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "outside/SocialMediaButtonsController.h"
#include "platform/Runtime.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "presentation/BaseController.h"
#include "scene/Effects.h"
#include "scene/GameScene.h"
#include "scene/WidgetClips.h"
#include "services/LabelTranslator.h"
#include "ui/AdPanel.h"
#include "ui/AreaCompleted.h"
#include "ui/BonusText.h"
#include "ui/ButtonController.h"
#include "ui/CoinsIndicator.h"
#include "ui/CongratsText.h"
#include "ui/GameUI.h"
#include "ui/GiftContent.h"
#include "ui/GoalBox.h"
#include "ui/ImageToggle.h"
#include "ui/LevelProgressController.h"
#include "ui/Menu.h"
#include "ui/RateUsDialog.h"
#include "ui/SettingsButton.h"
#include "ui/Shop.h"

namespace isle {

namespace {

constexpr Color kAccent{1.0f, 0.62f, 0.16f, 1.0f};     // the main action
constexpr Color kPanel{0.16f, 0.22f, 0.36f, 0.94f};
constexpr Color kButton{0.27f, 0.55f, 0.93f, 1.0f};
constexpr Color kDanger{0.93f, 0.36f, 0.33f, 1.0f};
constexpr Color kGreen{0.34f, 0.78f, 0.38f, 1.0f};
constexpr Color kShadow{0.05f, 0.07f, 0.15f, 0.7f};

/// A small vocabulary for laying out widgets on the canvas.
class Ui {
 public:
  explicit Ui(Scene& scene) : scene_(scene) {}

  SceneObject& Node(const std::string& name, SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                    glm::vec2 size) {
    SceneObject& o = scene_.CreateObject(name, &parent);
    auto& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return o;
  }
  /// Fills the parent.
  SceneObject& Full(const std::string& name, SceneObject& parent) {
    SceneObject& o = scene_.CreateObject(name, &parent);
    auto& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    return o;
  }
  Image& AddImage(SceneObject& o, const std::string& sprite, Color color, bool raycast = true) {
    auto& image = o.AddComponent<Image>();
    image.sprite = sprite;
    image.color = color;
    image.raycastTarget = raycast;
    return image;
  }
  /// A label with its source text translated through the table when it starts.
  Label& AddLabel(SceneObject& o, const std::string& text, float size, Color color = Color::White(),
                  bool translate = false) {
    auto& label = o.AddComponent<Label>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    if (translate) o.AddComponent<LabelTranslator>();
    return label;
  }
  /// A text and its shadow copy, as the game's labels come; the shadow is drawn first, a little lower.
  std::pair<Label*, Label*> TextPair(const std::string& name, SceneObject& parent, glm::vec2 anchor,
                                     glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize,
                                     bool translate = false) {
    SceneObject& shadow = Node(name + "Shadow", parent, anchor, position + glm::vec2(0.0f, -6.0f), size);
    Label& s = AddLabel(shadow, text, fontSize, kShadow, translate);
    SceneObject& main = Node(name, parent, anchor, position, size);
    Label& m = AddLabel(main, text, fontSize, Color::White(), translate);
    return {&m, &s};
  }
  Button& AddButton(SceneObject& o, std::function<void()> onClick) {
    auto& button = o.AddComponent<Button>();
    button.onClick.AddListener(std::move(onClick));
    return button;
  }
  AnimationController& Animator(SceneObject& o, std::initializer_list<const char*> states) {
    auto& animator = o.AddComponent<AnimationController>();
    for (const char* state : states) animator.AddState(state);
    return animator;
  }

 private:
  Scene& scene_;
};

using Transition = AnimationController::Transition;

}  // namespace

void UiBuilder::Build(Scene& scene, GameScene& game) {
  Ui ui(scene);
  GameLogic* logic = game.gameLogic.Get();
  GameUI& gameUI = *game.gameUI;
  Handle<GameLogic> logicHandle = game.gameLogic;

  SceneObject& canvasObject = scene.CreateObject("Canvas");
  canvasObject.AddComponent<RectTransform>();
  // The whole portrait layout stays on screen in any window: landscape and square ones widen the canvas.
  canvasObject.AddComponent<Canvas>().scaleMode = Canvas::ScaleMode::EXPAND;
  SceneObject& root = ui.Full("Screen", canvasObject);

  // The play area: the whole screen under every other control. A tap must act the moment it lands.
  SceneObject& tapArea = ui.Full("TapArea", root);
  auto& tap = ui.AddButton(tapArea, [logic] { logic->OnTap(); });
  tap.clickOnPress = true;
  tap.pressOnSubmit = true;  // Space and Enter drop the object on a desktop

  SceneObject& overlay = ui.Full("Overlay", root);
  Image& overlayImage = ui.AddImage(overlay, "", {0.02f, 0.04f, 0.12f, 0.0f}, false);
  auto& overlayAnimator = ui.Animator(overlay, {"Hidden", "Show"});
  WidgetClips::Fade(overlayAnimator, overlayImage, {"Show"}, 0.45f);
  gameUI.overlayAnimator = overlayAnimator.handle<AnimationController>();

  // Top: the area progress bar.
  SceneObject& progress = ui.Node("LevelProgress", root, {0.5f, 1.0f}, {0.0f, -150.0f}, {760.0f, 120.0f});
  progress.localScale = glm::vec3(0.7f);
  std::vector<SceneObject*> fills;
  for (int i = 0; i < 3; ++i) {
    const float x = -180.0f + 180.0f * static_cast<float>(i);
    SceneObject& segment = ui.Node("Segment" + std::to_string(i + 1), progress, {0.5f, 0.5f}, {x, 0.0f}, {160.0f, 36.0f});
    ui.AddImage(segment, "rounded", {1.0f, 1.0f, 1.0f, 0.35f}, false);
    SceneObject& fill = ui.Full("Fill", segment);
    ui.AddImage(fill, "rounded", kGreen, false);
    fill.GetComponent<RectTransform>()->pivot = {0.0f, 0.5f};
    fill.localScale = {0.0f, 1.0f, 1.0f};
    fills.push_back(&fill);
  }
  SceneObject& current = ui.Node("InitialLevel", progress, {0.5f, 0.5f}, {-340.0f, 0.0f}, {110.0f, 110.0f});
  ui.AddImage(current, "circle", kAccent, false);
  Label& currentText = ui.AddLabel(ui.Full("InitialLevelText", current), "1", 56.0f);
  SceneObject& next = ui.Node("NextLevel", progress, {0.5f, 0.5f}, {340.0f, 0.0f}, {110.0f, 110.0f});
  ui.AddImage(next, "circle", {0.16f, 0.22f, 0.36f, 0.85f}, false);
  Label& nextText = ui.AddLabel(ui.Full("NextLevelText", next), "2", 56.0f);
  auto& progressAnimator =
      ui.Animator(progress, {"Part0", "Part1", "Part2", "Part3", "Part1-loop", "Part2-loop", "Part3-loop"});
  progressAnimator.AddTrigger("Reset");
  for (int n = 1; n <= 3; ++n) {
    const std::string part = "Part" + std::to_string(n);
    progressAnimator.AddTransition(Transition{part, part + "-loop", "", true, "", 0.6f});
  }
  progressAnimator.AddTransition(Transition{"", "Part0", "", true, "Reset", 0.0f});
  WidgetClips::ProgressBar(progressAnimator, fills);
  auto& levelProgress = progress.AddComponent<LevelProgressController>();
  levelProgress.initialLevelText = currentText.handle<Label>();
  levelProgress.nextLevelText = nextText.handle<Label>();
  gameUI.levelProgress = levelProgress.handle<LevelProgressController>();

  // Top right: the coin counter, which also opens the shop.
  SceneObject& coins = ui.Node("CoinCounter", root, {1.0f, 1.0f}, {-170.0f, -290.0f}, {280.0f, 96.0f});
  ui.AddImage(coins, "pill", kPanel);
  SceneObject& coinIcon = ui.Node("CoinIcon", coins, {0.0f, 0.5f}, {48.0f, 0.0f}, {72.0f, 72.0f});
  ui.AddImage(coinIcon, "icon_coin", {1.0f, 0.84f, 0.2f, 1.0f}, false);
  Label& coinText = ui.AddLabel(ui.Node("CoinsText", coins, {0.5f, 0.5f}, {30.0f, 0.0f}, {190.0f, 90.0f}), "0", 50.0f);
  ui.AddButton(coins, [logic] { logic->OnCoinButtonClick(); });
  auto& coinAnimator = ui.Animator(coins, {"Default", "Hide", "Increase"});
  coinAnimator.AddTransition(Transition{"Increase", "Default", "", true, "", 0.3f});
  WidgetClips::PopWithPulse(coinAnimator, coins, {"Default"}, {"Increase"}, 1.15f);
  coins.AddComponent<CoinsIndicator>().text = coinText.handle<Label>();
  gameUI.coinAnimator = coinAnimator.handle<AnimationController>();

  // Under the progress bar during play: the goal box.
  SceneObject& goal = ui.Node("GoalBox", root, {0.5f, 1.0f}, {0.0f, -300.0f}, {260.0f, 100.0f});
  goal.localScale = glm::vec3(0.0f);
  ui.AddImage(goal, "pill", kPanel, false);
  Label& goalText = ui.AddLabel(ui.Full("GoalText", goal), "0 / 0", 54.0f);
  auto& goalAnimator = ui.Animator(goal, {"Hidden", "Shown", "Bump"});
  goalAnimator.AddBool("Visible");
  goalAnimator.AddTrigger("Increase");
  goalAnimator.AddTransition(Transition{"Hidden", "Shown", "Visible", true, "", 0.0f});
  goalAnimator.AddTransition(Transition{"", "Hidden", "Visible", false, "", 0.0f});
  goalAnimator.AddTransition(Transition{"Shown", "Bump", "", true, "Increase", 0.0f});
  goalAnimator.AddTransition(Transition{"Bump", "Shown", "", true, "", 0.5f});
  WidgetClips::PopWithPulse(goalAnimator, goal, {"Shown"}, {"Bump"}, 1.2f);
  goal.AddComponent<GoalBox>().goalStatusText = goalText.handle<Label>();
  gameUI.goalBox = goal.GetComponent<GoalBox>()->handle<GoalBox>();

  SceneObject& tutorial = ui.Node("TutorialText", root, {0.5f, 0.0f}, {0.0f, 520.0f}, {900.0f, 100.0f});
  gameUI.tutorialText = ui.AddLabel(tutorial, "TAP TO DROP", 60.0f, Color::White(), true).handle<Label>();

  // The next / open button, the game screen's main action.
  SceneObject& nextButton = ui.Node("NextButton", root, {0.5f, 0.0f}, {0.0f, 380.0f}, {520.0f, 170.0f});
  nextButton.localScale = glm::vec3(0.0f);
  ui.AddImage(nextButton, "button", kAccent);
  Label& nextCaption = ui.AddLabel(ui.Full("NextText", nextButton), "NEXT", 72.0f);
  auto& nextAnimator = ui.Animator(nextButton, {"Hidden", "Shown"});
  nextAnimator.AddTrigger("Show");
  nextAnimator.AddTrigger("Hide");
  nextAnimator.AddTransition(Transition{"", "Shown", "", true, "Show", 0.0f});
  nextAnimator.AddTransition(Transition{"", "Hidden", "", true, "Hide", 0.0f});
  WidgetClips::PopInOut(nextAnimator, nextButton, {"Shown"});
  auto& nextController = nextButton.AddComponent<ButtonController>();
  nextController.textRegular = nextCaption.handle<Label>();
  auto& nextButtonControl = ui.AddButton(nextButton, [logic] { logic->OnNextButtonClick(); });
  Handle<ButtonController> nextHandle = nextController.handle<ButtonController>();
  nextButtonControl.onClick.AddListener([nextHandle] {
    if (ButtonController* c = nextHandle.Get()) c->OnClick();
  });
  gameUI.nextButton = nextHandle;

  // Bottom corners: restart and skip. Top left: back.
  SceneObject& reset = ui.Node("ResetButton", root, {0.0f, 0.0f}, {130.0f, 150.0f}, {150.0f, 150.0f});
  reset.localScale = glm::vec3(0.0f);
  ui.AddImage(reset, "icon_restart", kButton);
  ui.AddButton(reset, [logic] { logic->ResetLevel(); });
  auto& resetAnimator = ui.Animator(reset, {"Hidden", "Shown", "Blink"});
  resetAnimator.AddBool("Show");
  resetAnimator.AddTransition(Transition{"Hidden", "Shown", "Show", true, "", 0.0f});
  resetAnimator.AddTransition(Transition{"", "Hidden", "Show", false, "", 0.0f});
  resetAnimator.AddTransition(Transition{"Blink", "Shown", "", true, "", 1.0f});
  WidgetClips::PopWithPulse(resetAnimator, reset, {"Shown"}, {"Blink"}, 1.25f);
  gameUI.resetButtonAnimator = resetAnimator.handle<AnimationController>();

  SceneObject& skip = ui.Node("SkipButton", root, {1.0f, 0.0f}, {-130.0f, 150.0f}, {150.0f, 150.0f});
  skip.localScale = glm::vec3(0.0f);
  ui.AddImage(skip, "icon_skip", kGreen);
  ui.AddButton(skip, [logic] { logic->OnSkipLevelButtonClick(); });
  auto& skipAnimator = ui.Animator(skip, {"Hidden", "Shown"});
  skipAnimator.AddBool("Visible");
  skipAnimator.AddTransition(Transition{"Hidden", "Shown", "Visible", true, "", 0.0f});
  skipAnimator.AddTransition(Transition{"Shown", "Hidden", "Visible", false, "", 0.0f});
  WidgetClips::PopInOut(skipAnimator, skip, {"Shown"});
  gameUI.skipLevelButtonAnimator = skipAnimator.handle<AnimationController>();

  SceneObject& back = ui.Node("BackButton", root, {0.0f, 1.0f}, {110.0f, -290.0f}, {130.0f, 130.0f});
  back.localScale = glm::vec3(0.0f);
  ui.AddImage(back, "icon_back", kPanel);
  ui.AddButton(back, [logic] { logic->OnBackButtonClick(true); });
  gameUI.backButton = back.handle();

  SceneObject& areaLabel = ui.Node("AreaCompleteLabel", root, {0.5f, 0.5f}, {0.0f, 420.0f}, {900.0f, 140.0f});
  areaLabel.localScale = glm::vec3(0.0f);
  ui.AddLabel(areaLabel, "AREA COMPLETE", 84.0f, kAccent, true);
  auto& areaLabelAnimator = ui.Animator(areaLabel, {"Hide", "Show"});
  WidgetClips::PopInOut(areaLabelAnimator, areaLabel, {"Show"});
  gameUI.areaCompleteLabelAnimator = areaLabelAnimator.handle<AnimationController>();

  // The menu.
  SceneObject& menuPanel = ui.Full("Menu", root);
  SceneObject& title = ui.Node("Title", menuPanel, {0.5f, 1.0f}, {0.0f, -470.0f}, {1000.0f, 200.0f});
  ui.AddLabel(title, "ISLESTACK", 150.0f, Color::White(), true);
  Label& topText = ui.AddLabel(ui.Node("TopText", menuPanel, {0.5f, 1.0f}, {0.0f, -610.0f}, {1000.0f, 80.0f}), "", 48.0f);
  SceneObject& play = ui.Node("PlayButton", menuPanel, {0.5f, 0.0f}, {0.0f, 520.0f}, {560.0f, 190.0f});
  ui.AddImage(play, "button", kAccent);
  ui.AddLabel(ui.Full("PlayText", play), "PLAY", 88.0f, Color::White(), true);
  ui.AddButton(play, [logic] { logic->StartGame(); });
  auto& playAnimator = ui.Animator(play, {"Idle", "Show"});
  WidgetClips::PopInOut(playAnimator, play, {"Idle", "Show"});
  SceneObject& shopButton = ui.Node("ShopButton", menuPanel, {0.5f, 0.0f}, {-220.0f, 300.0f}, {170.0f, 170.0f});
  ui.AddImage(shopButton, "icon_shop", kButton);
  ui.AddButton(shopButton, [logic] { logic->OnShopButtonClick(); });
  SceneObject& marker = ui.Node("ShopNotification", shopButton, {1.0f, 1.0f}, {-20.0f, -20.0f}, {48.0f, 48.0f});
  Image& markerImage = ui.AddImage(marker, "circle", kDanger, false);
  auto& menu = menuPanel.AddComponent<Menu>();
  menu.playButtonAnimator = playAnimator.handle<AnimationController>();
  menu.topText = topText.handle<Label>();
  menu.shopNotificationImage = markerImage.handle<Image>();
  gameUI.menu = menu.handle<Menu>();

  // The settings button with its fold-out switches.
  SceneObject& settings = ui.Node("SettingsButton", menuPanel, {0.5f, 0.0f}, {220.0f, 300.0f}, {170.0f, 170.0f});
  ui.AddImage(settings, "icon_settings", kButton);
  SceneObject& switches = ui.Node("SettingsPanel", settings, {0.5f, 1.0f}, {0.0f, 330.0f}, {170.0f, 520.0f});
  switches.localScale = glm::vec3(0.0f);
  ui.AddImage(switches, "rounded", kPanel, false);
  auto makeToggle = [&](const char* name, float y, const char* on, const char* off) -> ImageToggle& {
    SceneObject& o = ui.Node(name, switches, {0.5f, 0.5f}, {0.0f, y}, {140.0f, 140.0f});
    ui.AddImage(o, on, Color::White());
    o.AddComponent<Button>();
    auto& toggle = o.AddComponent<ImageToggle>();
    toggle.spriteOn = on;
    toggle.spriteOff = off;
    return toggle;
  };
  ImageToggle& soundToggle = makeToggle("SoundToggle", 165.0f, "icon_sound_on", "icon_sound_off");
  ImageToggle& vibrationToggle = makeToggle("VibrationToggle", 0.0f, "icon_vibration_on", "icon_vibration_off");
  ImageToggle& hqToggle = makeToggle("QualityToggle", -165.0f, "icon_quality_on", "icon_quality_off");
  auto& settingsAnimator = ui.Animator(settings, {"Default", "Show"});
  WidgetClips::PopInOut(settingsAnimator, switches, {"Show"});
  auto& settingsButton = settings.AddComponent<SettingsButton>();
  settingsButton.soundToggle = soundToggle.handle<ImageToggle>();
  settingsButton.vibrationToggle = vibrationToggle.handle<ImageToggle>();
  settingsButton.hqToggle = hqToggle.handle<ImageToggle>();
  Handle<SettingsButton> settingsHandle = settingsButton.handle<SettingsButton>();
  ui.AddButton(settings, [settingsHandle] {
    if (SettingsButton* b = settingsHandle.Get()) b->OnClick();
  });
  soundToggle.onToggle.AddListener([settingsHandle](bool v) {
    if (SettingsButton* b = settingsHandle.Get()) b->OnSoundToggle(v);
  });
  vibrationToggle.onToggle.AddListener([settingsHandle](bool v) {
    if (SettingsButton* b = settingsHandle.Get()) b->OnVibrationToggle(v);
  });
  hqToggle.onToggle.AddListener([settingsHandle](bool v) {
    if (SettingsButton* b = settingsHandle.Get()) b->OnToggleHQ(v);
  });

  // The social links along the bottom of the menu.
  auto& social = menuPanel.AddComponent<SocialMediaButtonsController>();
  Handle<SocialMediaButtonsController> socialHandle = social.handle<SocialMediaButtonsController>();
  const std::pair<const char*, void (SocialMediaButtonsController::*)()> links[] = {
      {"Twitter", &SocialMediaButtonsController::OpenTwitter},
      {"Facebook", &SocialMediaButtonsController::OpenFacebook},
      {"Instagram", &SocialMediaButtonsController::OpenInstagram},
      {"Youtube", &SocialMediaButtonsController::OpenYoutube}};
  for (int i = 0; i < 4; ++i) {
    const std::string name = std::string(links[i].first) + "Button";
    SceneObject& o = ui.Node(name, menuPanel, {0.5f, 0.0f}, {-270.0f + 180.0f * static_cast<float>(i), 110.0f}, {120.0f, 120.0f});
    ui.AddImage(o, "icon_" + std::string(links[i].first), Color::White());
    auto open = links[i].second;
    ui.AddButton(o, [socialHandle, open] {
      if (SocialMediaButtonsController* c = socialHandle.Get()) (c->*open)();
    });
  }

  // The shop.
  SceneObject& shopPanel = ui.Full("Shop", root);
  shopPanel.localScale = glm::vec3(0.0f);
  SceneObject& shopCard = ui.Node("ShopCard", shopPanel, {0.5f, 0.0f}, {0.0f, 420.0f}, {900.0f, 520.0f});
  ui.AddImage(shopCard, "rounded", kPanel, false);
  ui.AddLabel(ui.Node("ShopTitle", shopCard, {0.5f, 1.0f}, {0.0f, -60.0f}, {800.0f, 90.0f}), "SHOP", 70.0f, Color::White(), true);
  Label& nUpgradesText = ui.AddLabel(ui.Node("UpgradesText", shopCard, {0.5f, 1.0f}, {0.0f, -150.0f}, {800.0f, 70.0f}), "", 50.0f);
  SceneObject& upgrade = ui.Node("UpgradeButton", shopCard, {0.5f, 0.5f}, {-190.0f, -60.0f}, {380.0f, 150.0f});
  ui.AddImage(upgrade, "button", kAccent);
  ui.AddLabel(ui.Node("UpgradeLabel", upgrade, {0.5f, 1.0f}, {0.0f, -45.0f}, {360.0f, 60.0f}), "UPGRADE", 44.0f, Color::White(), true);
  Label& costText = ui.AddLabel(ui.Node("UpgradeCostText", upgrade, {0.5f, 0.0f}, {0.0f, 45.0f}, {360.0f, 60.0f}), "", 48.0f);
  auto& upgradeAnimator = ui.Animator(upgrade, {"Shown", "Hidden"});
  upgradeAnimator.AddTrigger("Show");
  upgradeAnimator.AddTrigger("Hide");
  upgradeAnimator.AddTransition(Transition{"", "Shown", "", true, "Show", 0.0f});
  upgradeAnimator.AddTransition(Transition{"", "Hidden", "", true, "Hide", 0.0f});
  WidgetClips::PopInOut(upgradeAnimator, upgrade, {"Shown"});
  auto& upgradeController = upgrade.AddComponent<ButtonController>();
  SceneObject& colorButton = ui.Node("ColorButton", shopCard, {0.5f, 0.5f}, {220.0f, -60.0f}, {300.0f, 150.0f});
  ui.AddImage(colorButton, "button", kButton);
  ui.AddLabel(ui.Full("ColorLabel", colorButton), "COLOR", 48.0f, Color::White(), true);
  SceneObject& picker = ui.Node("ColorPicker", shopPanel, {0.5f, 0.0f}, {0.0f, 1100.0f}, {900.0f, 420.0f});
  picker.localScale = glm::vec3(0.0f);
  ui.AddImage(picker, "rounded", kPanel, false);
  SceneObject& hue = ui.Node("HueSlider", picker, {0.5f, 1.0f}, {0.0f, -110.0f}, {760.0f, 90.0f});
  ui.AddImage(hue, "hue_strip", Color::White());
  auto& slider = hue.AddComponent<Slider>();
  SceneObject& buy = ui.Node("BuyColorButton", picker, {0.5f, 0.0f}, {-170.0f, 110.0f}, {300.0f, 130.0f});
  ui.AddImage(buy, "button", kAccent);
  ui.AddLabel(ui.Node("BuyColorLabel", buy, {0.5f, 1.0f}, {0.0f, -40.0f}, {280.0f, 56.0f}), "BUY", 46.0f, Color::White(), true);
  ui.AddLabel(ui.Node("BuyColorCost", buy, {0.5f, 0.0f}, {0.0f, 38.0f}, {280.0f, 50.0f}),
              std::to_string(Constants::CHANGE_COLOR_COST), 40.0f);
  auto& buyButton = buy.AddComponent<Button>();
  SceneObject& closePicker = ui.Node("CloseColorPicker", picker, {0.5f, 0.0f}, {190.0f, 110.0f}, {260.0f, 130.0f});
  ui.AddImage(closePicker, "button", kDanger);
  ui.AddLabel(ui.Full("CloseColorLabel", closePicker), "CLOSE", 46.0f, Color::White(), true);
  auto& shopAnimator = ui.Animator(shopPanel, {"PickerClosed", "PickerOpen"});
  shopAnimator.AddBool("ColorPickerVisible");
  shopAnimator.AddTransition(Transition{"PickerClosed", "PickerOpen", "ColorPickerVisible", true, "", 0.0f});
  shopAnimator.AddTransition(Transition{"PickerOpen", "PickerClosed", "ColorPickerVisible", false, "", 0.0f});
  WidgetClips::PopInOut(shopAnimator, picker, {"PickerOpen"});
  upgradeController.textRegular = costText.handle<Label>();
  auto& shop = shopPanel.AddComponent<Shop>();
  shop.baseController = game.base;
  shop.buyColorButton = buyButton.handle<Button>();
  shop.gameRenderer = game.gameRenderer;
  shop.upgradeButton = upgradeController.handle<ButtonController>();
  shop.nUpgradesText = nUpgradesText.handle<Label>();
  shop.upgradeCostText = costText.handle<Label>();
  Handle<Shop> shopHandle = shop.handle<Shop>();
  Handle<ButtonController> upgradeHandle = upgradeController.handle<ButtonController>();
  ui.AddButton(upgrade, [shopHandle, upgradeHandle] {
    if (ButtonController* c = upgradeHandle.Get()) c->OnClick();
    if (Shop* s = shopHandle.Get()) s->OnUpgradeButtonClick();
  });
  ui.AddButton(colorButton, [shopHandle] {
    if (Shop* s = shopHandle.Get()) s->ShowColorPicker();
  });
  buyButton.onClick.AddListener([shopHandle] {
    if (Shop* s = shopHandle.Get()) s->OnBuyColorButtonClicked();
  });
  ui.AddButton(closePicker, [shopHandle] {
    if (Shop* s = shopHandle.Get()) s->HideColorPicker();
  });
  slider.onValueChanged.AddListener([shopHandle](float v) {
    if (Shop* s = shopHandle.Get()) s->OnColorSliderValueChanged(v);
  });
  gameUI.shop = shopHandle;

  // The gift reward panel.
  SceneObject& giftPanel = ui.Node("GiftPanel", root, {0.5f, 0.5f}, {0.0f, -250.0f}, {860.0f, 640.0f});
  giftPanel.localScale = glm::vec3(0.0f);
  ui.AddImage(giftPanel, "rounded", kPanel, false);
  auto [amount, amountShadow] =
      ui.TextPair("AmountText", giftPanel, {0.5f, 1.0f}, {0.0f, -120.0f}, {800.0f, 130.0f}, "", 110.0f);
  SceneObject& multiply = ui.Node("MultiplyButton", giftPanel, {0.5f, 0.5f}, {0.0f, -20.0f}, {560.0f, 150.0f});
  multiply.localScale = glm::vec3(0.0f);
  ui.AddImage(multiply, "button_ad", kGreen);
  ui.AddLabel(ui.Full("MultiplyLabel", multiply), "x5 WATCH AD", 58.0f, Color::White(), true);
  auto& multiplyAnimator = ui.Animator(multiply, {"Hide", "Show"});
  WidgetClips::PopInOut(multiplyAnimator, multiply, {"Show"});
  SceneObject& collect = ui.Node("CollectButton", giftPanel, {0.5f, 0.0f}, {0.0f, 110.0f}, {440.0f, 120.0f});
  ui.AddImage(collect, "button", kAccent);
  auto [collectText, collectShadow] =
      ui.TextPair("CollectText", collect, {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 110.0f}, "collect", 56.0f);
  auto& giftAnimator = ui.Animator(giftPanel, {"Hide", "Show", "Collect"});
  {
    // "Collect" takes the buttons away while the coins fly to the counter, then the panel goes.
    Handle<SceneObject> panel = giftPanel.handle();
    Handle<SceneObject> buttons[] = {multiply.handle(), collect.handle()};
    auto start = std::make_shared<float>(0.0f);
    giftAnimator.animateState = [panel, buttons, start](const std::string& state, float t) {
      SceneObject* p = panel.Get();
      if (p == nullptr) return;
      if (t == 0.0f) *start = p->localScale.x;
      if (state == "Show") {
        p->localScale = glm::vec3(*start + (1.0f - *start) * WidgetClips::PopCurve(std::min(t / 0.25f, 1.0f)));
        if (t == 0.0f && buttons[1].Get() != nullptr) buttons[1]->localScale = glm::vec3(1.0f);
      } else if (state == "Collect") {
        if (SceneObject* b = buttons[0].Get()) b->localScale = glm::vec3(0.0f);
        if (SceneObject* b = buttons[1].Get()) b->localScale = glm::vec3(0.0f);
        p->localScale = glm::vec3(std::max(0.0f, 1.0f - std::max(0.0f, t - 0.6f) / 0.4f));
      } else {
        p->localScale = glm::vec3(*start * (1.0f - std::min(t / 0.12f, 1.0f)));
      }
    };
  }
  auto& gift = giftPanel.AddComponent<GiftContent>();
  gift.multiplyButtonAnimator = multiplyAnimator.handle<AnimationController>();
  gift.text = amount->handle<Label>();
  gift.textShadow = amountShadow->handle<Label>();
  gift.skipAdText = collectText->handle<Label>();
  gift.skipAdTextShadow = collectShadow->handle<Label>();
  gift.gameLogic = logicHandle;
  Handle<GiftContent> giftHandle = gift.handle<GiftContent>();
  ui.AddButton(multiply, [giftHandle] {
    if (GiftContent* g = giftHandle.Get()) g->OnTripleButtonClick();
  });
  ui.AddButton(collect, [giftHandle] {
    if (GiftContent* g = giftHandle.Get()) g->OnSkipAdButtonClick();
  });
  gameUI.giftContent = giftHandle;

  // The rating prompt.
  SceneObject& rate = ui.Node("RateUsDialog", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {860.0f, 600.0f});
  rate.localScale = glm::vec3(0.0f);
  ui.AddImage(rate, "rounded", kPanel, false);
  ui.AddLabel(ui.Node("RateTitle", rate, {0.5f, 1.0f}, {0.0f, -120.0f}, {800.0f, 150.0f}), "ENJOYING ISLESTACK?", 60.0f, Color::White(), true);
  SceneObject& rateButton = ui.Node("RateButton", rate, {0.5f, 0.0f}, {0.0f, 260.0f}, {480.0f, 140.0f});
  ui.AddImage(rateButton, "button", kAccent);
  ui.AddLabel(ui.Full("RateLabel", rateButton), "RATE US", 60.0f, Color::White(), true);
  SceneObject& later = ui.Node("LaterButton", rate, {0.5f, 0.0f}, {0.0f, 100.0f}, {360.0f, 110.0f});
  ui.AddImage(later, "button", kButton);
  ui.AddLabel(ui.Full("LaterLabel", later), "LATER", 50.0f, Color::White(), true);
  auto& rateAnimator = ui.Animator(rate, {"Hidden", "Shown"});
  rateAnimator.AddBool("Visible");
  rateAnimator.AddTransition(Transition{"Hidden", "Shown", "Visible", true, "", 0.0f});
  rateAnimator.AddTransition(Transition{"Shown", "Hidden", "Visible", false, "", 0.0f});
  WidgetClips::PopInOut(rateAnimator, rate, {"Shown"});
  auto& rateDialog = rate.AddComponent<RateUsDialog>();
  Handle<RateUsDialog> rateHandle = rateDialog.handle<RateUsDialog>();
  ui.AddButton(rateButton, [rateHandle] {
    if (RateUsDialog* d = rateHandle.Get()) d->OnRateButtonClick();
  });
  ui.AddButton(later, [rateHandle] {
    if (RateUsDialog* d = rateHandle.Get()) d->Close();
  });
  gameUI.rateUsDialog = rateHandle;

  // The area-completed panel (offered for wiring; the flow itself does not open it).
  SceneObject& areaPanel = ui.Node("AreaCompleted", root, {0.5f, 0.5f}, {0.0f, -200.0f}, {860.0f, 480.0f});
  ui.AddImage(areaPanel, "rounded", kPanel, false);
  SceneObject& nextArea = ui.Node("NextAreaButton", areaPanel, {0.5f, 0.5f}, {0.0f, 70.0f}, {480.0f, 140.0f});
  ui.AddImage(nextArea, "button", kAccent);
  ui.AddLabel(ui.Full("NextAreaLabel", nextArea), "NEXT AREA", 56.0f, Color::White(), true);
  SceneObject& gotoShop = ui.Node("GotoShopButton", areaPanel, {0.5f, 0.5f}, {0.0f, -110.0f}, {480.0f, 130.0f});
  ui.AddImage(gotoShop, "button", kButton);
  ui.AddLabel(ui.Full("GotoShopLabel", gotoShop), "SHOP", 56.0f, Color::White(), true);
  auto addShowTrigger = [&](SceneObject& o) -> AnimationController& {
    auto& a = ui.Animator(o, {"Hidden", "Shown"});
    a.AddTrigger("Show");
    a.AddTransition(Transition{"", "Shown", "", true, "Show", 0.0f});
    WidgetClips::PopInOut(a, o, {"Shown"});
    return a;
  };
  auto& nextAreaAnimator = addShowTrigger(nextArea);
  auto& gotoShopAnimator = addShowTrigger(gotoShop);
  nextArea.localScale = gotoShop.localScale = glm::vec3(0.0f);
  ui.Animator(areaPanel, {"Idle", "Show"});
  auto& areaCompleted = areaPanel.AddComponent<AreaCompleted>();
  areaCompleted.gameLogic = logicHandle;
  areaCompleted.nextAreaButtonAnimator = nextAreaAnimator.handle<AnimationController>();
  areaCompleted.gotoShopButtonAnimator = gotoShopAnimator.handle<AnimationController>();
  Handle<AreaCompleted> areaHandle = areaCompleted.handle<AreaCompleted>();
  ui.AddButton(nextArea, [areaHandle] {
    if (AreaCompleted* a = areaHandle.Get()) a->OnNextAreaButtonClick();
  });
  ui.AddButton(gotoShop, [areaHandle] {
    if (AreaCompleted* a = areaHandle.Get()) a->OnGotoShopButtonClick();
  });
  gameUI.areaCompleted = areaHandle;

  // The congratulation banner and its burst.
  SceneObject& congrats = ui.Node("CongratsText", root, {0.5f, 0.5f}, {0.0f, 500.0f}, {1000.0f, 200.0f});
  congrats.localScale = glm::vec3(0.0f);
  auto [congratsMain, congratsShadow] =
      ui.TextPair("Congrats", congrats, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 200.0f}, "", 120.0f);
  congratsMain->color = kAccent;
  SceneObject& burst = scene.CreateObject("CongratsBurst", &congrats);
  burst.AddComponent<ParticleSystem>(Effects::GiftBurst(kAccent, 41));
  auto& congratsAnimator = ui.Animator(congrats, {"Idle", "Show"});
  congratsAnimator.AddTransition(Transition{"Show", "Idle", "", true, "", 1.6f});
  WidgetClips::Banner(congratsAnimator, congrats, {congratsMain, congratsShadow}, "Show", 1.6f, 80.0f);
  congrats.AddComponent<CongratsText>();
  gameUI.congratsText = congrats.GetComponent<CongratsText>()->handle<CongratsText>();

  // What a lost object says: a miss that is forgiven, a fall that restarts the stage.
  auto feedbackLabel = [&](const char* name, const char* text, Color color) -> AnimationController& {
    SceneObject& o = ui.Node(name, root, {0.5f, 0.5f}, {0.0f, 330.0f}, {1000.0f, 180.0f});
    o.localScale = glm::vec3(0.0f);
    auto [main, shadow] = ui.TextPair(std::string(name) + "Label", o, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 180.0f},
                                      text, 110.0f, true);
    main->color = color;
    auto& animator = ui.Animator(o, {"Idle", "Show"});
    animator.AddTransition(Transition{"Show", "Idle", "", true, "", 1.2f});
    WidgetClips::Banner(animator, o, {main, shadow}, "Show", 1.2f, 0.0f);
    return animator;
  };
  gameUI.missTextAnimator = feedbackLabel("MissText", "MISS", Color::White()).handle<AnimationController>();
  gameUI.stackFellTextAnimator =
      feedbackLabel("StackFellText", "STACK FELL!", kDanger).handle<AnimationController>();

  // The floating bonus texts: a template copied for each bonus, kept out of play.
  SceneObject& bonusParent = ui.Node("BonusTexts", root, {0.5f, 0.5f}, {0.0f, 250.0f}, {1000.0f, 300.0f});
  gameUI.uiParent = bonusParent.handle();
  SceneObject& templates = scene.CreateObject("UiTemplates", &root);
  templates.SetActive(false);
  auto buildBonus = [](Scene& s) -> SceneObject& {
    Ui u(s);
    SceneObject& text = s.CreateObject("BonusText");
    text.AddComponent<RectTransform>().sizeDelta = {900.0f, 220.0f};
    auto [main, shadow] = u.TextPair("Bonus", text, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 220.0f}, "", 84.0f);
    main->color = {1.0f, 0.9f, 0.35f, 1.0f};
    auto& animator = u.Animator(text, {"Idle", "Show"});
    WidgetClips::Banner(animator, text, {main, shadow}, "Show", 3.5f, 160.0f);
    auto& bonus = text.AddComponent<BonusText>();
    bonus.text = main->handle<Label>();
    bonus.textShadow = shadow->handle<Label>();
    text.localScale = glm::vec3(0.0f);
    text.SetActive(false);
    return text;
  };
  SceneObject& bonusTemplate = buildBonus(scene);
  bonusTemplate.SetParent(&templates, false);
  bonusTemplate.SetActive(true);
  bonusTemplate.SetBuilder(buildBonus);
  gameUI.bonusTextTemplate = bonusTemplate.GetComponent<BonusText>()->handle<BonusText>();

  // The gift's bursts, in the world where the opened gift stands before the camera.
  SceneObject& bursts = scene.CreateObject("GiftBursts", game.giftHalo.Get());
  bursts.localPosition = {0.0f, 0.0f, -0.9f};  // at the gift, in front of its halo
  const Color burstColors[] = {{1.0f, 0.84f, 0.2f, 1.0f}, {1.0f, 0.45f, 0.7f, 1.0f}, {0.5f, 0.85f, 1.0f, 1.0f}};
  for (int i = 0; i < 3; ++i) {
    SceneObject& o = scene.CreateObject("GiftBurst" + std::to_string(i), &bursts);
    gameUI.giftOpenPS.push_back(o.AddComponent<ParticleSystem>(Effects::GiftBurst(burstColors[i], 60 + i)).handle<ParticleSystem>());
  }

  // The local provider's ads, over everything; the panel itself swallows presses meant for what lies below.
  SceneObject& adPanel = ui.Full("AdPanel", root);
  ui.AddImage(adPanel, "", {0.03f, 0.03f, 0.06f, 0.96f});
  adPanel.AddComponent<Button>();
  Label& adTitle = ui.AddLabel(ui.Node("AdTitle", adPanel, {0.5f, 0.5f}, {0.0f, 200.0f}, {1000.0f, 120.0f}), "", 64.0f);
  Label& adCountdown = ui.AddLabel(ui.Node("AdCountdown", adPanel, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 140.0f}), "", 90.0f, kAccent);
  SceneObject& adClose = ui.Node("AdClose", adPanel, {1.0f, 1.0f}, {-110.0f, -290.0f}, {130.0f, 130.0f});
  ui.AddImage(adClose, "icon_close", Color::White());
  auto& panel = adPanel.AddComponent<AdPanel>();
  panel.titleText = adTitle.handle<Label>();
  panel.countdownText = adCountdown.handle<Label>();
  Handle<AdPanel> adHandle = panel.handle<AdPanel>();
  ui.AddButton(adClose, [adHandle] {
    if (AdPanel* p = adHandle.Get()) p->Close();
  });
}

}  // namespace isle
