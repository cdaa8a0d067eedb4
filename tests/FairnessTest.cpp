// Every kind dropped onto the island, a crate, a plank, a bench and a car, centred and at offsets, with the
// game's own templates in real physics: a drop stays or falls as its shape says it should.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "harness/DropTrial.h"
#include "scene/ObjectCatalog.h"

namespace isle::test {
namespace {

using Type = Constants::ObjectType;

// Kinds that stand on a flat foot under their centre of mass: they stay while that centre is over the
// support's top and fall once it is past the edge.
const std::vector<Type> FLAT_FOOTED = {
    Type::WOOD,
    Type::CRATE,
    Type::BARREL,
    Type::HAMBURGER,
    Type::GIFT,
    Type::ROCK,
    Type::LAMPPOST,
    Type::GREEK_COLUMN,
    Type::GREEK_ROOF_SUPPORT,
    Type::STATUE_APHRODITE,
    Type::CHESS_PIECE_WHITE,
    Type::CHESS_PIECE_BLACK,
    Type::GREEK_ROOF,
};

std::string Case(const DropTrial::Support& support, Type kind, float offset) {
  return std::string(Constants::ObjectTypeName(kind)) + " on " + support.name + " at " + std::to_string(offset);
}

struct FairnessTest : GameFixture {};

TEST_F(FairnessTest, EveryKindButTheIceCreamStaysWhenDroppedCentredOnEverySupport) {
  for (const DropTrial::Support& support : DropTrial::Supports()) {
    for (const ObjectDef& def : ObjectCatalog::All()) {
      if (def.type == Type::ICE_CREAM) continue;
      const DropTrial::Result r = DropTrial::Run(game, support, def.type, 0.0f, 6.0f);
      const std::string where = Case(support, def.type, 0.0f);
      EXPECT_TRUE(r.supportStayed) << where;
      EXPECT_TRUE(r.stayed) << where << " tilt " << r.tiltAtEnd;
      EXPECT_TRUE(r.countedAtRest) << where;
      // Settles, not rocks: counted within three seconds of the drop (the fall from y = 7 takes about half a second).
      EXPECT_LT(r.countedAfterSeconds, 3.0f) << where;
      // Stands the way it looks, and stays where it landed.
      EXPECT_LT(r.tiltAtEnd, 5.0f) << where;
      EXPECT_LT(std::abs(r.driftX), 0.25f) << where;
    }
  }
}

TEST_F(FairnessTest, FlatFootedKindsStayOverTheTopAndFallPastItsEdge) {
  for (const DropTrial::Support& support : DropTrial::Supports()) {
    for (Type kind : FLAT_FOOTED) {
      const float inside = support.halfTop * 0.6f;
      const DropTrial::Result in = DropTrial::Run(game, support, kind, inside, 6.0f);
      EXPECT_TRUE(in.stayed && in.countedAtRest && in.supportStayed) << Case(support, kind, inside);
      // A car's bonnet catches what tips off its roof, so only the flat supports are tried past the edge.
      if (support.kind == Type::CAR) continue;
      const float past = support.halfTop + 0.35f;
      const DropTrial::Result out = DropTrial::Run(game, support, kind, past, 6.0f);
      EXPECT_FALSE(out.stayed) << Case(support, kind, past);
    }
  }
}

// On its tip the ice cream turns too slowly to fail the rest speeds for seconds, then falls: it must never be
// counted while it still stands.
TEST_F(FairnessTest, TheIceCreamIsNeverCountedWhileItBalancesOnItsTip) {
  for (const DropTrial::Support& support : DropTrial::Supports()) {
    for (float offset : {0.0f, 0.2f}) {
      const DropTrial::Result r = DropTrial::Run(game, support, Type::ICE_CREAM, offset, 8.0f);
      if (r.countedAtRest) {
        EXPECT_GT(r.tiltWhenCounted, 25.0f) << Case(support, Type::ICE_CREAM, offset);
      }
      EXPECT_FALSE(r.stayed) << Case(support, Type::ICE_CREAM, offset);
    }
  }
}

TEST_F(FairnessTest, ABenchOnACarRestsLevelWhereverItLandsOnTheRoof) {
  const DropTrial::Support& car = DropTrial::Supports().back();
  ASSERT_EQ(car.kind, Type::CAR);
  for (float offset : {0.0f, 0.1f, -0.1f}) {
    const DropTrial::Result r = DropTrial::Run(game, car, Type::BENCH, offset, 6.0f);
    EXPECT_TRUE(r.stayed) << offset;
    EXPECT_LT(r.tiltAtEnd, 2.0f) << offset;
  }
}

}  // namespace
}  // namespace isle::test
