/*
 * Drives the menu, the settings switches and a captioned button on a bare canvas, without starting
 * the whole game. WidgetFixture supplies the runtime, the services with their storage, and the
 * canvas; each derived fixture creates its widgets in field initialisers, then connects handles
 * and listeners in its constructor. Tests act through direct calls or through UiSystem presses and
 * read the effect back from labels, sprites, animator history, storage, played clips and vibration
 * pulses. The first frame has to run before storage is used, and who runs it differs between the
 * fixtures.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GameServices.h"
#include "TestRuntime.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/device/RecordingVibrator.h"
#include "platform/os/LogCapture.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "services/GameStorage.h"
#include "services/QualityManager.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "services/Vibrator.h"
#include "ui/ButtonController.h"
#include "ui/ImageToggle.h"
#include "ui/Menu.h"
#include "ui/SettingsButton.h"

namespace isle {
namespace {

/// Services and a canvas; the storage is ready after the first frame.
struct WidgetFixture : ::testing::Test {
  // Declaration order matters: members initialise from top to bottom, and each reference below is
  // taken from something above it. Derived fixtures initialise their own fields after this base is
  // complete, so the canvas already has its Canvas component by then.
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  SceneObject& services = test::GameServices::Build(scene);
  GameStorage& gs = *services.GetComponent<GameStorage>();
  SceneObject& canvas = scene.CreateObject("Canvas");

  WidgetFixture() { canvas.AddComponent<Canvas>(); }

  std::vector<std::string> PlayedClips() const {
    std::vector<std::string> names;
    for (const auto& p : services.GetComponent<AudioSource>()->played()) names.push_back(p.clip);
    return names;
  }
  const std::vector<std::int64_t>& Pulses() { return t.runtime.Shared<Device>().recordingVibrator().pulses(); }
};

// --- Menu ---

struct MenuTest : WidgetFixture {
  SceneObject& playButton = scene.CreateObject("PlayButton", &canvas);
  AnimationController& playAnimator = playButton.AddComponent<AnimationController>();
  SceneObject& panel = scene.CreateObject("Menu", &canvas);
  Menu& menu = panel.AddComponent<Menu>();
  Label& topText = scene.CreateObject("TopText", &panel).AddComponent<Label>();
  Image& marker = scene.CreateObject("ShopMarker", &panel).AddComponent<Image>();

  MenuTest() {
    playAnimator.AddState("Default");
    playAnimator.AddState("Show");
    menu.playButtonAnimator = playAnimator.handle<AnimationController>();
    menu.topText = topText.handle<Label>();
    menu.shopNotificationImage = marker.handle<Image>();
    // Starts out non-empty, so an empty line seen later proves that Menu::Show cleared it.
    topText.text = "scene text";
    t.Frames(1);
  }

  /// The percentage of the ranking line, or -1 when the line is empty; fails on any other text.
  int ShownPercent() {
    menu.Show();
    if (topText.text.empty()) return -1;
    std::smatch m;
    // regex_match needs the whole text to fit, so anything before or after the sentence fails as
    // well. "TOP 85% OF ALL PLAYERS" yields 85.
    const std::regex line("TOP ([0-9]+)% OF ALL PLAYERS");
    EXPECT_TRUE(std::regex_match(topText.text, m, line)) << topText.text;
    // EXPECT_TRUE does not stop the function, and without a match there is no number to convert.
    // The -2 lies below every lowest bound in the cases, so the caller's range check fails too.
    return m.empty() ? -2 : std::stoi(m[1]);
  }
};

TEST_F(MenuTest, TheRankingLineDependsOnlyOnTheAreaAndReadsTheSameEachTime) {
  struct Case {
    int area;
    int lowest;  ///< -1: the line is empty
    int highest;
  };
  // Area 1 leaves p between 90 and 95: a line only at exactly 90, which a float draw does not hit.
  const std::vector<Case> cases = {{0, -1, -1}, {1, -1, -1}, {2, 80, 90}, {6, 40, 70}, {100, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    gs.SetCurrentAreaIndex(c.area);
    const int first = ShownPercent();
    // Reseeding moves the shared generator away from where the first Show left it. The second Show
    // can then repeat the percentage only if it does not depend on that state.
    t.runtime.random().Seed(7);  // whatever drew in between
    EXPECT_EQ(ShownPercent(), first);
    EXPECT_GE(first, c.lowest);
    EXPECT_LE(first, c.highest);
  }
}

TEST_F(MenuTest, ShowingLeavesTheSharedGeneratorInTheSeededState) {
  gs.SetCurrentAreaIndex(2);
  menu.Show();
  // Replays what Show does to the generator: seed it, then draw twice. Equal next values show that
  // Menu used the same seed and left the generator at the same point; one extra draw in Show would
  // shift the sequence and fail here.
  Random expected(Menu::TOP_TEXT_SEED);
  expected.Range(5.0f, 10.0f);
  expected.Range(5.0f, 10.0f);
  EXPECT_EQ(t.runtime.random().NextUInt(), expected.NextUInt());
}

TEST_F(MenuTest, ShowAndHideGoByScaleAndReplayThePlayButton) {
  menu.Hide();
  EXPECT_EQ(panel.localScale, glm::vec3(0.0f));
  // Clears what set-up and hiding may have recorded, so the exact comparison below sees just the
  // calls made by the second Show.
  playAnimator.ClearHistory();
  menu.Show();
  EXPECT_EQ(panel.localScale, glm::vec3(1.0f));
  EXPECT_EQ(playAnimator.currentState(), "Show");
  EXPECT_EQ(playAnimator.history(), (std::vector<AnimationController::Verb>{{"play", "Show", {}}}));
}

TEST_F(MenuTest, TheShopMarkerLightsWhenAnUpgradeOrTheColourIsAffordable) {
  struct Case {
    int coins;
    int upgrades;
    bool lit;
  };
  // Neighbouring rows sit one coin either side of a price, which pins the comparison as "at
  // least": with 2 upgrades, 199 coins leave the marker dark and 200 light it.
  const std::vector<Case> cases = {
      {100, 0, true},
      {99, 0, false},
      {100, 1, true},
      {199, 2, false},
      {200, 2, true},
      {1199, 13, false},
      {1200, 13, true},
      {6000, 13, true},
      // Every upgrade bought: nothing left on that side, the colour still counts from exactly its price.
      {1199, 14, false},
      {1200, 14, true},
      {0, 14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coins << " coins, " << c.upgrades << " upgrades");
    gs.SetCoins(c.coins);
    gs.SetNIslandUpgrades(c.upgrades);
    // Presets the marker to the wrong answer, so Show has to write it in both directions; code
    // that only ever switched it on would fail the unlit rows.
    marker.SetEnabled(!c.lit);
    menu.Show();
    EXPECT_EQ(marker.enabled(), c.lit);
  }
}

// --- Settings button and switches ---

struct SettingsTest : WidgetFixture {
  SceneObject& settingsObject = scene.CreateObject("Settings", &canvas);
  AnimationController& animator = settingsObject.AddComponent<AnimationController>();
  Button& settingsButton = settingsObject.AddComponent<Button>();
  SettingsButton& settings = settingsObject.AddComponent<SettingsButton>();
  ImageToggle& sound = MakeToggle("SoundToggle", "sound_on", "sound_off");
  ImageToggle& vibration = MakeToggle("VibrationToggle", "vibration_on", "vibration_off");
  ImageToggle& hq = MakeToggle("HqToggle", "hq_on", "hq_off");
  std::vector<bool> soundEvents;

  // No frame runs here, unlike in the other two fixtures: a test may need to change stored values
  // before the switches first read them. Each test therefore runs its own first frame.
  SettingsTest() {
    animator.AddState("Default");
    animator.AddState("Show");
    settings.soundToggle = sound.handle<ImageToggle>();
    settings.vibrationToggle = vibration.handle<ImageToggle>();
    settings.hqToggle = hq.handle<ImageToggle>();
    // The scene's wiring.
    settingsButton.onClick.AddListener([this] { settings.OnClick(); });
    sound.onToggle.AddListener([this](bool v) { settings.OnSoundToggle(v); });
    // A second listener on the same event records each reported state, so a test can tell a real
    // press from a picture changed by code.
    sound.onToggle.AddListener([this](bool v) { soundEvents.push_back(v); });
    vibration.onToggle.AddListener([this](bool v) { settings.OnVibrationToggle(v); });
    hq.onToggle.AddListener([this](bool v) { settings.OnToggleHQ(v); });
  }

  // Runs from field initialisers, so it may use only members declared before the toggles, such as
  // scene and settingsObject; soundEvents does not exist yet at that point.
  ImageToggle& MakeToggle(const std::string& name, const std::string& on, const std::string& off) {
    SceneObject& o = scene.CreateObject(name, &settingsObject);
    o.AddComponent<RectTransform>();
    // Differs from both switch pictures, so a toggle that never set its sprite would be noticed.
    o.AddComponent<Image>().sprite = "scene picture";
    o.AddComponent<Button>();
    auto& toggle = o.AddComponent<ImageToggle>();
    toggle.spriteOn = on;
    toggle.spriteOff = off;
    return toggle;
  }
  const std::string& Sprite(const ImageToggle& toggle) const { return toggle.GetComponent<Image>()->sprite; }
  UiSystem& ui() { return t.runtime.Shared<UiSystem>(); }
};

TEST_F(SettingsTest, AtStartTheSwitchesShowTheStoredSettings) {
  EXPECT_TRUE(sound.isOn());  // on from creation, before anything set it
  // Written straight to the preferences before the first frame, as if left by an earlier session.
  t.runtime.prefs().SetInt("soundEnabled", 0);
  t.runtime.prefs().SetInt("highQuality", 0);
  t.Frames(1);
  EXPECT_FALSE(sound.isOn());
  EXPECT_EQ(Sprite(sound), "sound_off");
  // Nothing was stored for vibration, so this checks its default, which is on.
  EXPECT_TRUE(vibration.isOn());
  EXPECT_EQ(Sprite(vibration), "vibration_on");
  EXPECT_FALSE(hq.isOn());
  EXPECT_FALSE(settings.open);
  EXPECT_TRUE(soundEvents.empty());  // setting from storage is no press
}

TEST_F(SettingsTest, SettingASwitchFromCodeOnlyChangesThePicture) {
  t.Frames(1);
  sound.SetIsOn(false);
  vibration.SetIsOn(false);
  EXPECT_EQ(Sprite(sound), "sound_off");
  EXPECT_FALSE(sound.isOn());
  EXPECT_TRUE(soundEvents.empty());
  // Storage is written by the onToggle listeners, and SetIsOn does not raise that event. If it
  // did, showing a stored value would write it back as though the player had pressed.
  EXPECT_TRUE(gs.soundEnabled());
  EXPECT_TRUE(gs.vibrationEnabled());
}

TEST_F(SettingsTest, PressingTheSoundSwitchStoresTheNewStateAndMutes) {
  t.Frames(1);
  ASSERT_TRUE(sound.isOn());
  // One press runs the whole chain: the switch flips from on to off, onToggle carries the new
  // state, false, and OnSoundToggle stores it and brings the volume to 0.
  ASSERT_TRUE(ui().Press("SoundToggle"));
  EXPECT_EQ(Sprite(sound), "sound_off");
  EXPECT_EQ(soundEvents, (std::vector<bool>{false}));
  EXPECT_FALSE(gs.soundEnabled());
  EXPECT_EQ(services.GetComponent<AudioSource>()->volume(), 0.0f);
  ASSERT_TRUE(ui().Press("SoundToggle"));
  EXPECT_EQ(soundEvents, (std::vector<bool>{false, true}));
  EXPECT_TRUE(gs.soundEnabled());

  ASSERT_TRUE(ui().Press("VibrationToggle"));
  EXPECT_FALSE(gs.vibrationEnabled());
}

TEST_F(SettingsTest, PressingTheQualitySwitchGoesThroughTheQualityManager) {
  t.Frames(1);
  // Created after the start-up frame, so lines logged during start-up stay out of the exact
  // comparison below.
  LogCapture log(t.runtime.log());
  ASSERT_TRUE(ui().Press("HqToggle"));
  EXPECT_FALSE(gs.highQuality());
  EXPECT_EQ(t.runtime.Shared<RenderSettings>().qualityLevel(), RenderSettings::LOW_QUALITY);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"TIME FOR HQ? False"}));
}

TEST_F(SettingsTest, EachSettingsPressFoldsThePanelAndRereadsTheQuality) {
  t.Frames(1);
  hq.SetIsOn(false);  // out of step with storage, which says high quality
  ASSERT_TRUE(ui().Press("Settings"));
  EXPECT_TRUE(settings.open);
  EXPECT_EQ(animator.currentState(), "Show");
  EXPECT_TRUE(hq.isOn());
  EXPECT_EQ(Sprite(hq), "hq_on");

  // The opening press took the switch from off to on; this covers the other direction, and shows
  // that the closing press rereads storage too.
  gs.SetHighQuality(false);  // changed elsewhere while the panel is open
  ASSERT_TRUE(ui().Press("Settings"));
  EXPECT_FALSE(settings.open);
  EXPECT_EQ(animator.currentState(), "Default");
  EXPECT_FALSE(hq.isOn());
  EXPECT_TRUE(gs.soundEnabled());  // the other switches are left alone
}

// --- Button controller ---

struct ButtonControllerTest : WidgetFixture {
  SceneObject& object = scene.CreateObject("NextButton", &canvas);
  AnimationController& animator = object.AddComponent<AnimationController>();
  Button& button = object.AddComponent<Button>();
  ButtonController& controller = object.AddComponent<ButtonController>();
  Label& caption = scene.CreateObject("Caption", &object).AddComponent<Label>();

  ButtonControllerTest() {
    animator.AddState("Hidden");
    // Show and Hide are triggers here, whereas the menu plays "Show" as a state; the history
    // therefore records the verb "trigger" instead of "play".
    animator.AddTrigger("Show");
    animator.AddTrigger("Hide");
    controller.textRegular = caption.handle<Label>();
    button.onClick.AddListener([this] { controller.OnClick(); });
    t.Frames(1);
  }
};

TEST_F(ButtonControllerTest, EachPressClicksAndVibrates) {
  // The fixture assigns only textRegular, so the controller itself must have picked up the button
  // and animator on its own object by the end of the first frame.
  EXPECT_EQ(controller.button, &button);
  EXPECT_EQ(controller.animator, &animator);
  UiSystem& ui = t.runtime.Shared<UiSystem>();
  ASSERT_TRUE(ui.Press("NextButton"));
  ASSERT_TRUE(ui.Press("NextButton"));
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"click", "click"}));
  EXPECT_EQ(Pulses(), (std::vector<std::int64_t>{Vibrator::TAP_MS, Vibrator::TAP_MS}));

  // With vibration off the click still sounds; with the button disabled nothing happens at all.
  gs.SetVibrationEnabled(false);
  ASSERT_TRUE(ui.Press("NextButton"));
  // The third press adds a click but no pulse: 3 clips against 2 pulses.
  EXPECT_EQ(PlayedClips().size(), 3u);
  EXPECT_EQ(Pulses().size(), 2u);
  // SetEnabled works on the button's interactable flag, which is what makes UiSystem refuse the
  // press and return false.
  controller.SetEnabled(false);
  EXPECT_FALSE(button.interactable);
  EXPECT_TRUE(controller.enabled());  // the component itself stays enabled
  EXPECT_FALSE(ui.Press("NextButton"));
  EXPECT_EQ(PlayedClips().size(), 3u);
  controller.SetEnabled(true);
  EXPECT_TRUE(ui.Press("NextButton"));
}

TEST_F(ButtonControllerTest, CaptionAndVisibilityTriggers) {
  controller.SetText("OPEN");
  EXPECT_EQ(caption.text, "OPEN");
  // Writing to the label behind the controller's back shows that text() reads the label itself and
  // not a copy kept by SetText.
  caption.text = "NEXT";
  EXPECT_EQ(controller.text(), "NEXT");
  // Leaves only the two triggers below in the history, whose order is compared as well.
  animator.ClearHistory();
  controller.SetVisible(true);
  controller.SetVisible(false);
  EXPECT_EQ(animator.history(),
            (std::vector<AnimationController::Verb>{{"trigger", "Show", {}}, {"trigger", "Hide", {}}}));
}

}  // namespace
}  // namespace isle
