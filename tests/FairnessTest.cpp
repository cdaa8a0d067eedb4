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

// A cone does not stay on its point: dropped centred on a plank, the ice cream settles within the usual rest
// time (it used to balance on its tip with its body asleep until the 10 s timeout counted it), and wherever it
// settles it is not left standing on the tip.
TEST_F(FairnessTest, TheIceCreamSettlesWithinTheRestTimeAndNeverStaysOnItsTip) {
  for (const DropTrial::Support& support : DropTrial::Supports()) {
    for (float offset : {0.0f, 0.2f}) {
      const std::string where = Case(support, Type::ICE_CREAM, offset);
      const DropTrial::Result r = DropTrial::Run(game, support, Type::ICE_CREAM, offset, 8.0f);
      EXPECT_TRUE(r.countedAtRest) << where;
      EXPECT_LT(r.countedAfterSeconds, 3.0f) << where;
      EXPECT_TRUE(r.stayed) << where << " tilt " << r.tiltAtEnd;
      EXPECT_LT(r.tiltWhenCounted, 5.0f) << where << ": counted while leaning";
    }
  }
}

// A player sees a symmetric cone: drops the same distance either side of a support's middle end mirrored.
TEST_F(FairnessTest, TheIceCreamLandsTheSameWayEitherSideOfTheMiddle) {
  for (const DropTrial::Support& support : DropTrial::Supports()) {
    // Not at the very edge, where the support's own settling a few hundredths off its middle decides.
    for (float offset : {0.3f, support.halfTop * 0.6f, support.halfTop + 0.3f}) {
      const DropTrial::Result right = DropTrial::Run(game, support, Type::ICE_CREAM, offset, 6.0f);
      const DropTrial::Result left = DropTrial::Run(game, support, Type::ICE_CREAM, -offset, 6.0f);
      const std::string where = Case(support, Type::ICE_CREAM, offset);
      EXPECT_EQ(right.stayed, left.stayed) << where;
      EXPECT_NEAR(right.driftX, -left.driftX, 0.1f) << where;
      EXPECT_NEAR(right.tiltAtEnd, left.tiltAtEnd, 3.0f) << where;
      EXPECT_EQ(right.countedAtRest, left.countedAtRest) << where;
    }
  }
}

// Whatever rests on a support and is counted standing stands level: a piece left leaning on a support makes
// the next drop luck. A shelf that cannot carry a kind level is not authored under it (a bench or a bridge on a
// car's roof rests tilted once a leg is past the roof), so only the pairs stages build are held to it.
TEST_F(FairnessTest, NothingRestsTiltedOnASupportItIsStackedOn) {
  for (const DropTrial::Support& support : DropTrial::Supports()) {
    for (const ObjectDef& def : ObjectCatalog::All()) {
      const bool shelf = def.type == Type::BENCH || def.type == Type::MEDIEVAL_BRIDGE || def.type == Type::CAR ||
                         def.type == Type::CAR_BLACK;
      if (shelf && support.kind && (*support.kind == Type::CAR || *support.kind == Type::CAR_BLACK)) continue;
      for (float share : {0.35f, 0.7f}) {
        const float offset = support.halfTop * share;
        const DropTrial::Result r = DropTrial::Run(game, support, def.type, offset, 6.0f);
        if (!(r.stayed && r.countedAtRest && r.supportStayed)) continue;
        EXPECT_LT(r.tiltAtEnd, 5.0f) << Case(support, def.type, offset) << " rests tilted";
      }
    }
  }
}

// A piece set down on a head either stays or clearly falls; it is never left balanced on one point for the
// stage's 10 s timeout to count. Dropped exactly centred, where nothing tips it, it must still be decided
// within the usual rest time.
TEST_F(FairnessTest, WhatIsSetOnAHeadIsDecidedWithinTheRestTime) {
  const struct {
    Type under;
    Type over;
  } pairs[] = {{Type::STATUE_APHRODITE, Type::STATUE_APHRODITE},
               {Type::CHESS_PIECE_WHITE, Type::CHESS_PIECE_BLACK},
               {Type::CHESS_PIECE_BLACK, Type::WOOD}};
  for (const auto& pair : pairs) {
    const std::string name(Constants::ObjectTypeName(pair.under));
    const DropTrial::Support head{name.c_str(), pair.under, 0.0f};
    const DropTrial::Result r = DropTrial::Run(game, head, pair.over, 0.0f, 6.0f);
    const std::string where = Case(head, pair.over, 0.0f);
    EXPECT_TRUE(r.countedAtRest) << where;
    EXPECT_LT(r.countedAfterSeconds, 4.0f) << where;
    if (r.stayed && r.supportStayed) {
      EXPECT_LT(r.tiltAtEnd, 5.0f) << where;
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
