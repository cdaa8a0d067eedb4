// Landings that sound of what landed and of how hard, a light sound on release and a tone that climbs with
// a streak of centred drops: the synthesised clips themselves, the manager's choice among them, and the
// game playing them through its own taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "GameServices.h"
#include "platform/audio/AudioSource.h"
#include "scene/SoundClips.h"

namespace isle::test {
namespace {

using Landing = SoundManager::Landing;
constexpr Landing KINDS[] = {Landing::WOOD, Landing::METAL, Landing::STONE, Landing::SOFT};

double Rms(const AudioClip& clip) {
  double sum = 0.0;
  for (std::int16_t s : clip.samples) sum += static_cast<double>(s) * s;
  return clip.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(clip.samples.size()));
}

/// Sign changes per second over the first 50 ms: a rough pitch.
double Crossings(const AudioClip& clip) {
  const std::size_t n = std::min<std::size_t>(clip.samples.size(), static_cast<std::size_t>(clip.sampleRate / 20));
  int count = 0;
  for (std::size_t i = 1; i < n; ++i) count += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
  return count * 20.0;
}

TEST(SoundClipsTest, LandingsFollowTheKindAndTheImpact) {
  std::set<std::vector<std::int16_t>> distinct;
  for (Landing kind : KINDS) {
    const auto soft = SoundClips::Landing(kind, 0, 2);
    const auto hard = SoundClips::Landing(kind, SoundManager::N_LANDING_STRENGTHS - 1, 2);
    EXPECT_GT(Rms(*hard), 1.6 * Rms(*soft)) << soft->name << " against " << hard->name;
    const auto low = SoundClips::Landing(kind, 1, 0);
    const auto high = SoundClips::Landing(kind, 1, SoundManager::N_LANDING_PITCHES - 1);
    EXPECT_NE(low->samples, high->samples) << low->name;
    for (int s = 0; s < SoundManager::N_LANDING_STRENGTHS; ++s) {
      for (int p = 0; p < SoundManager::N_LANDING_PITCHES; ++p) {
        distinct.insert(SoundClips::Landing(kind, s, p)->samples);
        EXPECT_LE(SoundClips::Landing(kind, s, p)->samples.size(), static_cast<std::size_t>(44100 / 2));
      }
    }
  }
  EXPECT_EQ(distinct.size(), 4u * SoundManager::N_LANDING_STRENGTHS * SoundManager::N_LANDING_PITCHES)
      << "no two clips of the bank alike";
  // Each stuff has its own colour: metal rings high, soft things thump low.
  const double metal = Crossings(*SoundClips::Landing(Landing::METAL, 1, 2));
  const double wood = Crossings(*SoundClips::Landing(Landing::WOOD, 1, 2));
  const double soft = Crossings(*SoundClips::Landing(Landing::SOFT, 1, 2));
  EXPECT_GT(metal, 1.5 * wood);
  EXPECT_GT(wood, soft);
  EXPECT_GT(SoundClips::Landing(Landing::METAL, 1, 2)->samples.size(),
            SoundClips::Landing(Landing::WOOD, 1, 2)->samples.size())
      << "metal rings on";
}

TEST(SoundClipsTest, TheStreakToneClimbsAndTheReleaseIsLight) {
  double previous = 0.0;
  for (int step = 0; step < SoundClips::N_STREAK_STEPS; ++step) {
    const double pitch = Crossings(*SoundClips::Streak(step));
    EXPECT_GT(pitch, previous) << SoundClips::Streak(step)->name;
    previous = pitch;
  }
  EXPECT_EQ(SoundClips::Streak(99)->name, "streak-8");
  EXPECT_LT(Rms(*SoundClips::Release()), 0.8 * Rms(*SoundClips::Landing(Landing::WOOD, 0, 2)))
      << "quieter than the softest landing";
}

TEST(SoundManagerLandingTest, LandingsInARowNeverRepeatAndFollowTheSoundSetting) {
  TestRuntime t;
  GameServices services(t);
  SoundManager& sound = services.sound;
  const AudioSource& source = services.audio;
  for (int i = 0; i < 6; ++i) sound.PlayLanding(Landing::WOOD, 0.5f);
  services.gs.SetSoundEnabled(false);
  sound.PlayLanding(Landing::STONE, 1.0f);
  sound.PlayRelease();
  services.gs.SetSoundEnabled(true);
  sound.PlayStreak(1);
  sound.PlayStreak(3);
  sound.PlayStreak(40);
  const auto& played = source.played();
  ASSERT_EQ(played.size(), 11u);
  for (std::size_t i = 1; i < 6; ++i) {
    EXPECT_NE(played[i].clip, played[i - 1].clip) << "two landings in a row alike";
    EXPECT_TRUE(played[i].clip.starts_with("hit-wood-2-")) << played[i].clip;
  }
  EXPECT_TRUE(played[6].clip.starts_with("hit-stone-3-")) << played[6].clip;
  EXPECT_EQ(played[6].volume, 0.0f);
  EXPECT_EQ(played[7].clip, "release");
  EXPECT_EQ(played[7].volume, 0.0f);
  EXPECT_EQ(played[8].clip, "streak-1");
  EXPECT_EQ(played[9].clip, "streak-3");
  EXPECT_EQ(played[10].clip, "streak-8");
  EXPECT_EQ(played[10].volume, 1.0f);
}

struct GameSoundTest : GameFixture {};

// Centred drops in a row, through the player's taps: each lets go with the release sound, lands with a knock
// that changes from one landing to the next, and climbs the streak's tone.
TEST_F(GameSoundTest, AStreakOfCentredDropsSoundsItsWayUp) {
  PlayStage(2);
  for (int i = 0; i < 3; ++i) {
    const int before = logic.nObjects;
    ASSERT_TRUE(DropCentred());
    ASSERT_TRUE(game.RunUntil([&] { return logic.nObjects == before + 1; }, 15.0f));
  }
  std::vector<std::string> landings, streak;
  long releases = 0;
  for (const std::string& s : game.sounds()) {
    if (s.starts_with("hit-")) landings.push_back(s);
    if (s.starts_with("streak-")) streak.push_back(s);
    releases += s == "release";
  }
  EXPECT_EQ(releases, 3);
  ASSERT_EQ(landings.size(), 3u);
  EXPECT_NE(landings[0], landings[1]);
  EXPECT_NE(landings[1], landings[2]);
  EXPECT_EQ(streak, (std::vector<std::string>{"streak-1", "streak-2", "streak-3"}));
}

}  // namespace
}  // namespace isle::test
