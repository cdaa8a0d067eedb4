#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "GameServices.h"
#include "TestRuntime.h"
#include "platform/audio/AudioSource.h"
#include "platform/store/PrefStore.h"
#include "services/GameStorage.h"
#include "services/LabelTranslator.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"

namespace isle {
namespace {

struct GameStorageTest : ::testing::Test {
  test::TestRuntime t;
  test::GameServices services{t};
  GameStorage& gs = services.gs;
};

TEST_F(GameStorageTest, AFreshInstallReadsTheDefaults) {
  EXPECT_EQ(gs.currentAreaIndex(), 0);
  EXPECT_EQ(gs.currentStageIndex(), 0);
  EXPECT_EQ(gs.coins(), 0);
  EXPECT_EQ(gs.baseColor(), Color::White());
  EXPECT_EQ(gs.nIslandUpgrades(), 0);
  EXPECT_TRUE(gs.soundEnabled());
  EXPECT_TRUE(gs.vibrationEnabled());
  EXPECT_TRUE(gs.highQuality());
  EXPECT_FALSE(gs.wasGameRated());
}

TEST_F(GameStorageTest, BooleansAreTrueOnlyForExactlyOne) {
  PrefStore& prefs = t.runtime.prefs();
  for (const char* key : {"soundEnabled", "vibrationEnabled", "highQuality", "gameRated"}) {
    for (int stored : {2, -1, 0}) {
      prefs.SetInt(key, stored);
      EXPECT_FALSE(gs.soundEnabled() && std::string(key) == "soundEnabled") << key << "=" << stored;
      EXPECT_FALSE(gs.vibrationEnabled() && std::string(key) == "vibrationEnabled") << key << "=" << stored;
      EXPECT_FALSE(gs.highQuality() && std::string(key) == "highQuality") << key << "=" << stored;
      EXPECT_FALSE(gs.wasGameRated() && std::string(key) == "gameRated") << key << "=" << stored;
    }
    prefs.SetInt(key, 1);
  }
  EXPECT_TRUE(gs.soundEnabled() && gs.vibrationEnabled() && gs.highQuality() && gs.wasGameRated());
  gs.SetWasGameRated(false);
  EXPECT_FALSE(gs.wasGameRated());
  EXPECT_EQ(prefs.GetInt("gameRated", 7), 0);
}

TEST_F(GameStorageTest, ColourKeepsRgbAndReadsAlphaOne) {
  gs.SetBaseColor({0.2f, 0.4f, 0.6f, 0.5f});
  EXPECT_EQ(gs.baseColor(), (Color{0.2f, 0.4f, 0.6f, 1.0f}));
  EXPECT_FALSE(t.runtime.prefs().HasKey("baseColor_a"));
}

TEST_F(GameStorageTest, SoundSettingDrivesTheVolume) {
  AudioSource& source = services.audio;
  gs.SetSoundEnabled(false);
  EXPECT_EQ(source.volume(), 0.0f);
  EXPECT_EQ(t.runtime.prefs().GetInt("soundEnabled", 7), 0);
  gs.SetSoundEnabled(true);
  EXPECT_EQ(source.volume(), 1.0f);
}

TEST(GameStorageReopenTest, ValuesSurviveARestartAndAMutedGameStartsMuted) {
  test::TempDir data;
  {
    Runtime runtime(RuntimeConfig{.dataDir = data.path(), .assetRoots = {ISLE_SOURCE_ASSETS}, .logToStderr = false});
    test::GameServices::Build(runtime.scene());
    runtime.Step(0.016f);
    auto& gs = Singleton::Require<GameStorage>();
    gs.SetCurrentAreaIndex(12);
    gs.SetCurrentStageIndex(2);
    gs.SetCoins(-40);  // stored unchanged; the shop checks its own bounds
    gs.SetNIslandUpgrades(5);
    gs.SetBaseColor({1.0f, 0.5f, 0.25f, 1.0f});
    gs.SetSoundEnabled(false);
  }
  Runtime runtime(RuntimeConfig{.dataDir = data.path(), .assetRoots = {ISLE_SOURCE_ASSETS}, .logToStderr = false});
  SceneObject& services = test::GameServices::Build(runtime.scene());
  runtime.Step(0.016f);
  auto& gs = *services.GetComponent<GameStorage>();
  EXPECT_EQ(gs.currentAreaIndex(), 12);
  EXPECT_EQ(gs.currentStageIndex(), 2);
  EXPECT_EQ(gs.coins(), -40);
  EXPECT_EQ(gs.nIslandUpgrades(), 5);
  EXPECT_EQ(gs.baseColor(), (Color{1.0f, 0.5f, 0.25f, 1.0f}));
  EXPECT_EQ(services.GetComponent<AudioSource>()->volume(), 0.0f);
}

TEST_F(GameStorageTest, ASecondServicesObjectDestroysItselfAndEarlierServicesStay) {
  Singleton* first = Singleton::instance();
  ASSERT_EQ(first, services.object.GetComponent<Singleton>());
  t.runtime.LoadScene([](Scene& scene) { test::GameServices::Build(scene); });
  t.Frames(1);
  EXPECT_EQ(Singleton::instance(), first);
  EXPECT_EQ(Singleton::Get<GameStorage>(), &gs);
  int servicesObjects = 0;
  for (const auto& o : t.runtime.scene().objects()) servicesObjects += o->name() == "Services";
  EXPECT_EQ(servicesObjects, 1);
  gs.SetCoins(3);  // still works after the reload
  EXPECT_EQ(gs.coins(), 3);
}

TEST_F(GameStorageTest, SoundManagerPlaysOneShotsAtTheCurrentVolume) {
  SoundManager& sound = services.sound;
  AudioSource& source = services.audio;
  gs.SetSoundEnabled(false);
  sound.PlayHit();
  gs.SetSoundEnabled(true);
  sound.PlaySuccess();
  sound.PlayHit();
  ASSERT_EQ(source.played().size(), 3u);
  EXPECT_EQ(source.played()[0].clip, "hit");
  EXPECT_EQ(source.played()[0].volume, 0.0f);
  EXPECT_EQ(source.played()[1].clip, "success");
  EXPECT_EQ(source.played()[2].volume, 1.0f);
}

/// The message of the logic_error that Require<T> throws, or "" when it returns.
template <class T>
std::string RequireFailure() {
  try {
    Singleton::Require<T>();
  } catch (const std::logic_error& error) {
    return error.what();
  }
  return "";
}

TEST_F(GameStorageTest, RequireReturnsAServiceAndNamesOneThatIsMissing) {
  EXPECT_EQ(&Singleton::Require<GameStorage>(), &gs);
  EXPECT_EQ(RequireFailure<GameStorage>(), "");
  EXPECT_EQ(RequireFailure<LabelTranslator>(), "The services object has no LabelTranslator");
}

TEST(SingletonTest, RequireWithoutAServicesObjectNamesTheServiceItLookedFor) {
  test::TestRuntime t;
  ASSERT_EQ(Singleton::instance(), nullptr);
  EXPECT_EQ(RequireFailure<GameStorage>(), "There is no services object to find GameStorage on");
}

}  // namespace
}  // namespace isle
