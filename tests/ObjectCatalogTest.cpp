#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "content/Constants.h"
#include "scene/IslandDef.h"
#include "scene/ObjectCatalog.h"
#include "scene/ObjectDef.h"

namespace isle {
namespace {

using Type = Constants::ObjectType;

constexpr float EPS = 1e-4f;

/// Body and lid together: what the player sees and what the measurements of the stack see.
std::vector<PartDef> AllParts(const ObjectDef& def) {
  std::vector<PartDef> parts = def.parts;
  parts.insert(parts.end(), def.lidParts.begin(), def.lidParts.end());
  return parts;
}

std::vector<PartDef> Colliders(const ObjectDef& def) {
  std::vector<PartDef> colliders;
  for (const PartDef& part : AllParts(def)) {
    if (part.collider) colliders.push_back(part);
  }
  return colliders;
}

TEST(PartDefTest, BoundsFollowSizeRotationAndOffset) {
  PartDef wheel;
  wheel.primitive = Primitive::CYLINDER;
  wheel.size = {0.6f, 0.25f, 0.6f};
  wheel.rotationDegrees = {90.0f, 0.0f, 0.0f};
  wheel.offset = {1.0f, 0.3f, -0.55f};
  const Bounds bounds = wheel.LocalBounds();
  EXPECT_NEAR(bounds.size().x, 0.6f, EPS);
  EXPECT_NEAR(bounds.size().y, 0.6f, EPS);
  EXPECT_NEAR(bounds.size().z, 0.25f, EPS);  // the axle now runs across the play plane
  EXPECT_NEAR(bounds.center().x, 1.0f, EPS);
  EXPECT_NEAR(bounds.center().z, -0.55f, EPS);
}

// The order decides every turned part's shape; the renderer and the colliders must read it the same way.
TEST(PartDefTest, EulerAnglesApplyAboutZThenXThenY) {
  PartDef part;
  part.size = {1.0f, 2.0f, 3.0f};
  part.rotationDegrees = {90.0f, 90.0f, 0.0f};
  // About x first: (1, 3, 2); then about y: (2, 3, 1). Applied y first it would end as (3, 1, 2).
  const glm::vec3 size = part.LocalBounds().size();
  EXPECT_NEAR(size.x, 2.0f, EPS);
  EXPECT_NEAR(size.y, 3.0f, EPS);
  EXPECT_NEAR(size.z, 1.0f, EPS);

  part.size = {1.0f, 2.0f, 1.0f};
  part.rotationDegrees = {0.0f, 0.0f, 90.0f};
  EXPECT_NEAR(part.LocalBounds().size().x, 2.0f, EPS);
}

TEST(ObjectCatalogTest, OneDefinitionForEachKindAStageCanHold) {
  const std::vector<ObjectDef>& all = ObjectCatalog::All();
  EXPECT_EQ(all.size(), 19u);
  std::vector<Type> listed;
  for (const ObjectDef& def : all) listed.push_back(def.type);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  for (Type type : Constants::AllObjectTypes()) {
    const ObjectDef* def = ObjectCatalog::Find(type);
    if (!Constants::HasTemplate(type)) {
      EXPECT_EQ(def, nullptr) << type;
      continue;
    }
    ASSERT_NE(def, nullptr) << type;
    EXPECT_EQ(def->type, type);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), type), 1) << type;
  }
  EXPECT_EQ(ObjectCatalog::Find(Type{99}), nullptr);
}

TEST(ObjectCatalogTest, NamesAreUniqueAndPartNamesUniqueWithinEachObject) {
  std::set<std::string> names;
  for (const ObjectDef& def : ObjectCatalog::All()) {
    EXPECT_FALSE(def.name.empty());
    EXPECT_TRUE(names.insert(def.name).second) << def.name;
    std::set<std::string> partNames;
    for (const PartDef& part : AllParts(def)) {
      EXPECT_FALSE(part.name.empty()) << def.name;
      EXPECT_TRUE(partNames.insert(part.name).second) << def.name << "." << part.name;
    }
  }
}

TEST(ObjectCatalogTest, MassesAreRelativeToTheCrate) {
  EXPECT_FLOAT_EQ(ObjectCatalog::Find(Type::CRATE)->mass, 1.0f);
  EXPECT_FLOAT_EQ(ObjectCatalog::Find(Type::CAR)->mass, ObjectCatalog::Find(Type::CAR_BLACK)->mass);
  EXPECT_GT(ObjectCatalog::Find(Type::CAR)->mass, ObjectCatalog::Find(Type::CRATE)->mass);
  EXPECT_LT(ObjectCatalog::Find(Type::WOOD)->mass, ObjectCatalog::Find(Type::CRATE)->mass);
  for (const ObjectDef& def : ObjectCatalog::All()) {
    EXPECT_GT(def.mass, 0.0f) << def.name;
    EXPECT_LE(def.mass, 5.0f) << def.name;
  }
}

// Physics builds its compound shape from these parts and has no shape for a torus, a wedge, an ellipsoid or
// an oval cylinder.
TEST(ObjectCatalogTest, EveryColliderPartHasAShapeThePhysicsCanBuild) {
  for (const ObjectDef& def : ObjectCatalog::All()) {
    EXPECT_FALSE(Colliders(def).empty()) << def.name;
    for (const PartDef& part : AllParts(def)) {
      const std::string where = def.name + "." + part.name;
      EXPECT_GT(part.size.x, 0.0f) << where;
      EXPECT_GT(part.size.y, 0.0f) << where;
      EXPECT_GT(part.size.z, 0.0f) << where;
      if (!part.collider) continue;
      switch (part.primitive) {
        case Primitive::TORUS:
        case Primitive::WEDGE:
          ADD_FAILURE() << where << " collides but has no collider shape";
          break;
        case Primitive::SPHERE:
          EXPECT_FLOAT_EQ(part.size.x, part.size.y) << where;
          EXPECT_FLOAT_EQ(part.size.x, part.size.z) << where;
          break;
        case Primitive::CAPSULE:
          EXPECT_GE(part.size.y, part.size.x) << where;
          [[fallthrough]];
        case Primitive::CYLINDER:
        case Primitive::CONE:
          EXPECT_FLOAT_EQ(part.size.x, part.size.z) << where;
          break;
        case Primitive::BOX:
        case Primitive::ROUNDED_BOX:
          break;
      }
    }
  }
}

TEST(ObjectCatalogTest, EachShapeIsCentredOnItsOrigin) {
  for (const ObjectDef& def : ObjectCatalog::All()) {
    const glm::vec3 centre = BoundsOf(AllParts(def)).center();
    EXPECT_NEAR(centre.x, 0.0f, EPS) << def.name;
    EXPECT_NEAR(centre.y, 0.0f, EPS) << def.name;
    EXPECT_NEAR(centre.z, 0.0f, EPS) << def.name;
  }
}

// An object rests on its colliders: if they stopped short of the drawn bottom it would sink into what it
// lands on, and a flat top that the colliders miss lets the next object sink into it.
TEST(ObjectCatalogTest, CollidersReachTheDrawnBottomAndTheFlatTops) {
  const std::set<Type> flatTops = {Type::CAR,
                                   Type::WOOD,
                                   Type::CRATE,
                                   Type::BENCH,
                                   Type::BARREL,
                                   Type::GREEK_COLUMN,
                                   Type::HAMBURGER,
                                   Type::GREEK_ROOF_SUPPORT,
                                   Type::MEDIEVAL_BRIDGE};
  for (const ObjectDef& def : ObjectCatalog::All()) {
    const Bounds drawn = BoundsOf(AllParts(def));
    const Bounds touching = BoundsOf(Colliders(def));
    EXPECT_NEAR(touching.min.y, drawn.min.y, 0.02f) << def.name;
    if (flatTops.count(def.type) != 0) {
      EXPECT_NEAR(touching.max.y, drawn.max.y, 0.02f) << def.name;
    }
  }
}

TEST(ObjectCatalogTest, TrailsStartOnTheObjectAndTheBlobShadowCoversItsFootprint) {
  for (const ObjectDef& def : ObjectCatalog::All()) {
    const Bounds drawn = BoundsOf(AllParts(def));
    EXPECT_FALSE(def.trailPoints.empty()) << def.name;
    const Bounds near{drawn.min - glm::vec3(EPS), drawn.max + glm::vec3(EPS)};
    for (const glm::vec3& point : def.trailPoints) {
      EXPECT_TRUE(near.Contains(point)) << def.name << " (" << point.x << ", " << point.y << ", " << point.z << ")";
    }
    EXPECT_NEAR(def.blobShadowSize, std::max(drawn.size().x, drawn.size().z), EPS) << def.name;
  }
}

TEST(ObjectCatalogTest, OnlyTheGiftHasALidAndItSitsOnTheBody) {
  for (const ObjectDef& def : ObjectCatalog::All()) {
    if (def.type != Type::GIFT) {
      EXPECT_TRUE(def.lidParts.empty()) << def.name;
    }
  }
  const ObjectDef& gift = *ObjectCatalog::Find(Type::GIFT);
  ASSERT_FALSE(gift.lidParts.empty());
  const Bounds body = BoundsOf(gift.parts);
  const Bounds lid = BoundsOf(gift.lidParts);
  // Lifting the lid must leave nothing of it behind in the body.
  EXPECT_GE(lid.min.y, body.max.y - EPS);
  EXPECT_TRUE(std::any_of(gift.lidParts.begin(), gift.lidParts.end(), [](const PartDef& p) { return p.collider; }));
}

struct SizeCase {
  Type type;
  float length;  // along x, the sweep
  float height;  // along y
  float depth;   // along z, across the play plane
  float tolerance;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.type; }

class ObjectSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(ObjectSizeTest, DrawnSizeMatchesTheThing) {
  const SizeCase& c = GetParam();
  const ObjectDef* def = ObjectCatalog::Find(c.type);
  ASSERT_NE(def, nullptr);
  const Bounds drawn = BoundsOf(AllParts(*def));
  EXPECT_NEAR(drawn.size().x, c.length, c.tolerance) << def->name;
  EXPECT_NEAR(drawn.size().y, c.height, c.tolerance) << def->name;
  EXPECT_NEAR(drawn.size().z, c.depth, c.tolerance) << def->name;
  // The stack measures an object by the level y = 0 and its mesh bounds; centred shapes measure their height.
  EXPECT_NEAR(std::max(drawn.max.y, 0.0f) - std::min(drawn.min.y, 0.0f), drawn.size().y, EPS);
}

const SizeCase SIZE_CASES[] = {
    {Type::CAR, 3.0f, 1.3f, 1.4f, 0.1f},
    {Type::CAR_BLACK, 3.0f, 1.3f, 1.4f, 0.1f},
    {Type::WOOD, 2.4f, 0.4f, 0.8f, 0.05f},
    {Type::CRATE, 1.0f, 1.0f, 1.0f, 0.1f},
    {Type::BARREL, 0.9f, 1.2f, 0.9f, 0.05f},
    {Type::BENCH, 2.0f, 1.0f, 0.8f, 0.05f},
    {Type::ROCK, 1.2f, 1.0f, 1.1f, 0.2f},
    {Type::CHESS_PIECE_WHITE, 0.8f, 1.6f, 0.8f, 0.05f},
    {Type::CHESS_PIECE_BLACK, 0.8f, 1.6f, 0.8f, 0.05f},
    {Type::GREEK_COLUMN, 0.9f, 3.0f, 0.9f, 0.05f},
    {Type::GREEK_ROOF_SUPPORT, 3.0f, 0.5f, 1.0f, 0.05f},
    {Type::GREEK_ROOF, 3.2f, 1.0f, 1.1f, 0.05f},
    {Type::STATUE_APHRODITE, 0.9f, 2.4f, 0.9f, 0.05f},
    {Type::COW, 2.0f, 1.3f, 0.8f, 0.12f},
    {Type::MEDIEVAL_BRIDGE, 3.0f, 1.2f, 1.0f, 0.05f},
    {Type::LAMPPOST, 0.5f, 2.6f, 0.5f, 0.05f},
    {Type::ICE_CREAM, 0.7f, 1.6f, 0.7f, 0.07f},
    {Type::HAMBURGER, 1.2f, 0.9f, 1.2f, 0.05f},
    {Type::GIFT, 1.0f, 1.2f, 1.0f, 0.05f},  // a unit box with its bow on top
};

INSTANTIATE_TEST_SUITE_P(AllKinds, ObjectSizeTest, testing::ValuesIn(SIZE_CASES));

TEST(ObjectSizeTableTest, CoversEveryKind) {
  std::set<Type> covered;
  for (const SizeCase& c : SIZE_CASES) covered.insert(c.type);
  for (const ObjectDef& def : ObjectCatalog::All()) EXPECT_EQ(covered.count(def.type), 1u) << def.name;
}

// ---- The island ----

/// Where a decoration stands: its local frame in island coordinates.
glm::mat4 Placement(const DecorationDef& decoration) {
  return glm::rotate(glm::translate(glm::mat4(1.0f), decoration.position), glm::radians(decoration.yawDegrees),
                     glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::vec2 Ground(const glm::mat4& m, float x, float z, float w) {
  const glm::vec4 p = m * glm::vec4(x, 0.0f, z, w);
  return {p.x, p.z};
}

/// A box's shadow on the ground plane, in island coordinates: a turned rectangle.
struct Footprint {
  glm::vec2 centre;
  glm::vec2 axes[2];
  glm::vec2 half;
};

Footprint FootprintOf(const DecorationDef& decoration, const Bounds& local) {
  const glm::mat4 place = Placement(decoration);
  const glm::vec3 c = local.center();
  const glm::vec3 h = local.size() * 0.5f;
  return {
      Ground(place, c.x, c.z, 1.0f), {Ground(place, 1.0f, 0.0f, 0.0f), Ground(place, 0.0f, 1.0f, 0.0f)}, {h.x, h.z}};
}

/// Separating axes: two rectangles are apart when some edge direction of either separates them.
bool Apart(const Footprint& a, const Footprint& b) {
  const auto reach = [](const Footprint& f, const glm::vec2& axis) {
    return f.half.x * std::abs(glm::dot(axis, f.axes[0])) + f.half.y * std::abs(glm::dot(axis, f.axes[1]));
  };
  for (const Footprint* f : {&a, &b}) {
    for (const glm::vec2& axis : f->axes) {
      if (std::abs(glm::dot(axis, b.centre - a.centre)) >= reach(a, axis) + reach(b, axis)) return true;
    }
  }
  return false;
}

/// Distance in the ground plane from the island's centre to the nearest point of a part.
float DistanceFromCentre(const DecorationDef& decoration, const PartDef& part) {
  const glm::vec2 centre = Ground(glm::inverse(Placement(decoration)), 0.0f, 0.0f, 1.0f);
  const Bounds box = part.LocalBounds();
  const glm::vec2 nearest{std::clamp(centre.x, box.min.x, box.max.x), std::clamp(centre.y, box.min.z, box.max.z)};
  return glm::length(centre - nearest);
}

/// Distance in the ground plane from the island's centre to the farthest corner of a part.
float ReachFromCentre(const DecorationDef& decoration, const PartDef& part) {
  const Bounds box = part.LocalBounds();
  float reach = 0.0f;
  for (float x : {box.min.x, box.max.x}) {
    for (float z : {box.min.z, box.max.z}) {
      reach = std::max(reach, glm::length(Ground(Placement(decoration), x, z, 1.0f)));
    }
  }
  return reach;
}

TEST(IslandDefTest, BaseIsAboutEightWideWithItsTopOneAboveTheWater) {
  const IslandDef& island = IslandDef::Get();
  EXPECT_NEAR(island.topRadius, 4.0f, 0.5f);
  EXPECT_NEAR(island.topHeight - island.waterLevel, 1.0f, 0.2f);
  EXPECT_FLOAT_EQ(island.waterLevel, 0.0f);

  const PartDef& collider = island.baseCollider;
  EXPECT_TRUE(collider.collider);
  // Flat to the rim in the play plane, as the grass looks: a round collider tipped flat feet.
  EXPECT_EQ(collider.primitive, Primitive::BOX);
  const Bounds solid = collider.LocalBounds();
  EXPECT_NEAR(solid.max.y, island.topHeight, EPS);
  EXPECT_NEAR(solid.size().x, 2.0f * island.topRadius, EPS);
  EXPECT_LT(solid.min.y, island.waterLevel);  // nothing slips in under the rim above the water

  ASSERT_FALSE(island.baseParts.empty());
  ASSERT_LT(island.tintedPart, island.baseParts.size());
  const Bounds drawn = BoundsOf(island.baseParts);
  // Objects rest on the collider: the drawn top must be where they rest.
  EXPECT_NEAR(drawn.max.y, island.topHeight, EPS);
  EXPECT_NEAR(island.baseParts[island.tintedPart].LocalBounds().max.y, island.topHeight, EPS);
  EXPECT_LT(drawn.min.y, island.waterLevel - 1.0f);  // the underside hangs into the water
  for (const PartDef& part : island.baseParts) EXPECT_FALSE(part.collider) << part.name;

  EXPECT_FALSE(island.water.collider);
  EXPECT_NEAR(island.water.LocalBounds().max.y, island.waterLevel, EPS);
  EXPECT_GT(island.water.size.x, 20.0f * island.topRadius);
}

TEST(IslandDefTest, FourteenDecorationsInBuyingOrder) {
  const std::vector<DecorationDef>& decorations = IslandDef::Get().decorations;
  ASSERT_EQ(decorations.size(), Constants::COST_PER_UPGRADE.size());
  const std::vector<std::string> order = {"Bush", "Flowers", "Rock", "Palm", "Bench",      "Lamp",      "Fence",
                                          "Hut",  "Flag",    "Dock", "Boat", "Lighthouse", "TreeHouse", "Fountain"};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(decorations[i].name, order[i]) << i;
  // Small to large: the last few each outweigh the first few.
  const auto volume = [](const DecorationDef& d) {
    const glm::vec3 s = BoundsOf(d.parts).size();
    return s.x * s.y * s.z;
  };
  for (std::size_t small = 0; small < 3; ++small) {
    for (std::size_t large = 11; large < 14; ++large) {
      EXPECT_LT(volume(decorations[small]), volume(decorations[large])) << order[small] << " vs " << order[large];
    }
  }
}

TEST(IslandDefTest, DecorationsStandOnTheirGroundAndNeverCollide) {
  const IslandDef& island = IslandDef::Get();
  for (const DecorationDef& decoration : island.decorations) {
    EXPECT_FALSE(decoration.parts.empty()) << decoration.name;
    EXPECT_NEAR(BoundsOf(decoration.parts).min.y, 0.0f, EPS) << decoration.name;
    std::set<std::string> names;
    for (const PartDef& part : decoration.parts) {
      EXPECT_FALSE(part.collider) << decoration.name << "." << part.name;
      EXPECT_TRUE(names.insert(part.name).second) << decoration.name << "." << part.name;
    }
    if (decoration.overWater) {
      EXPECT_LE(decoration.position.y, island.waterLevel + EPS) << decoration.name;
    } else {
      EXPECT_FLOAT_EQ(decoration.position.y, island.topHeight) << decoration.name;
    }
  }
}

TEST(IslandDefTest, DecorationsKeepToTheRim) {
  const IslandDef& island = IslandDef::Get();
  for (const DecorationDef& decoration : island.decorations) {
    for (const PartDef& part : decoration.parts) {
      EXPECT_GE(DistanceFromCentre(decoration, part), island.playAreaRadius) << decoration.name << "." << part.name;
      // What stands on the grass stays on it; leaves and roofs above may overhang the water.
      const bool onGround = part.LocalBounds().min.y < 0.05f;
      if (onGround && !decoration.overWater) {
        EXPECT_LE(ReachFromCentre(decoration, part), island.topRadius) << decoration.name << "." << part.name;
      }
    }
  }
  // The boat floats clear of the island.
  const DecorationDef& boat = island.decorations[10];
  for (const PartDef& part : boat.parts) EXPECT_GT(DistanceFromCentre(boat, part), island.topRadius) << part.name;
}

// All fourteen are shown at once in the end: no two may stand in each other.
TEST(IslandDefTest, DecorationsDoNotOverlap) {
  const std::vector<DecorationDef>& decorations = IslandDef::Get().decorations;
  for (std::size_t i = 0; i < decorations.size(); ++i) {
    const Footprint a = FootprintOf(decorations[i], BoundsOf(decorations[i].parts));
    for (std::size_t j = i + 1; j < decorations.size(); ++j) {
      const Footprint b = FootprintOf(decorations[j], BoundsOf(decorations[j].parts));
      EXPECT_TRUE(Apart(a, b)) << decorations[i].name << " overlaps " << decorations[j].name;
    }
  }
}

// A footprint test that cannot tell overlapping rectangles apart would pass any layout.
TEST(IslandDefTest, FootprintsTellTouchingFromApart) {
  DecorationDef turned;
  turned.yawDegrees = 45.0f;
  const Bounds unit = Bounds::UnitCube();
  const Footprint a = FootprintOf(turned, unit);
  turned.position = {0.8f, 0.0f, 0.8f};  // face to face: their axis-aligned covers overlap, they do not
  EXPECT_TRUE(Apart(a, FootprintOf(turned, unit)));
  turned.position = {1.2f, 0.0f, 0.0f};  // corner into corner
  EXPECT_FALSE(Apart(a, FootprintOf(turned, unit)));
  turned.position = {1.5f, 0.0f, 0.0f};
  EXPECT_TRUE(Apart(a, FootprintOf(turned, unit)));
}

}  // namespace
}  // namespace isle
