/*
 * Checks how the game's settings and progress are stored, read back and applied, and how services
 * are found through the singleton. The tests write either through the storage's setters or
 * straight into the preference store, which lets them plant values that the setters would not
 * normally produce, and then read through the getters. They also follow the effects: the sound
 * setting drives the audio volume, unusable values are logged, and everything has to survive a new
 * runtime on the same directory as well as a scene reload.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameServices.h"
#include "TestRuntime.h"
#include "content/Constants.h"
#include "platform/audio/AudioSource.h"
#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"
#include "services/GameStorage.h"
#include "services/LabelTranslator.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"

namespace isle {
namespace {

// The members depend on their order: the runtime must exist before the services are built in it,
// and gs refers into those services. Building them also runs their first frames, so test bodies
// meet services that have already started.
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
      // In each round only the line that names the current key can fail; the other three are false
      // through their second operand. With "highQuality" and 2, for example, only the third line
      // tests anything.
      EXPECT_FALSE(gs.soundEnabled() && std::string(key) == "soundEnabled") << key << "=" << stored;
      EXPECT_FALSE(gs.vibrationEnabled() && std::string(key) == "vibrationEnabled") << key << "=" << stored;
      EXPECT_FALSE(gs.highQuality() && std::string(key) == "highQuality") << key << "=" << stored;
      EXPECT_FALSE(gs.wasGameRated() && std::string(key) == "gameRated") << key << "=" << stored;
    }
    // Each key is left at 1, the one value that reads as true, for the combined check after the
    // loop.
    prefs.SetInt(key, 1);
  }
  EXPECT_TRUE(gs.soundEnabled() && gs.vibrationEnabled() && gs.highQuality() && gs.wasGameRated());
  gs.SetWasGameRated(false);
  EXPECT_FALSE(gs.wasGameRated());
  // The default of 7 tells a stored 0 apart from a missing key, which would return the 7.
  EXPECT_EQ(prefs.GetInt("gameRated", 7), 0);
}

TEST_F(GameStorageTest, ColourKeepsRgbAndReadsAlphaOne) {
  gs.SetBaseColor({0.2f, 0.4f, 0.6f, 0.5f});
  EXPECT_EQ(gs.baseColor(), (Color{0.2f, 0.4f, 0.6f, 1.0f}));
  // Alpha is not stored at all, which is why the 0.5 given above reads back as 1.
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
    // The inner block destroys the first runtime before the second one opens the same directory,
    // as a real restart would.
    Runtime runtime(RuntimeConfig{.dataDir = data.path(), .assetRoots = {ISLE_SOURCE_ASSETS}, .logToStderr = false});
    test::GameServices::Build(runtime.scene());
    runtime.Step(0.016f);
    auto& gs = Singleton::Require<GameStorage>();
    gs.SetCurrentAreaIndex(12);
    gs.SetCurrentStageIndex(2);
    gs.SetCoins(40);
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
  EXPECT_EQ(gs.coins(), 40);
  EXPECT_EQ(gs.nIslandUpgrades(), 5);
  EXPECT_EQ(gs.baseColor(), (Color{1.0f, 0.5f, 0.25f, 1.0f}));
  // No setter has run in this runtime, so the silence comes from the stored setting being applied
  // at start-up.
  EXPECT_EQ(services.GetComponent<AudioSource>()->volume(), 0.0f);
}

// Ties the upper limit to the price table, so each upgrade that can be bought has a price; adding
// one to either side alone stops the build.
static_assert(GameStorage::MAX_ISLAND_UPGRADES == static_cast<std::int32_t>(Constants::COST_PER_UPGRADE.size()));

// A hand-edited or hostile save: every value outside what the game can use is brought into range as it is
// read, and said once with its key, however often it is read (some are read every frame).
TEST_F(GameStorageTest, StoredValuesOutOfRangeAreClampedAndReportedOnce) {
  PrefStore& prefs = t.runtime.prefs();
  // One stored value, the getter that reads it and the result expected. Results are held as float
  // so that whole numbers, colour channels and switches fit the same table.
  struct Case {
    const char* key;
    PrefStore::Value stored;
    std::function<float()> read;
    float expected;
  };
  // Wraps an integer getter of gs, passed as a member pointer, into a callable that returns float.
  const auto ints = [&](auto getter) { return [this, getter] { return static_cast<float>((gs.*getter)()); }; };
  // Coins, upgrades and colours go to the nearest limit, so 999 upgrades read as 14, while an
  // unusable area falls back to 0, even when it is too large. A number stored with the wrong type,
  // such as 3.0f for an area, keeps its value but is reported as well.
  const std::vector<Case> cases = {
      {"coins", -1000, ints(&GameStorage::coins), 0},
      {"coins", std::numeric_limits<std::int32_t>::max(), ints(&GameStorage::coins), GameStorage::MAX_COINS},
      {"nIslandUpgrades", 999, ints(&GameStorage::nIslandUpgrades), 14},
      {"nIslandUpgrades", -5, ints(&GameStorage::nIslandUpgrades), 0},
      {"currentArea", 3.0f, ints(&GameStorage::currentAreaIndex), 3},
      {"currentArea", std::numeric_limits<std::int32_t>::max(), ints(&GameStorage::currentAreaIndex), 0},
      {"currentArea", -4, ints(&GameStorage::currentAreaIndex), 0},
      {"currentArea", std::numeric_limits<float>::quiet_NaN(), ints(&GameStorage::currentAreaIndex), 0},
      {"currentStage", 2.0f, ints(&GameStorage::currentStageIndex), 2},
      {"baseColor_r", 5.0f, [this] { return gs.baseColor().r; }, 1.0f},
      {"baseColor_g", -2.0f, [this] { return gs.baseColor().g; }, 0.0f},
      {"soundEnabled", 1.0f, [this] { return gs.soundEnabled() ? 1.0f : 0.0f; }, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + testing::PrintToString(c.stored));
    // Cleared for each case, so the count below covers only the message of the current value.
    t.runtime.log().ClearLines();
    if (const auto* i = std::get_if<std::int32_t>(&c.stored)) {
      prefs.SetInt(c.key, *i);
    } else {
      prefs.SetFloat(c.key, std::get<float>(c.stored));
    }
    // Reading three times shows that the value stays corrected and that repeated reads add no
    // further message.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(c.read(), c.expected);
    const auto lines = t.runtime.log().lines();
    ASSERT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& line) { return line.find("Stored preference") != std::string::npos; }),
        1)
        << testing::PrintToString(lines);
    EXPECT_THAT(lines, testing::Contains(testing::StartsWith(std::string("Stored preference ") + c.key + " holds")));
    // Leaves a usable value for the cases that follow: colour channels end as the float 1, all
    // other keys as the integer 0.
    prefs.SetInt(c.key, 0);
    prefs.SetFloat(c.key, 1.0f);
    if (std::string(c.key).rfind("baseColor", 0) != 0) prefs.SetInt(c.key, 0);
  }
  // A value in range says nothing.
  t.runtime.log().ClearLines();
  prefs.SetInt("coins", 500);
  EXPECT_EQ(gs.coins(), 500);
  EXPECT_TRUE(t.runtime.log().lines().empty()) << testing::PrintToString(t.runtime.log().lines());
}

TEST_F(GameStorageTest, ASecondServicesObjectDestroysItselfAndEarlierServicesStay) {
  Singleton* first = Singleton::instance();
  ASSERT_EQ(first, services.object.GetComponent<Singleton>());
  t.runtime.LoadScene([](Scene& scene) { test::GameServices::Build(scene); });
  // The second services object removes itself in this frame; until then the scene may hold both.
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
  // A muted sound is still played, only at volume 0, so it appears in the list as the first of
  // three entries.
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
  // The fixture's services object is built without this component, so the message must name it.
  EXPECT_EQ(RequireFailure<LabelTranslator>(), "The services object has no LabelTranslator");
}

TEST(SingletonTest, RequireWithoutAServicesObjectNamesTheServiceItLookedFor) {
  test::TestRuntime t;
  // The instance pointer is shared across the process, so this also requires that services built
  // by earlier tests have cleared it.
  ASSERT_EQ(Singleton::instance(), nullptr);
  // The wording differs from that for a missing component, so a failure tells whether the whole
  // object or just one service is absent.
  EXPECT_EQ(RequireFailure<GameStorage>(), "There is no services object to find GameStorage on");
}

}  // namespace
}  // namespace isle
