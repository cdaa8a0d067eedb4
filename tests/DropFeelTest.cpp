// How fast a drop reaches what it lands on, from the press to the first touch, in game time: on the island
// from the offer height of an empty stack for every kind, and on a stack as the player builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "harness/DropTrial.h"
#include "scene/ObjectCatalog.h"

namespace isle::test {
namespace {

struct DropFeelTest : GameFixture {};

void PrintSpread(const char* what, std::vector<float> times) {
  std::sort(times.begin(), times.end());
  if (times.empty()) return;
  std::printf("press to first contact, %zu drops %s: min %.3f median %.3f max %.3f s\n", times.size(), what,
              static_cast<double>(times.front()), static_cast<double>(times[times.size() / 2]),
              static_cast<double>(times.back()));
}

TEST_F(DropFeelTest, EveryKindReachesTheIslandInAboutHalfASecond) {
  const DropTrial::Support& island = DropTrial::Supports().front();
  std::vector<float> times;
  for (const ObjectDef& def : ObjectCatalog::All()) {
    const DropTrial::Result r = DropTrial::Run(game, island, def.type, 0.0f, 2.0f);
    const std::string kind(Constants::ObjectTypeName(def.type));
    std::printf("press to first contact, %-20s on the island: %.3f s\n", kind.c_str(),
                static_cast<double>(r.contactAfterSeconds));
    ASSERT_GT(r.contactAfterSeconds, 0.0f) << kind;
    EXPECT_LT(r.contactAfterSeconds, 0.65f) << kind;
    times.push_back(r.contactAfterSeconds);
  }
  PrintSpread("on the island", times);
}

// Thrown down faster, a piece must still land dead: restitution is nothing, so any bounce is the solver
// pushing a piece out of what it sank into.
TEST_F(DropFeelTest, LandingsStayDead) {
  for (const DropTrial::Support& support : DropTrial::Supports()) {
    float worst = 0.0f;
    std::string worstKind;
    for (const ObjectDef& def : ObjectCatalog::All()) {
      const DropTrial::Result r = DropTrial::Run(game, support, def.type, 0.0f, 1.5f);
      if (r.reboundSpeed > worst) {
        worst = r.reboundSpeed;
        worstKind = Constants::ObjectTypeName(def.type);
      }
    }
    std::printf("fastest rebound after landing on the %s: %.2f units/s (%s)\n", support.name,
                static_cast<double>(worst), worstKind.c_str());
    EXPECT_LT(worst, 1.0f) << support.name << ": " << worstKind;
  }
}

// Played through the player's own taps: the first stages of the first area, each piece dropped over the
// stack's middle; the time runs from the tap to the piece's first touch.
TEST_F(DropFeelTest, PiecesTappedOntoTheStackLandPromptly) {
  std::vector<float> times;
  for (int stage = 0; stage < Constants::STAGES_PER_AREA; ++stage) {
    PlayStage(stage);
    while (logic.state != GameLogic::LEVEL_COMPLETED && logic.state != GameLogic::OPENING_GIFT) {
      const int before = logic.nObjects;
      ASSERT_TRUE(DropCentred()) << "stage " << stage;
      ObjectController* dropped = renderer.GetLastObjectDropped();
      ASSERT_NE(dropped, nullptr);
      Handle<ObjectController> piece = dropped->handle<ObjectController>();
      const float pressed = now();
      ASSERT_TRUE(game.RunUntil([&] { return !piece || !piece->firstCollision; }, 5.0f));
      times.push_back(now() - pressed);
      ASSERT_TRUE(game.RunUntil([&] { return logic.nObjects == before + 1; }, 15.0f)) << "stage " << stage;
    }
  }
  ASSERT_FALSE(times.empty());
  PrintSpread("tapped onto the stack", times);
  EXPECT_LT(*std::max_element(times.begin(), times.end()), 0.65f);
}

}  // namespace
}  // namespace isle::test
