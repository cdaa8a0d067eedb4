#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameServices.h"
#include "TestRuntime.h"
#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/HeadlessAdPresenter.h"
#include "platform/services/LocalAdProvider.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"

namespace isle {
namespace {

constexpr const char* TEST_DEVICE = "0123456789ABCDEF0123456789ABCDEF";

/// The game's services object with identifiers of the tests' own, so that what reaches the provider is
/// seen to come from these fields. Business is there because its start is what asks for the first ads.
SceneObject& BuildServices(Scene& scene, const GameSceneSettings& settings, bool testAds = false) {
  SceneObject& services = test::GameServices::Build(scene, settings);
  auto& ads = *services.GetComponent<Advertising>();
  ads.testAds = testAds;
  ads.androidAppId = "app-for-tests";
  ads.iphoneAppId = "other-app";
  ads.androidInterstitial = "interstitial-unit";
  ads.iphoneInterstitial = "other-interstitial-unit";
  ads.androidRewarded = "rewarded-unit";
  ads.iphoneRewarded = "other-rewarded-unit";
  ads.testInterstitialUnit = "test-interstitial-unit";
  ads.testRewardedUnit = "test-rewarded-unit";
  ads.testDeviceId = TEST_DEVICE;
  return services;
}

struct AdvertisingTest : ::testing::Test {
  test::TestRuntime t;
  LocalAdProvider& provider = t.runtime.Shared<LocalAdProvider>();
  HeadlessAdPresenter& screen = provider.headlessPresenter();
  SceneObject* services = nullptr;
  Advertising* ads = nullptr;
  bool loadsSucceed = true;  ///< how the provider answers the loads, from Start on
  int nRewards = 0;
  std::vector<std::thread::id> rewardThreads;

  /// Builds the services and runs their first frame, which starts the first loads.
  void Start(float loadSeconds = 0.0f) {
    provider.initializeSeconds = 0.0f;
    services = &BuildServices(t.runtime.scene(), {.adsLoad = loadsSucceed, .adLoadSeconds = loadSeconds});
    ads = services->GetComponent<Advertising>();
    t.Frames(1);
  }
  /// Lets the worker finish, then runs a frame, whose Pump delivers what it reported.
  void Settle() {
    ASSERT_TRUE(provider.WaitUntilIdle());
    t.Frames(1);
  }
  std::function<void()> RewardCallback() {
    return [this] {
      ++nRewards;
      rewardThreads.push_back(std::this_thread::get_id());
    };
  }
};

TEST_F(AdvertisingTest, StartInitialisesTheServiceAndLoadsOneAdOfEachKind) {
  Start();
  EXPECT_EQ(provider.appId(), "app-for-tests");
  ASSERT_EQ(provider.loads().size(), 2u);
  EXPECT_EQ(provider.loads()[0].format, AdFormat::INTERSTITIAL);
  EXPECT_EQ(provider.loads()[0].unitId, "interstitial-unit");
  EXPECT_EQ(provider.loads()[1].format, AdFormat::REWARDED);
  EXPECT_EQ(provider.loads()[1].unitId, "rewarded-unit");
  for (const auto& load : provider.loads()) EXPECT_EQ(load.request.testDevices, std::vector<std::string>{TEST_DEVICE});
  Settle();
  EXPECT_TRUE(provider.initialized());
  EXPECT_TRUE(ads->IsRewardedAdAvailable());
  ASSERT_NE(ads->interstitial, nullptr);
  EXPECT_TRUE(ads->interstitial->IsLoaded());
}

TEST(AdvertisingUnitsTest, TestAdsUseTheTestUnitsWhateverIsConfigured) {
  struct Case {
    bool testAds;
    const char* interstitialUnit;
    const char* rewardedUnit;
  };
  for (const Case& c : {Case{false, "interstitial-unit", "rewarded-unit"},
                        Case{true, "test-interstitial-unit", "test-rewarded-unit"}}) {
    test::TestRuntime t;
    auto& provider = t.runtime.Shared<LocalAdProvider>();
    provider.initializeSeconds = 0.0f;
    SceneObject& services = BuildServices(t.runtime.scene(), test::GameServices::Instant(), c.testAds);
    t.Frames(1);
    ASSERT_TRUE(provider.WaitUntilIdle());
    t.Frames(1);
    // The replacement after a show goes to the same unit as the first load.
    services.GetComponent<Advertising>()->ShowInterstitialAd();
    ASSERT_EQ(provider.loads().size(), 3u) << "testAds=" << c.testAds;
    EXPECT_EQ(provider.loads()[0].unitId, c.interstitialUnit) << "testAds=" << c.testAds;
    EXPECT_EQ(provider.loads()[1].unitId, c.rewardedUnit) << "testAds=" << c.testAds;
    EXPECT_EQ(provider.loads()[2].unitId, c.interstitialUnit) << "testAds=" << c.testAds;
  }
}

TEST_F(AdvertisingTest, PlayingBeforeTheFirstLoadDoesNothing) {
  Start(3600.0f);  // the loads never finish during the test
  t.Frames(5);
  ASSERT_FALSE(ads->IsRewardedAdAvailable());
  ads->PlayRewardedAd(RewardCallback());
  t.Frames(5);
  EXPECT_EQ(nRewards, 0);
  EXPECT_EQ(screen.nPresented(), 0);
  EXPECT_FALSE(ads->rewardedAdCallback) << "the callback is kept only when an ad is played";
  EXPECT_EQ(provider.loads().size(), 2u) << "no new load is started";
}

TEST_F(AdvertisingTest, EarnedRewardRunsTheCallbackOnceOnTheMainLoop) {
  Start();
  Settle();
  ASSERT_TRUE(ads->IsRewardedAdAvailable());
  ads->PlayRewardedAd(RewardCallback());
  ASSERT_TRUE(screen.showing());
  EXPECT_EQ(screen.presentation().format, AdFormat::REWARDED);
  EXPECT_EQ(screen.presentation().unitId, "rewarded-unit");
  EXPECT_EQ(screen.presentation().countdownSeconds, provider.rewardedCountdownSeconds);
  EXPECT_FALSE(ads->IsRewardedAdAvailable()) << "an ad on screen is not available again";

  screen.FinishCountdown();
  ASSERT_TRUE(provider.WaitUntilIdle());
  EXPECT_EQ(nRewards, 0) << "the reward waits for the main loop's pump";
  t.Frames(1);
  ASSERT_EQ(nRewards, 1);
  EXPECT_EQ(rewardThreads[0], std::this_thread::get_id());
  EXPECT_NE(rewardThreads[0], provider.workerThreadId());

  // The ad stays on screen until closed; closing brings no second reward and loads the next ad.
  EXPECT_EQ(provider.loads().size(), 2u);
  screen.FinishCountdown();
  screen.Close();
  Settle();
  EXPECT_EQ(nRewards, 1);
  ASSERT_EQ(provider.loads().size(), 3u);
  EXPECT_EQ(provider.loads()[2].format, AdFormat::REWARDED);
  Settle();
  EXPECT_TRUE(ads->IsRewardedAdAvailable());

  // The next ad pays its own callback, not the old one.
  int nSecond = 0;
  ads->PlayRewardedAd([&nSecond] { ++nSecond; });
  screen.FinishCountdown();
  screen.Close();
  Settle();
  EXPECT_EQ(nRewards, 1);
  EXPECT_EQ(nSecond, 1);
}

TEST_F(AdvertisingTest, ClosingEarlyRunsNothingAndRequestsTheNext) {
  Start();
  Settle();
  ads->PlayRewardedAd(RewardCallback());
  screen.Close();
  screen.FinishCountdown();  // nothing on screen any more
  Settle();
  Settle();
  EXPECT_EQ(nRewards, 0);
  ASSERT_EQ(provider.loads().size(), 3u);
  EXPECT_EQ(provider.loads()[2].unitId, "rewarded-unit");
  EXPECT_TRUE(ads->IsRewardedAdAvailable());
}

TEST_F(AdvertisingTest, TheRewardCallbackIsLetGoOnceUsedOrClosed) {
  // The services object outlives every scene, so what its callback holds (a scene object's handle, say) must
  // not outlive the ad it was given for.
  Start();
  Settle();
  for (const bool earned : {true, false}) {
    auto held = std::make_shared<int>(0);
    ads->PlayRewardedAd([held, this] { ++nRewards; });
    if (earned) {
      screen.FinishCountdown();
      Settle();
      EXPECT_EQ(held.use_count(), 1) << "the callback is let go as soon as it has run";
    }
    screen.Close();
    Settle();
    EXPECT_EQ(held.use_count(), 1) << "earned=" << earned;
    EXPECT_FALSE(ads->rewardedAdCallback) << "earned=" << earned;
    Settle();
    ASSERT_TRUE(ads->IsRewardedAdAvailable());
  }
  EXPECT_EQ(nRewards, 1);
}

TEST_F(AdvertisingTest, TwoInterstitialsInARowShowOne) {
  Start();
  Settle();
  ads->ShowInterstitialAd();
  ads->ShowInterstitialAd();
  EXPECT_EQ(screen.nPresented(), 1);
  EXPECT_EQ(screen.presentation().format, AdFormat::INTERSTITIAL);
  ASSERT_EQ(provider.loads().size(), 3u) << "the replacement starts loading while the first is on screen";
  ASSERT_NE(ads->interstitial, nullptr);
  EXPECT_FALSE(ads->interstitial->IsLoaded());
  // Closing the destroyed ad reaches nobody; its replacement loads and can be shown in turn.
  screen.Close();
  Settle();
  ASSERT_TRUE(ads->interstitial->IsLoaded());
  ads->ShowInterstitialAd();
  EXPECT_EQ(screen.nPresented(), 2);
  EXPECT_EQ(provider.loads().size(), 4u);
}

TEST_F(AdvertisingTest, ARequestWhileLoadingReplacesTheHeldAd) {
  Start(3600.0f);  // the first ads stay loading
  const auto first = ads->rewarded;
  provider.loadSeconds = 0.0f;
  ads->RequestRewardedAd();
  EXPECT_NE(ads->rewarded, first);
  EXPECT_EQ(provider.loads().size(), 3u);
  Settle();
  EXPECT_TRUE(ads->rewarded->IsLoaded());
  ads->RequestRewardedAd();  // held and loaded: nothing
  EXPECT_EQ(provider.loads().size(), 3u);
}

TEST_F(AdvertisingTest, AFailedLoadIsNotRetried) {
  loadsSucceed = false;
  Start();
  Settle();
  t.Frames(30);
  EXPECT_FALSE(ads->IsRewardedAdAvailable());
  EXPECT_FALSE(ads->interstitial->IsLoaded());
  ads->PlayRewardedAd(RewardCallback());
  ads->ShowInterstitialAd();
  Settle();
  EXPECT_EQ(screen.nPresented(), 0);
  EXPECT_EQ(nRewards, 0);
  EXPECT_EQ(provider.loads().size(), 2u);
}

TEST_F(AdvertisingTest, ANotificationForADestroyedComponentReachesNobody) {
  Start();
  Settle();
  ads->PlayRewardedAd(RewardCallback());
  screen.FinishCountdown();
  screen.Close();
  ASSERT_TRUE(provider.WaitUntilIdle());
  t.runtime.scene().Destroy(*services);
  t.Frames(1);  // the object goes at the end of this frame, before anything pumps again
  provider.Pump();
  EXPECT_EQ(nRewards, 0);
  EXPECT_EQ(provider.loads().size(), 2u) << "the closed handler of a gone component requests nothing";
}

}  // namespace
}  // namespace isle
