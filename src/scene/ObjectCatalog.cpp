/*
 * Assembles the stackable objects from primitive parts and keeps the finished list for the life of
 * the program. On first use, Build walks the object types and calls one builder per kind; a
 * builder starts with Begin, lists parts and trail points in coordinates standing on y = 0, and
 * ends with Finish, which measures the shape and recentres it. Parts or points added after Finish
 * would miss that shift. DRAWN_ONLY parts add looks without a collider, so what an object rests on
 * is decided by the others.
 */
#include "scene/ObjectCatalog.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <string>
#include <utility>

namespace isle {
namespace {

using Type = Constants::ObjectType;

// One flat palette for every object, so that kinds made at different times still look like one toy box.
constexpr Color CAR_RED{0.86f, 0.17f, 0.14f};
constexpr Color CAR_NEAR_BLACK{0.11f, 0.11f, 0.13f};
constexpr Color GLASS_DARK{0.12f, 0.16f, 0.23f};
// Used on the near-black car, whose body is so close to GLASS_DARK that the cabin would hardly
// stand out.
constexpr Color GLASS_SMOKE{0.30f, 0.36f, 0.45f};
constexpr Color TYRE{0.07f, 0.07f, 0.08f};
constexpr Color STEEL{0.72f, 0.73f, 0.76f};
constexpr Color BUMPER{0.22f, 0.22f, 0.24f};
constexpr Color HEADLIGHT{1.00f, 0.95f, 0.72f};
constexpr Color TAILLIGHT{1.00f, 0.40f, 0.22f};
constexpr Color WOOD_BROWN{0.58f, 0.37f, 0.19f};
constexpr Color WOOD_DARK{0.38f, 0.23f, 0.11f};
constexpr Color WOOD_END{0.78f, 0.58f, 0.36f};
constexpr Color WOOD_LIGHT{0.87f, 0.68f, 0.42f};
constexpr Color WOOD_SLAT{0.62f, 0.42f, 0.21f};
constexpr Color HOOP{0.20f, 0.18f, 0.17f};
constexpr Color ROCK_GREY{0.55f, 0.56f, 0.58f};
constexpr Color ROCK_LIGHT{0.64f, 0.65f, 0.66f};
constexpr Color ROCK_DARK{0.46f, 0.47f, 0.50f};
constexpr Color CHESS_WHITE{0.95f, 0.93f, 0.87f};
constexpr Color CHESS_BLACK{0.12f, 0.12f, 0.14f};
constexpr Color MARBLE{0.95f, 0.94f, 0.91f};
constexpr Color MARBLE_SHADE{0.84f, 0.83f, 0.80f};
constexpr Color PLINTH_STONE{0.80f, 0.78f, 0.74f};
constexpr Color COW_WHITE{0.97f, 0.97f, 0.95f};
constexpr Color COW_BLACK{0.10f, 0.10f, 0.11f};
constexpr Color COW_PINK{0.96f, 0.62f, 0.66f};
constexpr Color HORN{0.93f, 0.88f, 0.74f};
constexpr Color BRIDGE_STONE{0.63f, 0.59f, 0.53f};
constexpr Color BRIDGE_STONE_LIGHT{0.74f, 0.70f, 0.62f};
constexpr Color LAMP_IRON{0.18f, 0.20f, 0.22f};
constexpr Color LAMP_WARM{1.00f, 0.85f, 0.48f};
constexpr Color WAFFLE{0.86f, 0.62f, 0.32f};
constexpr Color WAFFLE_DARK{0.68f, 0.45f, 0.20f};
constexpr Color VANILLA{0.99f, 0.96f, 0.88f};
constexpr Color STRAWBERRY{0.98f, 0.58f, 0.72f};
constexpr Color CHERRY{0.85f, 0.08f, 0.14f};
constexpr Color BUN{0.87f, 0.58f, 0.28f};
constexpr Color BUN_BOTTOM{0.82f, 0.52f, 0.24f};
constexpr Color SESAME{0.99f, 0.95f, 0.82f};
constexpr Color PATTY{0.40f, 0.22f, 0.12f};
constexpr Color CHEESE{1.00f, 0.80f, 0.20f};
constexpr Color LETTUCE{0.42f, 0.76f, 0.26f};
constexpr Color GIFT_BLUE{0.24f, 0.54f, 0.95f};
constexpr Color RIBBON_GOLD{1.00f, 0.80f, 0.16f};

// Callers pass numbers starting at 1, which keeps the names of repeated parts within an object
// distinct.
std::string Numbered(const std::string& name, int index) { return name + std::to_string(index); }

/// The definitions below are authored standing on y = 0; this moves the middle of the whole shape to the
/// origin, where the body's origin is, and sizes the blob shadow to the footprint's longer side.
ObjectDef Finish(ObjectDef def) {
  // The lid is measured with the body although it is stored apart, so the origin is the middle of
  // the closed shape. Measured alone, the gift's box would be centred at 0.4, too low once the lid
  // is on.
  Bounds bounds = BoundsOf(def.parts);
  bounds.Encapsulate(BoundsOf(def.lidParts));
  const glm::vec3 centre = bounds.center();
  // Parts, lid and trail points must take the same shift or they would drift apart. For the plank,
  // 0.4 high, the centre is at y = 0.2, so its offset goes from 0.2 to 0 and its underside ends at
  // -0.2. Rotations are about each part's own middle and need no change.
  for (PartDef& part : def.parts) part.offset -= centre;
  for (PartDef& part : def.lidParts) part.offset -= centre;
  for (glm::vec3& point : def.trailPoints) point -= centre;
  // Taken from the extents, which the shift does not alter. The roof support, 3.0 by 1.0 seen from
  // above, gets 3.0.
  def.blobShadowSize = std::max(bounds.size().x, bounds.size().z);
  return def;
}

// Fields not set here keep the defaults of ObjectDef unless the builder overrides them, as
// IceCream does for restitution and angular drag.
ObjectDef Begin(std::string name, Type type, float mass) {
  ObjectDef def;
  def.name = std::move(name);
  def.type = type;
  def.mass = mass;
  return def;
}

// A box whose top face lies on the slope of a wedge, hidden just inside it: wedges have no collider shape,
// and these give the roof's two slopes the contact that the player sees. `side` is -1 (left) or +1 (right).
PartDef SlopeCollider(std::string name, float side, float baseY, float halfWidth, float height, float depth,
                      const Color& color) {
  // The whole thickness goes below the slope, so a thicker box sinks deeper into the wedge without
  // raising the contact surface.
  constexpr float THICKNESS = 0.12f;
  // The slope runs from the eave at halfWidth up to the ridge above x = 0. For the roof, 1.5 wide
  // and 0.86 high, that is about 29.8 degrees.
  const float slope = std::atan2(height, halfWidth);
  // The box is as long as the slope itself, about 1.73 for the roof, so it reaches from eave to
  // ridge.
  const float length = std::sqrt(halfWidth * halfWidth + height * height);
  // Halfway along the slope: for the roof's right side, x = 0.75 and y = 0.14 + 0.43 = 0.57.
  const glm::vec2 middle{side * halfWidth * 0.5f, baseY + height * 0.5f};
  // Unit normal of the slope, pointing up and away from the ridge; about (0.50, 0.87) on the right
  // side, with x negated on the left.
  const glm::vec2 outward{side * std::sin(slope), std::cos(slope)};
  // Moving half the thickness inwards along the normal puts the top face exactly on the slope. The
  // roof's right box ends up centred near (0.72, 0.52).
  const glm::vec2 centre = middle - outward * (THICKNESS * 0.5f);
  // A positive turn about z lifts the +x end, so the right side needs a negative angle to fall
  // away from the ridge and the left side a positive one.
  return Part(std::move(name), Primitive::BOX, {length, THICKNESS, depth}, {centre.x, centre.y, 0.0f}, color,
              {.rotationDegrees = {0.0f, 0.0f, -side * glm::degrees(slope)}});
}

// Cars are 3 long along x, nose at +x; the wheels' axles run along z, the depth of the play plane.
ObjectDef Car(std::string name, Type type, const Color& body, const Color& glass) {
  // Shared by both cars, which differ in name, type and colours but have the same shape and mass
  // and so stack alike.
  ObjectDef def = Begin(std::move(name), type, 3.0f);
  // Body, cabin and roof touch without gaps: 0.25 to 0.80, 0.80 to 1.22 and 1.22 to 1.30. Change a
  // height and the parts above must move too. The bumpers reach equally far at both ends, which
  // keeps the car centred on x = 0.
  def.parts = {
      Part("Body", Primitive::ROUNDED_BOX, {2.92f, 0.55f, 1.3f}, {0.0f, 0.525f, 0.0f}, body),
      // The roof is the car's shelf: centred, and longer than a bench's legs are apart (1.56), so a bench
      // on a car stands level and may land a little off the middle.
      Part("Cabin", Primitive::ROUNDED_BOX, {1.8f, 0.42f, 1.16f}, {0.0f, 1.01f, 0.0f}, glass),
      Part("Roof", Primitive::BOX, {1.9f, 0.08f, 1.22f}, {0.0f, 1.26f, 0.0f}, body),
      Part("BumperFront", Primitive::BOX, {0.08f, 0.12f, 1.34f}, {1.48f, 0.32f, 0.0f}, BUMPER, DRAWN_ONLY),
      Part("BumperRear", Primitive::BOX, {0.08f, 0.12f, 1.34f}, {-1.48f, 0.32f, 0.0f}, BUMPER, DRAWN_ONLY),
  };
  // The name completes "Wheel" and "Hub"; x and z place the axle, and left is the side with
  // negative z.
  const struct {
    const char* name;
    float x;
    float z;
  } wheels[] = {{"FrontLeft", 1.0f, -0.55f},
                {"FrontRight", 1.0f, 0.55f},
                {"RearLeft", -1.0f, -0.55f},
                {"RearRight", -1.0f, 0.55f}};
  // A cylinder stands along y, so 90 degrees about x lays its axle along z. With a diameter of 0.6
  // and its centre at 0.3, the wheel just touches y = 0.
  for (const auto& wheel : wheels) {
    // The wheel's outer face is at 0.55 + 0.125 = 0.675. A hub 0.04 thick centred at 0.69 spans
    // 0.67 to 0.71, so it is seated in the tyre and still shows.
    const float hubZ = wheel.z < 0.0f ? -0.69f : 0.69f;
    def.parts.push_back(Part(std::string("Wheel") + wheel.name, Primitive::CYLINDER, {0.6f, 0.25f, 0.6f},
                             {wheel.x, 0.3f, wheel.z}, TYRE, {.rotationDegrees = {90.0f, 0.0f, 0.0f}}));
    def.parts.push_back(Part(std::string("Hub") + wheel.name, Primitive::CYLINDER, {0.3f, 0.04f, 0.3f},
                             {wheel.x, 0.3f, hubZ}, STEEL,
                             {.rotationDegrees = {90.0f, 0.0f, 0.0f}, .collider = false}));
  }
  // The lights are centred at x = 1.47 and are 0.04 thick, so they stick out 0.03 past the body's
  // end at 1.46. The rear pair sits slightly wider, at z = 0.42 instead of 0.4.
  for (int i = 0; i < 2; ++i) {
    const float z = i == 0 ? -0.4f : 0.4f;
    def.parts.push_back(Part(Numbered("Headlight", i + 1), Primitive::BOX, {0.04f, 0.12f, 0.26f}, {1.47f, 0.62f, z},
                             HEADLIGHT, DRAWN_ONLY));
    def.parts.push_back(Part(Numbered("Taillight", i + 1), Primitive::BOX, {0.04f, 0.12f, 0.22f},
                             {-1.47f, 0.62f, z * 1.05f}, TAILLIGHT, DRAWN_ONLY));
  }
  // Given in the same standing coordinates as the parts. Finish lowers them with the rest: the car
  // is 1.30 high, so y = 0.8 becomes 0.15.
  def.trailPoints = {{-1.45f, 0.8f, 0.0f}, {1.45f, 0.8f, 0.0f}};
  return Finish(std::move(def));
}

ObjectDef Wood() {
  ObjectDef def = Begin("Wood", Type::WOOD, 0.6f);
  def.parts = {Part("Plank", Primitive::ROUNDED_BOX, {2.4f, 0.4f, 0.8f}, {0.0f, 0.2f, 0.0f}, WOOD_BROWN)};
  int grain = 0;
  // The plank's side faces are at z = 0.40, and strips 0.01 thick centred at 0.405 lie right on
  // them. Flush with the face, they would flicker against it.
  for (float z : {-0.405f, 0.405f}) {
    for (float y : {0.13f, 0.27f}) {
      def.parts.push_back(
          Part(Numbered("Grain", ++grain), Primitive::BOX, {1.9f, 0.03f, 0.01f}, {0.0f, y, z}, WOOD_DARK, DRAWN_ONLY));
    }
  }
  // The end caps sit on the plank's ends at x = 1.2 in the same way. They come as a matching pair,
  // so the centre stays at x = 0, and they are lower than the plank, so the flat top is left
  // alone.
  def.parts.push_back(
      Part("EndLeft", Primitive::BOX, {0.01f, 0.32f, 0.7f}, {-1.205f, 0.2f, 0.0f}, WOOD_END, DRAWN_ONLY));
  def.parts.push_back(
      Part("EndRight", Primitive::BOX, {0.01f, 0.32f, 0.7f}, {1.205f, 0.2f, 0.0f}, WOOD_END, DRAWN_ONLY));
  def.trailPoints = {{-1.2f, 0.2f, 0.0f}, {1.2f, 0.2f, 0.0f}};
  return Finish(std::move(def));
}

// The edge slats stand proud of the four side faces only, so the crate's top and bottom stay exactly flat.
ObjectDef Crate() {
  ObjectDef def = Begin("Crate", Type::CRATE, 1.0f);
  def.parts = {Part("Box", Primitive::BOX, {1.0f, 1.0f, 1.0f}, {0.0f, 0.5f, 0.0f}, WOOD_LIGHT)};
  int face = 0;
  // The four side faces get the same slats from one description. Faces are numbered front, left,
  // back, right, because side changes in the outer loop and axis in the inner one.
  for (float side : {-1.0f, 1.0f}) {
    // Faces across z (front and back), then across x (left and right).
    for (int axis = 0; axis < 2; ++axis) {
      ++face;
      // True for the faces whose normal is z. There, "along" in the two helpers means x; on the
      // others it means z.
      const bool acrossZ = axis == 0;
      // The box face is 0.5 from the middle, so 0.52 seats a slat 0.04 thick on it, from 0.50 to
      // 0.54.
      const auto place = [&](float along, float y) {
        return acrossZ ? glm::vec3(along, y, side * 0.52f) : glm::vec3(side * 0.52f, y, along);
      };
      // Must swap axes under the same condition as place, or slats would stick out of the face
      // edge-on.
      const auto size = [&](float along, float y, float thick) {
        return acrossZ ? glm::vec3(along, y, thick) : glm::vec3(thick, y, along);
      };
      const std::string suffix = std::to_string(face);
      // Top and bottom slats end flush with the box at y = 1.0 and y = 0. They leave 0.12 to 0.88
      // free, which the upright slats, 0.76 high, fill exactly.
      def.parts.push_back(Part("SlatTop" + suffix, Primitive::BOX, size(1.0f, 0.12f, 0.04f), place(0.0f, 0.94f),
                               WOOD_SLAT, DRAWN_ONLY));
      def.parts.push_back(Part("SlatBottom" + suffix, Primitive::BOX, size(1.0f, 0.12f, 0.04f), place(0.0f, 0.06f),
                               WOOD_SLAT, DRAWN_ONLY));
      def.parts.push_back(Part("SlatLeft" + suffix, Primitive::BOX, size(0.12f, 0.76f, 0.04f), place(-0.44f, 0.5f),
                               WOOD_SLAT, DRAWN_ONLY));
      def.parts.push_back(Part("SlatRight" + suffix, Primitive::BOX, size(0.12f, 0.76f, 0.04f), place(0.44f, 0.5f),
                               WOOD_SLAT, DRAWN_ONLY));
      // The diagonal turns about the face's own normal: z for front and back, x for left and
      // right. Its ends reach about 0.389 from the middle, just into the slats whose inner edges
      // are at 0.38. It is thinner than they are, so it stays behind their outer surface.
      const glm::vec3 brace = acrossZ ? glm::vec3(0.0f, 0.0f, 45.0f) : glm::vec3(45.0f, 0.0f, 0.0f);
      def.parts.push_back(Part("Brace" + suffix, Primitive::BOX, size(1.0f, 0.1f, 0.03f), place(0.0f, 0.5f), WOOD_SLAT,
                               {.rotationDegrees = brace, .collider = false}));
    }
  }
  def.trailPoints = {{-0.5f, 0.9f, 0.0f}, {0.5f, 0.9f, 0.0f}};
  return Finish(std::move(def));
}

ObjectDef Barrel() {
  ObjectDef def = Begin("Barrel", Type::BARREL, 1.2f);
  // Two colliding cylinders approximate the bulge: the belly, 0.9 wide from y = 0.25 to 0.95, is
  // the widest contact when the barrel lies down, and the staves give the flat ends. The hoops are
  // 0.03 wider than the cylinder they go round. The drawn lid rises 0.01 above the top at 1.2,
  // which is where objects rest.
  def.parts = {
      Part("Staves", Primitive::CYLINDER, {0.84f, 1.2f, 0.84f}, {0.0f, 0.6f, 0.0f}, WOOD_BROWN),
      Part("Belly", Primitive::CYLINDER, {0.9f, 0.7f, 0.9f}, {0.0f, 0.6f, 0.0f}, WOOD_BROWN),
      Part("HoopBottom", Primitive::CYLINDER, {0.87f, 0.06f, 0.87f}, {0.0f, 0.1f, 0.0f}, HOOP, DRAWN_ONLY),
      Part("HoopLow", Primitive::CYLINDER, {0.93f, 0.06f, 0.93f}, {0.0f, 0.32f, 0.0f}, HOOP, DRAWN_ONLY),
      Part("HoopHigh", Primitive::CYLINDER, {0.93f, 0.06f, 0.93f}, {0.0f, 0.88f, 0.0f}, HOOP, DRAWN_ONLY),
      Part("HoopTop", Primitive::CYLINDER, {0.87f, 0.06f, 0.87f}, {0.0f, 1.1f, 0.0f}, HOOP, DRAWN_ONLY),
      Part("Lid", Primitive::CYLINDER, {0.72f, 0.02f, 0.72f}, {0.0f, 1.2f, 0.0f}, WOOD_DARK, DRAWN_ONLY),
  };
  def.trailPoints = {{-0.45f, 1.0f, 0.0f}, {0.45f, 1.0f, 0.0f}};
  return Finish(std::move(def));
}

// A backless bench: the seat slats are its flat top.
ObjectDef Bench() {
  ObjectDef def = Begin("Bench", Type::BENCH, 1.2f);
  int slat = 0;
  // Slats 0.24 deep at a spacing of 0.27 leave gaps of 0.03. They are centred at 0.94 and 0.12
  // thick, so they start at 0.88, exactly where the legs end, and make a seat at y = 1.0.
  for (float z : {-0.27f, 0.0f, 0.27f}) {
    def.parts.push_back(
        Part(Numbered("Slat", ++slat), Primitive::BOX, {2.0f, 0.12f, 0.24f}, {0.0f, 0.94f, z}, WOOD_BROWN));
  }
  def.parts.push_back(Part("LegLeft", Primitive::BOX, {0.12f, 0.88f, 0.72f}, {-0.72f, 0.44f, 0.0f}, WOOD_DARK));
  def.parts.push_back(Part("LegRight", Primitive::BOX, {0.12f, 0.88f, 0.72f}, {0.72f, 0.44f, 0.0f}, WOOD_DARK));
  // The stretcher is 1.32 long, the distance between the inner faces of the legs at x = 0.66.
  def.parts.push_back(
      Part("Stretcher", Primitive::BOX, {1.32f, 0.1f, 0.1f}, {0.0f, 0.3f, 0.0f}, WOOD_DARK, DRAWN_ONLY));
  // The rails run from y = 0.82 to 0.88, directly under the seat. Their outer side at z = 0.33
  // stays within the legs, which reach 0.36.
  for (float z : {-0.3f, 0.3f}) {
    def.parts.push_back(Part(z < 0.0f ? "RailFront" : "RailBack", Primitive::BOX, {1.9f, 0.06f, 0.06f},
                             {0.0f, 0.85f, z}, WOOD_DARK, DRAWN_ONLY));
  }
  def.trailPoints = {{-1.0f, 0.94f, 0.0f}, {1.0f, 0.94f, 0.0f}};
  return Finish(std::move(def));
}

// Round lumps on a flat slab: it settles where it lands, but its top gives nothing a face to rest on.
ObjectDef Rock() {
  ObjectDef def = Begin("Rock", Type::ROCK, 1.6f);
  // Core, slab and knob all come down to y = 0, so the slab's flat face is level with the lowest
  // points of the lumps. Raise the slab and the rock would stand on the spheres again.
  def.parts = {
      Part("Core", Primitive::SPHERE, {0.9f, 0.9f, 0.9f}, {0.0f, 0.45f, 0.0f}, ROCK_GREY),
      // A flat underside, as a stone found on a beach has: without it the round lumps rolled the rock four
      // units off whatever it landed on.
      Part("Slab", Primitive::ROUNDED_BOX, {0.8f, 0.5f, 0.7f}, {0.14f, 0.25f, 0.02f}, ROCK_DARK,
           {.rotationDegrees = {0.0f, 25.0f, 0.0f}}),
      Part("Knob", Primitive::SPHERE, {0.56f, 0.56f, 0.56f}, {-0.3f, 0.28f, -0.06f}, ROCK_LIGHT),
      Part("Chip", Primitive::SPHERE, {0.38f, 0.38f, 0.38f}, {0.24f, 0.7f, 0.1f}, ROCK_GREY),
  };
  def.trailPoints = {{-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
  return Finish(std::move(def));
}

ObjectDef ChessPiece(std::string name, Type type, const Color& color) {
  // One shape and mass for both colours, so the pieces differ in play by type alone.
  ObjectDef def = Begin(std::move(name), type, 0.6f);
  // A wide foot carries a tapering body, and the round head on top offers no flat place to stack
  // on. The head's underside at y = 1.06 dips into the cone, which ends at 1.22, and the drawn
  // collar covers the joint.
  def.parts = {
      Part("Foot", Primitive::CYLINDER, {0.8f, 0.2f, 0.8f}, {0.0f, 0.1f, 0.0f}, color),
      Part("FootRing", Primitive::CYLINDER, {0.66f, 0.12f, 0.66f}, {0.0f, 0.26f, 0.0f}, color),
      Part("Body", Primitive::CONE, {0.6f, 0.9f, 0.6f}, {0.0f, 0.77f, 0.0f}, color),
      Part("Collar", Primitive::CYLINDER, {0.48f, 0.08f, 0.48f}, {0.0f, 1.06f, 0.0f}, color, DRAWN_ONLY),
      Part("Head", Primitive::SPHERE, {0.54f, 0.54f, 0.54f}, {0.0f, 1.33f, 0.0f}, color),
  };
  def.trailPoints = {{-0.27f, 1.33f, 0.0f}, {0.27f, 1.33f, 0.0f}};
  return Finish(std::move(def));
}

ObjectDef GreekColumn() {
  ObjectDef def = Begin("GreekColumn", Type::GREEK_COLUMN, 2.0f);
  // The five pieces stack without gaps, with joints at y = 0.2, 0.32, 2.68 and 2.8 and a flat top
  // at 3.0. Plinth and abacus have the same size, so the column stands equally well on either end.
  def.parts = {
      Part("Plinth", Primitive::BOX, {0.9f, 0.2f, 0.9f}, {0.0f, 0.1f, 0.0f}, MARBLE),
      Part("Torus", Primitive::CYLINDER, {0.8f, 0.12f, 0.8f}, {0.0f, 0.26f, 0.0f}, MARBLE),
      Part("Shaft", Primitive::CYLINDER, {0.66f, 2.36f, 0.66f}, {0.0f, 1.5f, 0.0f}, MARBLE),
      Part("Echinus", Primitive::CYLINDER, {0.8f, 0.12f, 0.8f}, {0.0f, 2.74f, 0.0f}, MARBLE),
      Part("Abacus", Primitive::BOX, {0.9f, 0.2f, 0.9f}, {0.0f, 2.9f, 0.0f}, MARBLE),
  };
  // Fluting: thin ribs round the shaft catch the light, so the shaft reads as carved stone.
  for (int i = 0; i < 8; ++i) {
    // Eight ribs 45 degrees apart, the first at 22.5, which puts it near x = 0.296, z = 0.122.
    const float angle = glm::radians(22.5f + 45.0f * static_cast<float>(i));
    // Each rib is centred at 0.32 inside a shaft of radius 0.33, so it is partly buried and stands
    // out 0.025. The turn is negative because a positive one about y carries +x towards -z, while
    // these angles run from +x towards +z.
    def.parts.push_back(Part(Numbered("Flute", i + 1), Primitive::BOX, {0.07f, 2.3f, 0.07f},
                             {0.32f * std::cos(angle), 1.5f, 0.32f * std::sin(angle)}, MARBLE_SHADE,
                             {.rotationDegrees = {0.0f, -glm::degrees(angle), 0.0f}, .collider = false}));
  }
  def.trailPoints = {{-0.45f, 2.9f, 0.0f}, {0.45f, 2.9f, 0.0f}};
  return Finish(std::move(def));
}

ObjectDef GreekRoofSupport() {
  ObjectDef def = Begin("GreekRoofSupport", Type::GREEK_ROOF_SUPPORT, 1.8f);
  // The cornice sits on the architrave at y = 0.3 and overhangs it by 0.05 at the ends and 0.04 in
  // depth; its top at 0.5 is the flat surface that carries a load.
  def.parts = {
      Part("Architrave", Primitive::BOX, {2.9f, 0.3f, 0.92f}, {0.0f, 0.15f, 0.0f}, MARBLE),
      Part("Cornice", Primitive::BOX, {3.0f, 0.2f, 1.0f}, {0.0f, 0.4f, 0.0f}, MARBLE),
  };
  // Counts on across both faces, so the names run from Triglyph1 to Triglyph12 without repeats.
  int triglyph = 0;
  for (float z : {-0.47f, 0.47f}) {
    // Six blocks from x = -1.25 to 1.25 in steps of 0.5, symmetric about the middle. They are
    // centred 0.01 outside the architrave's face at z = 0.46, so they lie on it.
    for (int i = 0; i < 6; ++i) {
      def.parts.push_back(Part(Numbered("Triglyph", ++triglyph), Primitive::BOX, {0.14f, 0.22f, 0.02f},
                               {-1.25f + 0.5f * static_cast<float>(i), 0.15f, z}, MARBLE_SHADE, DRAWN_ONLY));
    }
  }
  def.trailPoints = {{-1.5f, 0.45f, 0.0f}, {1.5f, 0.45f, 0.0f}};
  return Finish(std::move(def));
}

// The pediment is a wedge, which cannot collide; two boxes just under its slopes take its contacts.
ObjectDef GreekRoof() {
  // Pediment, slope colliders and trail points are derived from these three values, so the
  // contacts follow the drawn slope when it is resized. The tympanum wedges have sizes of their
  // own and need adjusting by hand.
  constexpr float SLAB_TOP = 0.14f;
  constexpr float HALF_WIDTH = 1.5f;
  constexpr float HEIGHT = 0.86f;
  ObjectDef def = Begin("GreekRoof", Type::GREEK_ROOF, 2.0f);
  // The slab is 3.2 wide under a pediment of 3.0, leaving a ledge of 0.1 at either side. The slope
  // boxes are 0.98 deep inside a pediment 1.0 deep, so their ends do not show at the front or
  // back.
  def.parts = {
      Part("Slab", Primitive::BOX, {3.2f, SLAB_TOP, 1.1f}, {0.0f, SLAB_TOP * 0.5f, 0.0f}, MARBLE),
      Part("Pediment", Primitive::WEDGE, {2.0f * HALF_WIDTH, HEIGHT, 1.0f}, {0.0f, SLAB_TOP + HEIGHT * 0.5f, 0.0f},
           MARBLE, DRAWN_ONLY),
      Part("TympanumFront", Primitive::WEDGE, {2.3f, 0.6f, 0.02f}, {0.0f, 0.5f, -0.505f}, MARBLE_SHADE, DRAWN_ONLY),
      Part("TympanumBack", Primitive::WEDGE, {2.3f, 0.6f, 0.02f}, {0.0f, 0.5f, 0.505f}, MARBLE_SHADE, DRAWN_ONLY),
      SlopeCollider("SlopeLeft", -1.0f, SLAB_TOP, HALF_WIDTH, HEIGHT, 0.98f, MARBLE),
      SlopeCollider("SlopeRight", 1.0f, SLAB_TOP, HALF_WIDTH, HEIGHT, 0.98f, MARBLE),
  };
  def.trailPoints = {{-1.6f, SLAB_TOP, 0.0f}, {1.6f, SLAB_TOP, 0.0f}};
  return Finish(std::move(def));
}

ObjectDef Statue() {
  ObjectDef def = Begin("StatueAphrodite", Type::STATUE_APHRODITE, 2.0f);
  // Contacts come from the plinth, robe, torso and head; the arms are drawn only, so nothing can
  // catch on them. The drawn neck ends at y = 2.12, just inside the head, whose underside is at
  // 2.10.
  def.parts = {
      Part("Plinth", Primitive::BOX, {0.9f, 0.45f, 0.9f}, {0.0f, 0.225f, 0.0f}, PLINTH_STONE),
      Part("PlinthCap", Primitive::BOX, {0.8f, 0.08f, 0.8f}, {0.0f, 0.49f, 0.0f}, PLINTH_STONE),
      Part("Robe", Primitive::CONE, {0.62f, 1.1f, 0.62f}, {0.0f, 1.08f, 0.0f}, MARBLE),
      Part("Sash", Primitive::TORUS, {0.46f, 0.1f, 0.46f}, {0.0f, 1.32f, 0.0f}, MARBLE_SHADE,
           {.rotationDegrees = {0.0f, 0.0f, 12.0f}, .collider = false}),
      Part("Torso", Primitive::CAPSULE, {0.34f, 0.72f, 0.34f}, {0.0f, 1.6f, 0.0f}, MARBLE),
      Part("Neck", Primitive::CYLINDER, {0.12f, 0.2f, 0.12f}, {0.0f, 2.02f, 0.0f}, MARBLE, DRAWN_ONLY),
      Part("Head", Primitive::SPHERE, {0.3f, 0.3f, 0.3f}, {0.0f, 2.25f, 0.0f}, MARBLE),
      Part("HairBun", Primitive::SPHERE, {0.15f, 0.15f, 0.15f}, {0.0f, 2.3f, 0.14f}, MARBLE_SHADE, DRAWN_ONLY),
      Part("ArmLeft", Primitive::CAPSULE, {0.11f, 0.62f, 0.11f}, {-0.23f, 1.58f, 0.0f}, MARBLE,
           {.rotationDegrees = {0.0f, 0.0f, -8.0f}, .collider = false}),
      Part("ArmRight", Primitive::CAPSULE, {0.11f, 0.5f, 0.11f}, {0.12f, 1.64f, -0.13f}, MARBLE,
           {.rotationDegrees = {0.0f, 0.0f, 60.0f}, .collider = false}),
  };
  def.trailPoints = {{-0.2f, 2.2f, 0.0f}, {0.2f, 2.2f, 0.0f}};
  return Finish(std::move(def));
}

// The cow faces +x. Its back is a rounded box, flat enough to hold a light object. Its hooves stand within
// a crate's width, so a cow set down on a crate stands on all four instead of on the crate's edges.
ObjectDef Cow() {
  ObjectDef def = Begin("Cow", Type::COW, 2.5f);
  // Here x and z place a leg. Its radius is 0.09, so the outer edge is at 0.49 in x, within the
  // 0.5 half-width of a crate; the drawn hoof reaches exactly 0.5.
  const struct {
    const char* name;
    float x;
    float z;
  } legs[] = {{"FrontLeft", 0.4f, -0.25f},
              {"FrontRight", 0.4f, 0.25f},
              {"BackLeft", -0.4f, -0.25f},
              {"BackRight", -0.4f, 0.25f}};
  // The legs rise to 0.55, while the body starts at 0.5, so the overlap hides the joint. The
  // hooves have no collider, so the legs alone touch what the cow stands on.
  for (const auto& leg : legs) {
    def.parts.push_back(Part(std::string("Leg") + leg.name, Primitive::CYLINDER, {0.18f, 0.55f, 0.18f},
                             {leg.x, 0.275f, leg.z}, COW_WHITE));
    def.parts.push_back(Part(std::string("Hoof") + leg.name, Primitive::CYLINDER, {0.2f, 0.08f, 0.2f},
                             {leg.x, 0.04f, leg.z}, COW_BLACK, DRAWN_ONLY));
  }
  // The body's top at y = 1.15 is the resting surface; the patch on it is drawn only and rises
  // just 0.015 higher. The head reaches 1.2, so something wide set far forward meets it before the
  // back.
  const PartDef parts[] = {
      Part("Body", Primitive::ROUNDED_BOX, {1.5f, 0.65f, 0.8f}, {0.0f, 0.825f, 0.0f}, COW_WHITE),
      Part("Head", Primitive::ROUNDED_BOX, {0.42f, 0.4f, 0.44f}, {0.78f, 1.0f, 0.0f}, COW_WHITE),
      Part("Snout", Primitive::ROUNDED_BOX, {0.18f, 0.24f, 0.36f}, {0.96f, 0.92f, 0.0f}, COW_PINK, DRAWN_ONLY),
      Part("EyeLeft", Primitive::SPHERE, {0.07f, 0.07f, 0.07f}, {0.98f, 1.08f, -0.12f}, COW_BLACK, DRAWN_ONLY),
      Part("EyeRight", Primitive::SPHERE, {0.07f, 0.07f, 0.07f}, {0.98f, 1.08f, 0.12f}, COW_BLACK, DRAWN_ONLY),
      Part("HornLeft", Primitive::CONE, {0.08f, 0.1f, 0.08f}, {0.74f, 1.25f, -0.14f}, HORN, DRAWN_ONLY),
      Part("HornRight", Primitive::CONE, {0.08f, 0.1f, 0.08f}, {0.74f, 1.25f, 0.14f}, HORN, DRAWN_ONLY),
      Part("EarLeft", Primitive::BOX, {0.07f, 0.08f, 0.16f}, {0.7f, 1.12f, -0.29f}, COW_PINK, DRAWN_ONLY),
      Part("EarRight", Primitive::BOX, {0.07f, 0.08f, 0.16f}, {0.7f, 1.12f, 0.29f}, COW_PINK, DRAWN_ONLY),
      Part("PatchBack", Primitive::BOX, {0.45f, 0.02f, 0.5f}, {-0.35f, 1.155f, 0.05f}, COW_BLACK, DRAWN_ONLY),
      Part("PatchFrontLarge", Primitive::BOX, {0.45f, 0.3f, 0.02f}, {-0.2f, 0.92f, -0.405f}, COW_BLACK, DRAWN_ONLY),
      Part("PatchFrontSmall", Primitive::BOX, {0.3f, 0.2f, 0.02f}, {0.35f, 0.72f, -0.405f}, COW_BLACK, DRAWN_ONLY),
      Part("PatchRear", Primitive::BOX, {0.5f, 0.32f, 0.02f}, {0.1f, 0.9f, 0.405f}, COW_BLACK, DRAWN_ONLY),
      Part("Udder", Primitive::SPHERE, {0.22f, 0.22f, 0.22f}, {-0.3f, 0.5f, 0.0f}, COW_PINK, DRAWN_ONLY),
      // Head and swishing tail reach equally far from the legs, so the middle the player aims with is the
      // middle the cow stands on.
      Part("Tail", Primitive::CYLINDER, {0.05f, 0.34f, 0.05f}, {-0.85f, 0.95f, 0.0f}, COW_WHITE,
           {.rotationDegrees = {0.0f, 0.0f, -40.0f}, .collider = false}),
      Part("TailTuft", Primitive::SPHERE, {0.1f, 0.1f, 0.1f}, {-0.97f, 0.8f, 0.0f}, COW_BLACK, DRAWN_ONLY),
  };
  // Appended so that the legs added by the loop are kept; assigning the array would drop them.
  def.parts.insert(def.parts.end(), std::begin(parts), std::end(parts));
  def.trailPoints = {{-0.75f, 1.15f, 0.0f}, {0.75f, 1.15f, 0.0f}};
  return Finish(std::move(def));
}

// Two piers under a flat deck. The arch ring between them is drawn only: nothing should balance in the
// opening, and the deck carries whatever is stacked on top.
ObjectDef MedievalBridge() {
  ObjectDef def = Begin("MedievalBridge", Type::MEDIEVAL_BRIDGE, 3.0f);
  // The deck's underside at 0.9 rests on the piers, and its top at 1.2 is the flat surface. The
  // piers' inner faces are at x = 0.6, leaving an opening of 1.2 that matches the arch's inner
  // diameter.
  def.parts = {
      Part("Deck", Primitive::BOX, {3.0f, 0.3f, 1.0f}, {0.0f, 1.05f, 0.0f}, BRIDGE_STONE),
      Part("PierLeft", Primitive::BOX, {0.9f, 0.9f, 0.96f}, {-1.05f, 0.45f, 0.0f}, BRIDGE_STONE),
      Part("PierRight", Primitive::BOX, {0.9f, 0.9f, 0.96f}, {1.05f, 0.45f, 0.0f}, BRIDGE_STONE),
      Part("StringCourse", Primitive::BOX, {3.04f, 0.08f, 1.04f}, {0.0f, 0.92f, 0.0f}, BRIDGE_STONE_LIGHT, DRAWN_ONLY),
      Part("SpandrelLeft", Primitive::BOX, {0.18f, 0.16f, 0.96f}, {-0.51f, 0.82f, 0.0f}, BRIDGE_STONE, DRAWN_ONLY),
      Part("SpandrelRight", Primitive::BOX, {0.18f, 0.16f, 0.96f}, {0.51f, 0.82f, 0.0f}, BRIDGE_STONE, DRAWN_ONLY),
  };
  // Voussoirs: seven blocks on a half circle of inner radius 0.6 springing from the piers at y = 0.25.
  constexpr int N_VOUSSOIRS = 7;
  constexpr float SPRING_Y = 0.25f;
  // Centre line of the ring: the inner radius of 0.6 plus half the block height of 0.18.
  constexpr float MID_RADIUS = 0.69f;
  // Seven equal shares of the half circle, about 25.7 degrees each.
  const float step = 180.0f / static_cast<float>(N_VOUSSOIRS);
  // The chord across one share at the centre line, about 0.307, made a tenth longer to 0.338.
  // Straight blocks would otherwise open wedge-shaped gaps on the outside of the curve.
  const float blockLength = 2.0f * MID_RADIUS * std::sin(glm::radians(step * 0.5f)) * 1.1f;
  for (int i = 0; i < N_VOUSSOIRS; ++i) {
    // The added half step aims at the middle of a share. Being an odd count, the fourth block (i =
    // 3) lands on 90 degrees and forms the keystone at x = 0, y = 0.94.
    const float angle = step * (static_cast<float>(i) + 0.5f);
    const float radians = glm::radians(angle);
    // A block's length lies along x, which is the arch's direction at the crown; taking 90 from
    // the angle gives the keystone no turn and tilts the rest along the curve. At a depth of 0.98
    // the blocks stay inside the deck's 1.0.
    def.parts.push_back(Part(Numbered("Voussoir", i + 1), Primitive::BOX, {blockLength, 0.18f, 0.98f},
                             {MID_RADIUS * std::cos(radians), SPRING_Y + MID_RADIUS * std::sin(radians), 0.0f},
                             BRIDGE_STONE_LIGHT, {.rotationDegrees = {0.0f, 0.0f, angle - 90.0f}, .collider = false}));
  }
  def.trailPoints = {{-1.5f, 1.15f, 0.0f}, {1.5f, 1.15f, 0.0f}};
  return Finish(std::move(def));
}

ObjectDef Lamppost() {
  ObjectDef def = Begin("Lamppost", Type::LAMPPOST, 0.8f);
  // Foot, socket, pole and lantern meet at y = 0.14, 0.36 and 2.32. The cap is drawn only, so
  // contacts at the top fall on the lantern's flat top at 2.58, slightly below the cap's point at
  // 2.60. The whole height stands on a foot 0.5 across, so it topples easily.
  def.parts = {
      Part("Foot", Primitive::CYLINDER, {0.5f, 0.14f, 0.5f}, {0.0f, 0.07f, 0.0f}, LAMP_IRON),
      Part("Socket", Primitive::CYLINDER, {0.3f, 0.22f, 0.3f}, {0.0f, 0.25f, 0.0f}, LAMP_IRON),
      Part("Pole", Primitive::CYLINDER, {0.11f, 1.96f, 0.11f}, {0.0f, 1.34f, 0.0f}, LAMP_IRON),
      Part("Collar", Primitive::CYLINDER, {0.2f, 0.06f, 0.2f}, {0.0f, 2.3f, 0.0f}, LAMP_IRON, DRAWN_ONLY),
      Part("Lantern", Primitive::ROUNDED_BOX, {0.26f, 0.26f, 0.26f}, {0.0f, 2.45f, 0.0f}, LAMP_WARM),
      Part("Cap", Primitive::CONE, {0.42f, 0.12f, 0.42f}, {0.0f, 2.54f, 0.0f}, LAMP_IRON, DRAWN_ONLY),
  };
  def.trailPoints = {{-0.21f, 2.5f, 0.0f}, {0.21f, 2.5f, 0.0f}};
  return Finish(std::move(def));
}

// The cone ends in a small flat waffle foot: dropped upright onto a flat top it stands on it, and over an
// edge it tips off, the same either way. On a bare point it balanced until its body slept, or tipped to
// whichever side its scoops leaned, so the scoops sit on the cone's axis.
ObjectDef IceCream() {
  ObjectDef def = Begin("IceCream", Type::ICE_CREAM, 0.5f);
  // Light and tall on a small foot, it rocked on it for seconds after a landing; soft scoops damp that.
  def.restitution = 0.0f;
  def.angularDrag = 4.0f;
  // Turned by 180 degrees, the cone has its point at y = 0 and its full width of 0.7 at y = 1, so
  // its diameter at height y is 0.7 * y. The waffle rings follow that with a little to spare: at
  // 0.5 the cone is 0.35 wide and the ring 0.38. Move a ring and its diameter must change too.
  def.parts = {
      Part("Cone", Primitive::CONE, {0.7f, 1.0f, 0.7f}, {0.0f, 0.5f, 0.0f}, WAFFLE,
           {.rotationDegrees = {0.0f, 0.0f, 180.0f}}),
      Part("Foot", Primitive::CYLINDER, {0.24f, 0.07f, 0.24f}, {0.0f, 0.035f, 0.0f}, WAFFLE_DARK),
      Part("WaffleLow", Primitive::CYLINDER, {0.2f, 0.03f, 0.2f}, {0.0f, 0.25f, 0.0f}, WAFFLE_DARK, DRAWN_ONLY),
      Part("WaffleMiddle", Primitive::CYLINDER, {0.38f, 0.03f, 0.38f}, {0.0f, 0.5f, 0.0f}, WAFFLE_DARK, DRAWN_ONLY),
      Part("WaffleHigh", Primitive::CYLINDER, {0.55f, 0.03f, 0.55f}, {0.0f, 0.75f, 0.0f}, WAFFLE_DARK, DRAWN_ONLY),
      Part("Rim", Primitive::CYLINDER, {0.76f, 0.08f, 0.76f}, {0.0f, 0.98f, 0.0f}, WAFFLE, DRAWN_ONLY),
      Part("ScoopVanilla", Primitive::SPHERE, {0.7f, 0.7f, 0.7f}, {0.0f, 1.13f, 0.0f}, VANILLA),
      Part("ScoopStrawberry", Primitive::SPHERE, {0.52f, 0.52f, 0.52f}, {0.0f, 1.3f, 0.0f}, STRAWBERRY),
      Part("Cherry", Primitive::SPHERE, {0.1f, 0.1f, 0.1f}, {0.0f, 1.55f, 0.0f}, CHERRY, DRAWN_ONLY),
  };
  def.trailPoints = {{-0.35f, 1.2f, 0.0f}, {0.35f, 1.2f, 0.0f}};
  return Finish(std::move(def));
}

// From the bottom: bun, patty, cheese, lettuce, bun, with a flat crown so the next object can sit on it.
ObjectDef Hamburger() {
  ObjectDef def = Begin("Hamburger", Type::HAMBURGER, 0.7f);
  // Layers meet at y = 0.2, 0.38, 0.42, 0.48 and 0.78, with the crown's flat top at 0.9. The
  // cheese, turned by 45 degrees, has corners reaching 0.594, just past the patty's radius of
  // 0.57, so they peek out. It has no collider, and the lettuce, 1.2 across, is the widest
  // contact.
  def.parts = {
      Part("BunBottom", Primitive::CYLINDER, {1.1f, 0.2f, 1.1f}, {0.0f, 0.1f, 0.0f}, BUN_BOTTOM),
      Part("Patty", Primitive::CYLINDER, {1.14f, 0.18f, 1.14f}, {0.0f, 0.29f, 0.0f}, PATTY),
      Part("Cheese", Primitive::BOX, {0.84f, 0.04f, 0.84f}, {0.0f, 0.4f, 0.0f}, CHEESE,
           {.rotationDegrees = {0.0f, 45.0f, 0.0f}, .collider = false}),
      Part("Lettuce", Primitive::CYLINDER, {1.2f, 0.06f, 1.2f}, {0.0f, 0.45f, 0.0f}, LETTUCE),
      Part("BunTop", Primitive::CYLINDER, {1.1f, 0.3f, 1.1f}, {0.0f, 0.63f, 0.0f}, BUN),
      Part("BunRim", Primitive::TORUS, {1.06f, 0.16f, 1.06f}, {0.0f, 0.78f, 0.0f}, BUN, DRAWN_ONLY),
      Part("BunCrown", Primitive::CYLINDER, {0.94f, 0.12f, 0.94f}, {0.0f, 0.84f, 0.0f}, BUN),
  };
  // Positions in x and z on the crown. The farthest is about 0.27 from the middle, well within the
  // crown's radius of 0.47.
  const glm::vec2 seeds[] = {{0.0f, 0.0f}, {0.22f, 0.12f}, {-0.2f, 0.16f}, {-0.12f, -0.24f}, {0.18f, -0.2f}};
  int seed = 0;
  for (const glm::vec2& at : seeds) {
    // Centred on the crown's top at 0.9, the seeds are half sunk and rise just 0.0125. The
    // zero-based counter turns them by 0, 35, 70, 105 and 140 degrees, so they do not line up,
    // while the names start at 1.
    def.parts.push_back(Part(Numbered("Sesame", seed + 1), Primitive::SPHERE, {0.07f, 0.025f, 0.045f},
                             {at.x, 0.9f, at.y}, SESAME,
                             {.rotationDegrees = {0.0f, 35.0f * static_cast<float>(seed), 0.0f}, .collider = false}));
    ++seed;
  }
  def.trailPoints = {{-0.6f, 0.45f, 0.0f}, {0.6f, 0.45f, 0.0f}};
  return Finish(std::move(def));
}

// The lid and its bow are kept apart from the body so that the "Open" state can lift them.
ObjectDef Gift() {
  ObjectDef def = Begin("Gift", Type::GIFT, 0.8f);
  // The two ribbons are 0.02 longer than the box, so they show 0.01 at its sides, and they stop at
  // its height of 0.8, where the lid begins.
  def.parts = {
      Part("Box", Primitive::BOX, {0.94f, 0.8f, 0.94f}, {0.0f, 0.4f, 0.0f}, GIFT_BLUE),
      Part("RibbonX", Primitive::BOX, {0.96f, 0.8f, 0.18f}, {0.0f, 0.4f, 0.0f}, RIBBON_GOLD, DRAWN_ONLY),
      Part("RibbonZ", Primitive::BOX, {0.18f, 0.8f, 0.96f}, {0.0f, 0.4f, 0.0f}, RIBBON_GOLD, DRAWN_ONLY),
  };
  // Offsets use the same standing coordinates as the box, not the lid's own, so the closed lid
  // spans 0.8 to 1.0. Its collider is the surface on which the gift carries a load; ribbons and
  // bow are drawn only.
  def.lidParts = {
      Part("Lid", Primitive::BOX, {1.0f, 0.2f, 1.0f}, {0.0f, 0.9f, 0.0f}, GIFT_BLUE),
      Part("LidRibbonX", Primitive::BOX, {1.02f, 0.21f, 0.18f}, {0.0f, 0.905f, 0.0f}, RIBBON_GOLD, DRAWN_ONLY),
      Part("LidRibbonZ", Primitive::BOX, {0.18f, 0.21f, 1.02f}, {0.0f, 0.905f, 0.0f}, RIBBON_GOLD, DRAWN_ONLY),
      Part("BowLoopLeft", Primitive::TORUS, {0.22f, 0.07f, 0.22f}, {-0.1f, 1.1f, 0.0f}, RIBBON_GOLD,
           {.rotationDegrees = {90.0f, 20.0f, 0.0f}, .collider = false}),
      Part("BowLoopRight", Primitive::TORUS, {0.22f, 0.07f, 0.22f}, {0.1f, 1.1f, 0.0f}, RIBBON_GOLD,
           {.rotationDegrees = {90.0f, -20.0f, 0.0f}, .collider = false}),
      Part("BowKnot", Primitive::SPHERE, {0.1f, 0.1f, 0.1f}, {0.0f, 1.03f, 0.0f}, RIBBON_GOLD, DRAWN_ONLY),
  };
  def.trailPoints = {{-0.5f, 0.9f, 0.0f}, {0.5f, 0.9f, 0.0f}};
  return Finish(std::move(def));
}

std::vector<ObjectDef> Build() {
  std::vector<ObjectDef> defs;
  // The catalogue's order follows AllObjectTypes, not the order of the cases.
  for (Type type : Constants::AllObjectTypes()) {
    // There is no default case, so a compiler that checks switches over enums can point out a
    // newly added kind; without a case it would simply get no definition.
    switch (type) {
      case Type::CAR:
        // Builders that serve two kinds are handed the type; the others name their own in Begin,
        // which must agree with the case label, since Find looks definitions up by it.
        defs.push_back(Car("Car", type, CAR_RED, GLASS_DARK));
        break;
      case Type::WOOD:
        defs.push_back(Wood());
        break;
      case Type::GREEK_ROOF:
        defs.push_back(GreekRoof());
        break;
      case Type::GREEK_COLUMN:
        defs.push_back(GreekColumn());
        break;
      case Type::CRATE:
        defs.push_back(Crate());
        break;
      case Type::BENCH:
        defs.push_back(Bench());
        break;
      case Type::ROCK:
        defs.push_back(Rock());
        break;
      case Type::CHESS_PIECE_WHITE:
        defs.push_back(ChessPiece("ChessPieceWhite", type, CHESS_WHITE));
        break;
      case Type::CHESS_PIECE_BLACK:
        defs.push_back(ChessPiece("ChessPieceBlack", type, CHESS_BLACK));
        break;
      case Type::BARREL:
        defs.push_back(Barrel());
        break;
      case Type::STATUE_APHRODITE:
        defs.push_back(Statue());
        break;
      case Type::ICE_CREAM:
        defs.push_back(IceCream());
        break;
      case Type::HAMBURGER:
        defs.push_back(Hamburger());
        break;
      case Type::GIFT:
        defs.push_back(Gift());
        break;
      case Type::LAMPPOST:
        defs.push_back(Lamppost());
        break;
      case Type::GREEK_ROOF_SUPPORT:
        defs.push_back(GreekRoofSupport());
        break;
      case Type::COW:
        defs.push_back(Cow());
        break;
      case Type::MEDIEVAL_BRIDGE:
        defs.push_back(MedievalBridge());
        break;
      case Type::CAR_BLACK:
        defs.push_back(Car("CarBlack", type, CAR_NEAR_BLACK, GLASS_SMOKE));
        break;
      // The kinds without a template (Constants::HasTemplate).
      case Type::ELEPHANT:
      // These add nothing to the list, so it is shorter than AllObjectTypes and must not be
      // indexed by the enum's value.
      case Type::SHARK:
      case Type::MEDIEVAL_ROOFTOP:
        break;
    }
  }
  return defs;
}

}  // namespace

// A function-local static is built on the first call, and the language guarantees that this
// happens once even with several threads. The list is const from then on, so references into it
// stay valid until the program ends.
const std::vector<ObjectDef>& ObjectCatalog::All() {
  static const std::vector<ObjectDef> defs = Build();
  return defs;
}

// A linear scan that returns the first match, or null for a kind without a definition such as
// ELEPHANT, so callers must check. The pointer refers into the static list and must not be
// deleted.
const ObjectDef* ObjectCatalog::Find(Constants::ObjectType type) {
  for (const ObjectDef& def : All()) {
    if (def.type == type) return &def;
  }
  return nullptr;
}

}  // namespace isle
