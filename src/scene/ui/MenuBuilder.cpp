/*
 * Builds the menu's widgets under the screen root and connects their presses to the game. Build
 * makes the panel, adds the Menu component with handles to the parts it works on, and publishes it
 * in the game UI; the same panel then goes to the two helpers, which add the settings switches and
 * the social links. In both helpers the controller component is added before the listeners,
 * because Bind takes its handle.
 */
#include "scene/ui/MenuBuilder.h"

#include <string>
#include <utility>

#include "core/GameLogic.h"
#include "outside/SocialMediaButtonsController.h"
#include "platform/foundation/Bind.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "scene/GameScene.h"
#include "scene/WidgetClips.h"
#include "scene/ui/UiKit.h"
#include "ui/GameUI.h"
#include "ui/ImageToggle.h"
#include "ui/Menu.h"
#include "ui/SettingsButton.h"

namespace isle {

// game.gameUI must already be set when this runs, because the finished menu is stored in it.
void MenuBuilder::Build(const UiKit& ui, SceneObject& root, GameScene& game) {
  SceneObject& menuPanel = ui.Full("Menu", root);
  SceneObject& title = ui.Node("Title", menuPanel, {0.5f, 1.0f}, {0.0f, -470.0f}, {1000.0f, 200.0f});
  ui.AddLabel(title, "ISLESTACK", 150.0f, Color::White(), true);
  Label& topText =
      ui.AddLabel(ui.Node("TopText", menuPanel, {0.5f, 1.0f}, {0.0f, -610.0f}, {1000.0f, 80.0f}), "", 48.0f);
  SceneObject& play = ui.Node("PlayButton", menuPanel, {0.5f, 0.0f}, {0.0f, 520.0f}, {560.0f, 190.0f});
  ui.AddImage(play, "button", UiKit::ACCENT);
  ui.AddLabel(ui.Full("PlayText", play), "PLAY", 88.0f, Color::White(), true);
  ui.AddButton(play, Bind(game.gameLogic, &GameLogic::StartGame));
  // "Idle" is listed first, so the play button starts in it.
  auto& playAnimator = ui.Animator(play, {"Idle", "Show"});
  WidgetClips::PopInOut(playAnimator, play, {"Idle", "Show"});
  SceneObject& shopButton = ui.Node("ShopButton", menuPanel, {0.5f, 0.0f}, {-220.0f, 300.0f}, {170.0f, 170.0f});
  ui.AddImage(shopButton, "icon_shop", UiKit::BUTTON);
  ui.AddButton(shopButton, Bind(game.gameLogic, &GameLogic::OnShopButtonClick));
  SceneObject& marker = ui.Node("ShopNotification", shopButton, {1.0f, 1.0f}, {-20.0f, -20.0f}, {48.0f, 48.0f});
  // The marker lies over the corner of the shop button, so it lets presses through; otherwise a
  // tap there would miss the button.
  Image& markerImage = ui.AddImage(marker, "circle", UiKit::DANGER, false);
  auto& menu = menuPanel.AddComponent<Menu>();
  menu.playButtonAnimator = playAnimator.handle<AnimationController>();
  menu.topText = topText.handle<Label>();
  menu.shopNotificationImage = markerImage.handle<Image>();
  game.gameUI->menu = menu.handle<Menu>();

  // Both helpers hang their widgets on menuPanel, so they are shown and hidden together with the
  // rest of the menu.
  BuildSettings(ui, menuPanel);
  BuildSocialLinks(ui, menuPanel);
}

/// The settings button with its fold-out switches.
void MenuBuilder::BuildSettings(const UiKit& ui, SceneObject& menuPanel) {
  SceneObject& settings = ui.Node("SettingsButton", menuPanel, {0.5f, 0.0f}, {220.0f, 300.0f}, {170.0f, 170.0f});
  ui.AddImage(settings, "icon_settings", UiKit::BUTTON);
  // Folded out above the play button, never over it (the play button's top is 615 units up), each switch
  // with its name beside it.
  SceneObject& switches = ui.Node("SettingsPanel", settings, {0.5f, 1.0f}, {-100.0f, 530.0f}, {400.0f, 520.0f});
  // Zero scale keeps the switches folded at the start. When open they clear the play button: the
  // settings button's top is at 300 + 85 = 385, the panel's centre at 385 + 530 = 915 and its
  // lower edge at 915 - 260 = 655, which is 40 above 615.
  switches.localScale = glm::vec3(0.0f);
  ui.AddImage(switches, "rounded", UiKit::PANEL, false);
  // Makes one switch and returns its ImageToggle for wiring. The image begins with the "on" sprite
  // whatever the saved setting is, and the toggle keeps both sprite names.
  auto makeToggle = [&](const char* name, float y, const char* on, const char* off) -> ImageToggle& {
    SceneObject& o = ui.Node(name, switches, {0.5f, 0.5f}, {-115.0f, y}, {140.0f, 140.0f});
    ui.AddImage(o, on, Color::White());
    // Added directly and not through AddButton, since there is no click listener to give it here;
    // the settings listeners go on the toggle's onToggle instead.
    o.AddComponent<Button>();
    auto& toggle = o.AddComponent<ImageToggle>();
    toggle.spriteOn = on;
    toggle.spriteOff = off;
    return toggle;
  };
  ImageToggle& soundToggle = makeToggle("SoundToggle", 165.0f, "icon_sound_on", "icon_sound_off");
  ImageToggle& vibrationToggle = makeToggle("VibrationToggle", 0.0f, "icon_vibration_on", "icon_vibration_off");
  ImageToggle& hqToggle = makeToggle("QualityToggle", -165.0f, "icon_quality_on", "icon_quality_off");
  // The heights repeat those given to makeToggle and must change with them. Rows 165 apart with
  // switches 140 high leave gaps of 25.
  const std::pair<const char*, float> names[] = {{"SOUND", 165.0f}, {"VIBRATION", 0.0f}, {"QUALITY", -165.0f}};
  for (const auto& [text, y] : names) {
    SceneObject& label = ui.Node(std::string(text) + "Label", switches, {0.5f, 0.5f}, {80.0f, y}, {230.0f, 80.0f});
    ui.AddLabel(label, text, 36.0f, Color::White(), true);
  }
  auto& settingsAnimator = ui.Animator(settings, {"Default", "Show"});
  // The animator sits on the settings button, but the clip moves the switches, so the button
  // itself stays in place while they fold.
  WidgetClips::PopInOut(settingsAnimator, switches, {"Show"});
  auto& settingsButton = settings.AddComponent<SettingsButton>();
  settingsButton.soundToggle = soundToggle.handle<ImageToggle>();
  settingsButton.vibrationToggle = vibrationToggle.handle<ImageToggle>();
  settingsButton.hqToggle = hqToggle.handle<ImageToggle>();
  // One handle serves the button's click and the three toggle listeners, so they all reach the
  // same SettingsButton.
  Handle<SettingsButton> settingsHandle = settingsButton.handle<SettingsButton>();
  ui.AddButton(settings, Bind(settingsHandle, &SettingsButton::OnClick));
  soundToggle.onToggle.AddListener(Bind(settingsHandle, &SettingsButton::OnSoundToggle));
  vibrationToggle.onToggle.AddListener(Bind(settingsHandle, &SettingsButton::OnVibrationToggle));
  hqToggle.onToggle.AddListener(Bind(settingsHandle, &SettingsButton::OnToggleHQ));
}

/// The social links along the bottom of the menu.
void MenuBuilder::BuildSocialLinks(const UiKit& ui, SceneObject& menuPanel) {
  auto& social = menuPanel.AddComponent<SocialMediaButtonsController>();
  Handle<SocialMediaButtonsController> socialHandle = social.handle<SocialMediaButtonsController>();
  // The name gives both the node name and the sprite name, and the member pointer says what a
  // press calls. The order here is the order from left to right.
  const std::pair<const char*, void (SocialMediaButtonsController::*)()> links[] = {
      {"Twitter", &SocialMediaButtonsController::OpenTwitter},
      {"Facebook", &SocialMediaButtonsController::OpenFacebook},
      {"Instagram", &SocialMediaButtonsController::OpenInstagram},
      {"Youtube", &SocialMediaButtonsController::OpenYoutube}};
  // The count must match the table above. The centres fall at -270, -90, 90 and 270, symmetric
  // about the middle, with gaps of 60 between buttons 120 wide.
  for (int i = 0; i < 4; ++i) {
    const std::string name = std::string(links[i].first) + "Button";
    SceneObject& o =
        ui.Node(name, menuPanel, {0.5f, 0.0f}, {-270.0f + 180.0f * static_cast<float>(i), 110.0f}, {120.0f, 120.0f});
    ui.AddImage(o, "icon_" + std::string(links[i].first), Color::White());
    ui.AddButton(o, Bind(socialHandle, links[i].second));
  }
}

}  // namespace isle
