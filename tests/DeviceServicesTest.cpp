/*
 * Checks the services that reach the device: vibration, render quality and the social links. In
 * headless mode the Device records pulses, service requests and opened addresses, and the tests
 * read those records instead of any hardware. Services are built into a scene and need a frame to
 * start, so stored settings that the start should see are written before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameServices.h"
#include "TestRuntime.h"
#include "outside/SocialMediaButtonsController.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/ControllerRumbleVibrator.h"
#include "platform/device/Device.h"
#include "platform/device/RecordingVibrator.h"
#include "platform/os/LogCapture.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PrefStore.h"
#include "services/AndroidVibrator.h"
#include "services/GameStorage.h"
#include "services/QualityManager.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "services/Vibrator.h"

namespace isle {
namespace {

using Pulses = std::vector<std::int64_t>;

// --- Vibration ---

struct VibratorTest : ::testing::Test {
  // The runtime comes first because the references below are taken from its scene and its shared
  // Device. The constructor's single frame lets the services start before a test calls them.
  test::TestRuntime t;
  SceneObject& services = test::GameServices::Build(t.runtime.scene());
  Vibrator& vibrator = *services.GetComponent<Vibrator>();
  GameStorage& gs = *services.GetComponent<GameStorage>();
  Device& device = t.runtime.Shared<Device>();
  VibratorTest() { t.Frames(1); }
  const Pulses& pulses() const { return device.recordingVibrator().pulses(); }
};

// The vibrator asks the device for its service at the first pulse that may go out, not at the
// start. The three refused pulses are dropped and not kept for later: once vibration is enabled,
// the record holds just the 200 of the new call.
TEST_F(VibratorTest, DisabledMakesNoDeviceCallAndTheServiceWaitsForTheFirstAllowedPulse) {
  gs.SetVibrationEnabled(false);
  vibrator.VibrateTap();
  vibrator.VibrateSuccess();
  vibrator.VibrateHit();
  EXPECT_TRUE(pulses().empty());
  EXPECT_EQ(device.nSystemServiceRequests(), 0) << "the service is not set up while nothing may vibrate";

  gs.SetVibrationEnabled(true);
  vibrator.VibrateSuccess();
  EXPECT_EQ(pulses(), (Pulses{200}));
  EXPECT_EQ(device.nSystemServiceRequests(), 1);

  // The setting is read again at every pulse.
  gs.SetVibrationEnabled(false);
  vibrator.VibrateHit();
  EXPECT_EQ(pulses(), (Pulses{200}));
}

// A tap is 5, a hit 50 and a success 200. The pulses arrive in call order without being merged,
// and the service obtained for the first is used for the rest.
TEST_F(VibratorTest, QuickPulsesAllReachTheDeviceThroughOneService) {
  vibrator.VibrateTap();
  vibrator.VibrateHit();
  vibrator.VibrateSuccess();
  vibrator.VibrateTap();
  EXPECT_EQ(pulses(), (Pulses{5, 50, 200, 5}));
  EXPECT_EQ(device.nSystemServiceRequests(), 1);
}

// The handle is static and outlives a single run, so it has to be matched to the current run at
// each call. With two runs alive, pulses go to the newer one.
TEST(AndroidVibratorTest, TheStaticHandleFollowsTheRunThatIsGoing) {
  AndroidVibrator::Vibrate(1);  // no run going (earlier tests' runs are gone): nothing, and no crash
  test::TestRuntime first;
  Device& a = first.runtime.Shared<Device>();
  AndroidVibrator::Vibrate(10);
  EXPECT_EQ(a.recordingVibrator().pulses(), (Pulses{10})) << "a handle from an earlier test's run is not used";
  {
    test::TestRuntime second;
    Device& b = second.runtime.Shared<Device>();
    AndroidVibrator::Vibrate(20);
    AndroidVibrator::Vibrate(30);
    EXPECT_EQ(b.recordingVibrator().pulses(), (Pulses{20, 30}));
    // Two pulses but one request: the handle is kept between calls while the run stays the same.
    EXPECT_EQ(b.nSystemServiceRequests(), 1);
  }
  // The second run ended: its handle is dropped and the service is obtained again from the first.
  AndroidVibrator::Vibrate(40);
  EXPECT_EQ(a.recordingVibrator().pulses(), (Pulses{10, 40}));
  // The first run is asked a second time because the handle kept from it was replaced while the
  // second run was going.
  EXPECT_EQ(a.nSystemServiceRequests(), 2);
}

TEST(DeviceTest, SystemServicesByNameAndMode) {
  test::TestRuntime t;
  Device& device = t.runtime.Shared<Device>();
  EXPECT_EQ(device.mode(), Device::Mode::HEADLESS);
  EXPECT_NE(dynamic_cast<RecordingVibrator*>(device.GetSystemService("vibrator").get()), nullptr);
  // A name the device does not know, the empty one included, gives null and no error, so callers
  // have to check the result.
  EXPECT_EQ(device.GetSystemService("audio"), nullptr);
  EXPECT_EQ(device.GetSystemService(""), nullptr);

  // In the window a pulse goes to a game controller's rumble, or nowhere when none is connected; it never
  // fails either way and is not recorded.
  device.SetMode(Device::Mode::WINDOW);
  auto rumble = device.GetSystemService("vibrator");
  ASSERT_NE(dynamic_cast<ControllerRumbleVibrator*>(rumble.get()), nullptr);
  rumble->Vibrate(50);
  // A pulse of length 0 is accepted like any other.
  rumble->Vibrate(0);
  EXPECT_TRUE(device.recordingVibrator().pulses().empty());
  EXPECT_EQ(device.GetSystemService("vibrator"), rumble) << "one vibrator per run";
}

// --- Quality ---

struct QualityTest : ::testing::Test {
  test::TestRuntime t;
  RenderSettings& render = t.runtime.Shared<RenderSettings>();
  std::vector<std::string> qualityLines;

  /// Starts the services and returns the quality lines logged by the start.
  QualityManager& Start() {
    // The capture has to exist before the services are built, or the line logged during their
    // start would be missed.
    LogCapture capture(t.runtime.log());
    SceneObject& services = test::GameServices::Build(t.runtime.scene());
    t.Frames(1);
    // rfind with position 0 can match only at the beginning of the line, so this keeps the lines
    // that start with the prefix.
    for (const auto& line : capture.lines())
      if (line.rfind("TIME FOR HQ? ", 0) == 0) qualityLines.push_back(line);
    return *services.GetComponent<QualityManager>();
  }
};

TEST_F(QualityTest, AFreshInstallStartsAtLevelOneAndLogsTrue) {
  render.SetQualityLevel(RenderSettings::LOW_QUALITY);  // so that the start has something to change
  QualityManager& quality = Start();
  EXPECT_EQ(render.qualityLevel(), 1);
  EXPECT_EQ(qualityLines, std::vector<std::string>{"TIME FOR HQ? True"});
  // The fallback of 7 is neither setting, so a value that was never stored cannot pass for 1.
  EXPECT_EQ(t.runtime.prefs().GetInt("highQuality", 7), 1) << "the start stores the same value again";
  EXPECT_TRUE(quality.done);
  EXPECT_EQ(quality.frames, 0);
  t.Frames(300);
  EXPECT_EQ(qualityLines.size(), 1u);
  EXPECT_EQ(quality.frames, 0) << "no measurement runs";
}

TEST_F(QualityTest, AStoredLowSettingStartsAtLevelZeroAndLogsFalse) {
  // Written before the services start, because the starting level is taken from the stored
  // setting.
  t.runtime.prefs().SetInt("highQuality", 0);
  Start();
  EXPECT_EQ(render.qualityLevel(), 0);
  EXPECT_EQ(qualityLines, std::vector<std::string>{"TIME FOR HQ? False"});
}

TEST_F(QualityTest, TogglingLeavesTheLastValue) {
  QualityManager& quality = Start();
  GameStorage& gs = Singleton::Require<GameStorage>();
  struct Case {
    bool first, second;
  };
  // The pairs end high after low, low after high, and low twice. The last pair still expects two
  // log lines, so setting the value already in force is logged as well.
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    LogCapture capture(t.runtime.log());
    // Each call takes effect at once: level, stored setting and log are compared without a frame
    // in between.
    quality.SetHighQuality(c.first);
    quality.SetHighQuality(c.second);
    EXPECT_EQ(render.qualityLevel(), c.second ? 1 : 0) << c.first << "," << c.second;
    EXPECT_EQ(gs.highQuality(), c.second);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{c.first ? "TIME FOR HQ? True" : "TIME FOR HQ? False",
                                                         c.second ? "TIME FOR HQ? True" : "TIME FOR HQ? False"}));
  }
}

// --- Social links ---

TEST(SocialLinksTest, EachButtonOpensItsAddressUnchanged) {
  test::TestRuntime t;
  auto& links = t.runtime.scene().CreateObject("Social").AddComponent<SocialMediaButtonsController>();
  t.Frames(1);
  // The device lists addresses in the order they were opened, so the order of these calls has to
  // match the expected list.
  links.OpenTwitter();
  links.OpenFacebook();
  links.OpenInstagram();
  links.OpenYoutube();
  const Device& device = t.runtime.Shared<Device>();
  EXPECT_EQ(device.openedURLs(), (std::vector<std::string>{"https://twitter.com/", "https://www.facebook.com/",
                                                           "https://www.instagram.com/", "https://www.youtube.com/"}));
  // Addresses the scene gives are handed over as they are, empty or not.
  links.twitterURL = "";
  // The fields are read at each click, so the changed values count at once. After the four earlier
  // entries the two new ones stand at indexes 4 and 5.
  links.youtubeURL = "not a url";
  links.OpenTwitter();
  links.OpenYoutube();
  EXPECT_EQ(device.openedURLs().size(), 6u);
  EXPECT_EQ(device.openedURLs()[4], "");
  EXPECT_EQ(device.openedURLs()[5], "not a url");
}

}  // namespace
}  // namespace isle
