/*
 * Assembles the game's services object: it sets how the run's local ad provider answers, creates
 * the object and adds its components one after another, filling in the sound clips and advertising
 * identifiers as it goes. Values are assigned after AddComponent returns, so a component's
 * constructor cannot see them. The ad provider belongs to the runtime rather than to this object,
 * and `settings` reaches nothing else here.
 */
#include "scene/ServicesBuilder.h"

#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Runtime.h"
#include "platform/services/LocalAdProvider.h"
#include "scene/GameScene.h"
#include "scene/SoundClips.h"
#include "services/GameStorage.h"
#include "services/QualityManager.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "services/Vibrator.h"

namespace isle {

namespace {

// Build settings of the advertising component. The local provider serves every unit; these are the
// identifiers the game is registered with.
constexpr const char* ANDROID_APP_ID = "islestack-android-app";
constexpr const char* ANDROID_INTERSTITIAL = "islestack-interstitial";
constexpr const char* ANDROID_REWARDED = "islestack-rewarded";
constexpr const char* TEST_INTERSTITIAL = "test-interstitial";
constexpr const char* TEST_REWARDED = "test-rewarded";
constexpr const char* TEST_DEVICE = "0123456789ABCDEF0123456789ABCDEF";

}  // namespace

SceneObject& ServicesBuilder::Build(Scene& scene, const GameSceneSettings& settings) {
  Runtime& runtime = scene.runtime();
  auto& ads = runtime.Shared<LocalAdProvider>();
  ads.loadsSucceed = settings.adsLoad;
  ads.loadSeconds = settings.adLoadSeconds;

  SceneObject& services = scene.CreateObject("Services");
  // Singleton first: a second services object must destroy itself before its other parts are created.
  services.AddComponent<Singleton>();
  services.AddComponent<AudioSource>();
  auto& sound = services.AddComponent<SoundManager>();
  // These calls synthesise their clips on the spot if nothing has asked for them yet, so the cost
  // falls while the scene is being built.
  sound.waterSplashClip = SoundClips::WaterSplash();
  sound.hitClip = SoundClips::Hit();
  sound.successClip = SoundClips::Success();
  sound.buttonClickClip = SoundClips::ButtonClick();
  sound.giftOpenClip = SoundClips::GiftOpen();
  sound.failClip = SoundClips::Fail();
  // A function pointer, not clips: each landing variant is made when it is first asked for, which
  // spares building every kind, strength and pitch here.
  sound.landingClips = &SoundClips::Landing;
  sound.releaseClip = SoundClips::Release();
  sound.purchaseClip = SoundClips::Purchase();
  // Pushed in step order, so the index in streakClips equals the step: entry 0 is the lowest tone.
  for (int i = 0; i < SoundClips::N_STREAK_STEPS; ++i) sound.streakClips.push_back(SoundClips::Streak(i));
  services.AddComponent<GameStorage>();
  services.AddComponent<QualityManager>();
  services.AddComponent<Vibrator>();
  auto& advertising = services.AddComponent<Advertising>();
  advertising.androidAppId = ANDROID_APP_ID;
  advertising.androidInterstitial = ANDROID_INTERSTITIAL;
  advertising.androidRewarded = ANDROID_REWARDED;
  advertising.testInterstitialUnit = TEST_INTERSTITIAL;
  advertising.testRewardedUnit = TEST_REWARDED;
  advertising.testDeviceId = TEST_DEVICE;
  services.AddComponent<Business>();
  return services;
}

}  // namespace isle
