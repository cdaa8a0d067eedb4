/*
 * Describes the island, its water and its decorations as plain data, from which the scene later
 * creates objects. The description is put together on the first request and shared unchanged from
 * then on. Small functions model each decoration around its own origin; a placing step then sets
 * it on its lowest point, moves it out to its spot on the rim and turns it to face the sea. What
 * stands over the water gets a further step that replaces its turn. Ground shapes are only drawn,
 * and a single box carries the collision for all of them.
 */
#include "scene/IslandDef.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <string>
#include <utility>

namespace isle {
namespace {

// The scene moves this colour into the material's _Albedo and sets the material colour to white,
// so a bought colour tints the grass green and does not replace it.
constexpr Color GRASS{0.44f, 0.74f, 0.33f};
constexpr Color SAND{0.93f, 0.84f, 0.60f};
constexpr Color EARTH{0.47f, 0.33f, 0.22f};
constexpr Color UNDERSIDE{0.30f, 0.22f, 0.17f};
constexpr Color CLIFF_ROCK{0.42f, 0.36f, 0.31f};
// The scene also writes the water material's _BaseColor, with the same alpha of 0.71, so a change
// of the water's look has to consider both places.
constexpr Color WATER{0.32f, 0.70f, 0.84f, 0.71f};

constexpr Color LEAF{0.30f, 0.62f, 0.26f};
constexpr Color LEAF_LIGHT{0.42f, 0.72f, 0.30f};
constexpr Color LEAF_DARK{0.22f, 0.50f, 0.22f};
constexpr Color STEM{0.30f, 0.55f, 0.22f};
constexpr Color PETAL_RED{0.93f, 0.26f, 0.30f};
constexpr Color PETAL_YELLOW{1.00f, 0.84f, 0.22f};
constexpr Color PETAL_VIOLET{0.62f, 0.42f, 0.90f};
constexpr Color PETAL_WHITE{0.98f, 0.97f, 0.94f};
constexpr Color STONE{0.58f, 0.59f, 0.61f};
constexpr Color STONE_LIGHT{0.70f, 0.70f, 0.70f};
constexpr Color BARK{0.50f, 0.34f, 0.20f};
constexpr Color BARK_DARK{0.40f, 0.27f, 0.16f};
constexpr Color COCONUT{0.42f, 0.28f, 0.15f};
constexpr Color PLANK{0.66f, 0.47f, 0.28f};
constexpr Color PLANK_DARK{0.46f, 0.31f, 0.18f};
constexpr Color PAINT_WHITE{0.96f, 0.94f, 0.89f};
constexpr Color PAINT_RED{0.85f, 0.22f, 0.20f};
constexpr Color ROOF_RED{0.72f, 0.30f, 0.22f};
constexpr Color IRON{0.20f, 0.21f, 0.24f};
constexpr Color WARM_LIGHT{1.00f, 0.86f, 0.50f};
constexpr Color WINDOW{0.55f, 0.78f, 0.92f};
constexpr Color DOOR{0.40f, 0.26f, 0.15f};
constexpr Color FLAG_CLOTH{1.00f, 0.55f, 0.15f};
constexpr Color FOUNTAIN_WATER{0.55f, 0.85f, 0.98f};

// Callers pass numbers from 1 up, so the third stem is named "Stem3".
std::string Numbered(const std::string& name, int index) { return name + std::to_string(index); }

// Decorations are authored facing the sea along local +x, with z along the rim. Placing one at `angle`
// (degrees about the centre, 0 at +x, 90 at +z, the far side from the camera) turns +x outward there.
DecorationDef Place(std::string name, std::vector<PartDef> parts, float angle, float radius, float y) {
  // Stand it on its lowest point, whatever rounding the authored numbers carry.
  const float bottom = BoundsOf(parts).min.y;
  // The bottom was measured before this loop, so all parts move by the same amount and keep their
  // places relative to each other. A lowest point at -0.02 raises everything by 0.02.
  for (PartDef& part : parts) {
    part.offset.y -= bottom;
    part.collider = false;  // decorations are looked at, never stacked on
  }
  // The parts are moved into the definition, so anything that reads them, such as the bounds
  // above, has to come first.
  DecorationDef def;
  def.name = std::move(name);
  def.parts = std::move(parts);
  const float radians = glm::radians(angle);
  def.position = {radius * std::cos(radians), y, radius * std::sin(radians)};
  // A turn of -angle about y takes local +x to (cos angle, 0, sin angle), the same direction as
  // the position, hence outward. The remainder keeps the yaw within -180 to 180: angle 242 gives
  // -242, which becomes 118.
  def.yawDegrees = std::remainder(-angle, 360.0f);
  return def;
}

// Marks a placed decoration as standing over water and overrides the outward yaw that Place worked
// out; position and parts stay as they were.
DecorationDef OverWater(DecorationDef def, float yawDegrees) {
  def.overWater = true;
  def.yawDegrees = yawDegrees;
  return def;
}

std::vector<PartDef> Bush() {
  // The three lower spheres each have their centre at half their height, so all touch y = 0. The
  // top one starts at 0.37, inside the middle one, which reaches 0.5, so no gap shows.
  return {
      Part("Middle", Primitive::SPHERE, {0.55f, 0.5f, 0.55f}, {0.0f, 0.25f, 0.0f}, LEAF),
      Part("Left", Primitive::SPHERE, {0.4f, 0.38f, 0.4f}, {0.04f, 0.19f, -0.28f}, LEAF_LIGHT),
      Part("Right", Primitive::SPHERE, {0.38f, 0.34f, 0.38f}, {-0.04f, 0.17f, 0.27f}, LEAF_DARK),
      Part("Top", Primitive::SPHERE, {0.28f, 0.26f, 0.28f}, {0.02f, 0.5f, 0.05f}, LEAF_LIGHT),
  };
}

std::vector<PartDef> Flowers() {
  std::vector<PartDef> parts = {Part("Leaves", Primitive::SPHERE, {0.45f, 0.1f, 0.62f}, {0.0f, 0.05f, 0.0f}, LEAF)};
  // Height is the length of the stem; the bloom is set from it, so a flower can be made taller by
  // changing this one number.
  const struct {
    float x;
    float z;
    float height;
    Color petal;
  } flowers[] = {{-0.05f, -0.2f, 0.3f, PETAL_RED},
                 {0.08f, 0.0f, 0.38f, PETAL_YELLOW},
                 {-0.08f, 0.18f, 0.32f, PETAL_VIOLET},
                 {0.1f, 0.22f, 0.26f, PETAL_WHITE}};
  int i = 0;
  for (const auto& flower : flowers) {
    ++i;
    parts.push_back(Part(Numbered("Stem", i), Primitive::CYLINDER, {0.03f, flower.height, 0.03f},
                         {flower.x, flower.height * 0.5f, flower.z}, STEM));
    // The bloom's centre is 0.02 above the stem's end and it is 0.1 high, so the stem reaches 0.03
    // into it. For the yellow flower the stem ends at 0.38 and the bloom spans 0.35 to 0.45.
    parts.push_back(Part(Numbered("Bloom", i), Primitive::SPHERE, {0.13f, 0.1f, 0.13f},
                         {flower.x, flower.height + 0.02f, flower.z}, flower.petal));
  }
  return parts;
}

std::vector<PartDef> Boulder() {
  // The sphere and the pebble touch y = 0, while the tilt of 8 degrees takes an edge of the slab
  // below it. The final ground level is therefore left to Place.
  return {
      Part("Big", Primitive::SPHERE, {0.6f, 0.5f, 0.6f}, {0.0f, 0.25f, 0.0f}, STONE),
      Part("Slab", Primitive::ROUNDED_BOX, {0.45f, 0.3f, 0.4f}, {0.08f, 0.15f, 0.25f}, STONE_LIGHT,
           {.rotationDegrees = {0.0f, 30.0f, 8.0f}}),
      Part("Pebble", Primitive::SPHERE, {0.2f, 0.16f, 0.2f}, {0.22f, 0.08f, -0.22f}, STONE_LIGHT),
  };
}

// The trunk leans out toward the sea, in segments that each tilt a little more.
std::vector<PartDef> Palm() {
  std::vector<PartDef> parts;
  // The foot of the next trunk segment. It starts a little inland to make up for part of the lean,
  // and after the loop it is the top of the trunk.
  glm::vec3 base{-0.15f, 0.0f, 0.0f};
  constexpr int N_SEGMENTS = 5;
  constexpr float SEGMENT = 0.42f;
  for (int i = 0; i < N_SEGMENTS; ++i) {
    // The tilts are 4, 8, 12, 16 and 20 degrees. A turn of -tilt about z takes +y to `up`, so the
    // drawn cylinder lies along the line on which the next foot is placed.
    const float tilt = 4.0f + 4.0f * static_cast<float>(i);
    const glm::vec3 up{std::sin(glm::radians(tilt)), std::cos(glm::radians(tilt)), 0.0f};
    const float width = 0.2f - 0.012f * static_cast<float>(i);
    // Each cylinder is 0.04 longer than its step of 0.42 and so overlaps its neighbours by 0.02 at
    // both ends, which closes the joints where the tilt changes.
    parts.push_back(Part(Numbered("Trunk", i + 1), Primitive::CYLINDER, {width, SEGMENT + 0.04f, width},
                         base + up * (SEGMENT * 0.5f), i % 2 == 0 ? BARK : BARK_DARK,
                         {.rotationDegrees = {0.0f, 0.0f, -tilt}}));
    base += up * SEGMENT;
  }
  // With five segments the crown comes out near x = 0.28, y = 2.04. Fronds and coconuts are placed
  // from it, so they follow when the trunk is changed.
  const glm::vec3 crown = base;
  constexpr int N_FRONDS = 6;
  constexpr float FROND = 0.75f;
  constexpr float DROOP = 24.0f;
  for (int i = 0; i < N_FRONDS; ++i) {
    const float heading = 60.0f * static_cast<float>(i) + 15.0f;
    // The droop is applied first, about the frond's own z, and the heading then swings it round
    // the trunk. The rotationDegrees below must describe the same turn, or the frond's inner end
    // leaves the crown. With a length of 0.75 and a droop of 24 degrees the tip hangs about 0.3
    // below the crown.
    const glm::quat turn = glm::angleAxis(glm::radians(heading), glm::vec3(0.0f, 1.0f, 0.0f)) *
                           glm::angleAxis(glm::radians(-DROOP), glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::vec3 along = turn * glm::vec3(1.0f, 0.0f, 0.0f);
    parts.push_back(Part(Numbered("Frond", i + 1), Primitive::ROUNDED_BOX, {FROND, 0.04f, 0.24f},
                         crown + along * (FROND * 0.5f), i % 2 == 0 ? LEAF : LEAF_LIGHT,
                         {.rotationDegrees = {0.0f, heading, -DROOP}}));
  }
  const glm::vec3 nuts[] = {{0.08f, -0.1f, 0.06f}, {-0.06f, -0.12f, 0.05f}, {0.0f, -0.1f, -0.08f}};
  int i = 0;
  for (const glm::vec3& nut : nuts) {
    parts.push_back(Part(Numbered("Coconut", ++i), Primitive::SPHERE, glm::vec3(0.12f), crown + nut, COCONUT));
  }
  return parts;
}

// A park bench facing the sea, seat along the rim.
std::vector<PartDef> ParkBench() {
  // The back is on the -x side, so whoever sits here looks along +x. Its turn of +8 degrees about
  // z leans the top away from the seat; the opposite sign would tip it over the sitter.
  return {
      Part("Seat", Primitive::BOX, {0.36f, 0.06f, 1.1f}, {0.0f, 0.3f, 0.0f}, PLANK),
      Part("Back", Primitive::BOX, {0.05f, 0.22f, 1.1f}, {-0.17f, 0.52f, 0.0f}, PLANK,
           {.rotationDegrees = {0.0f, 0.0f, 8.0f}}),
      Part("LegLeft", Primitive::BOX, {0.36f, 0.3f, 0.06f}, {0.0f, 0.15f, -0.45f}, IRON),
      Part("LegRight", Primitive::BOX, {0.36f, 0.3f, 0.06f}, {0.0f, 0.15f, 0.45f}, IRON),
      Part("PostLeft", Primitive::BOX, {0.05f, 0.34f, 0.05f}, {-0.17f, 0.47f, -0.45f}, IRON),
      Part("PostRight", Primitive::BOX, {0.05f, 0.34f, 0.05f}, {-0.17f, 0.47f, 0.45f}, IRON),
  };
}

std::vector<PartDef> GardenLamp() {
  // Heights follow from one another: foot to 0.1, pole from 0.1 to 1.4, globe from 1.37 to 1.63,
  // cap from 1.61. A longer pole means raising the globe and the cap by hand.
  return {
      Part("Foot", Primitive::CYLINDER, {0.3f, 0.1f, 0.3f}, {0.0f, 0.05f, 0.0f}, IRON),
      Part("Pole", Primitive::CYLINDER, {0.07f, 1.3f, 0.07f}, {0.0f, 0.75f, 0.0f}, IRON),
      Part("Globe", Primitive::SPHERE, {0.26f, 0.26f, 0.26f}, {0.0f, 1.5f, 0.0f}, WARM_LIGHT),
      Part("Cap", Primitive::CONE, {0.3f, 0.1f, 0.3f}, {0.0f, 1.66f, 0.0f}, IRON),
  };
}

// A picket fence along the rim.
std::vector<PartDef> Fence() {
  std::vector<PartDef> parts;
  constexpr int N_PICKETS = 6;
  for (int i = 0; i < N_PICKETS; ++i) {
    // Pickets stand at z from -0.75 to 0.75. With their width of 0.1 they end at -0.8 and 0.8,
    // exactly the length of the rails, so a different count or spacing needs a new rail length.
    const float z = -0.75f + 0.3f * static_cast<float>(i);
    parts.push_back(
        Part(Numbered("Picket", i + 1), Primitive::BOX, {0.05f, 0.48f, 0.1f}, {0.0f, 0.24f, z}, PAINT_WHITE));
    // The quarter turn about y lays the wedge's 0.1 side along the rim, to match the picket's
    // width, and its 0.05 side across it. The tip sits on the picket's top at 0.48.
    parts.push_back(Part(Numbered("PicketTip", i + 1), Primitive::WEDGE, {0.1f, 0.08f, 0.05f}, {0.0f, 0.52f, z},
                         PAINT_WHITE, {.rotationDegrees = {0.0f, 90.0f, 0.0f}}));
  }
  // The rails are 0.04 thick and centred at x = -0.045, so their front faces meet the pickets'
  // backs at -0.025, on the landward side.
  parts.push_back(Part("RailLow", Primitive::BOX, {0.04f, 0.06f, 1.6f}, {-0.045f, 0.14f, 0.0f}, PAINT_WHITE));
  parts.push_back(Part("RailHigh", Primitive::BOX, {0.04f, 0.06f, 1.6f}, {-0.045f, 0.38f, 0.0f}, PAINT_WHITE));
  return parts;
}

// The roof's ridge runs along the rim; the door looks out to sea.
std::vector<PartDef> Hut() {
  // The roof starts where the walls end, at 0.7, and overhangs them. The wall face lies at x =
  // 0.475; door and window reach 0.49 and so stand out from it instead of sharing its plane, which
  // would flicker.
  return {
      Part("Walls", Primitive::BOX, {0.95f, 0.7f, 1.05f}, {0.0f, 0.35f, 0.0f}, PLANK),
      Part("Roof", Primitive::WEDGE, {1.2f, 0.55f, 1.25f}, {0.0f, 0.975f, 0.0f}, ROOF_RED),
      Part("Door", Primitive::BOX, {0.02f, 0.46f, 0.28f}, {0.48f, 0.23f, -0.15f}, DOOR),
      Part("Window", Primitive::BOX, {0.02f, 0.2f, 0.22f}, {0.48f, 0.42f, 0.25f}, WINDOW),
      Part("Chimney", Primitive::BOX, {0.14f, 0.32f, 0.14f}, {-0.25f, 1.1f, 0.3f}, STONE),
  };
}

std::vector<PartDef> Flag() {
  // The cloth runs from z = 0.01 to 0.61, so its near edge lies inside the pole, whose radius is
  // 0.03, and it flies to one side along the rim.
  return {
      Part("Foot", Primitive::ROUNDED_BOX, {0.3f, 0.1f, 0.3f}, {0.0f, 0.05f, 0.0f}, STONE),
      Part("Pole", Primitive::CYLINDER, {0.06f, 2.0f, 0.06f}, {0.0f, 1.05f, 0.0f}, PAINT_WHITE),
      Part("Knob", Primitive::SPHERE, {0.1f, 0.1f, 0.1f}, {0.0f, 2.08f, 0.0f}, PETAL_YELLOW),
      Part("Cloth", Primitive::BOX, {0.02f, 0.36f, 0.6f}, {0.0f, 1.8f, 0.31f}, FLAG_CLOTH),
  };
}

// Stands on the water: posts from the surface up to a deck level with the island's top, reaching out from
// the sand. Local x runs from the island outward.
std::vector<PartDef> Dock() {
  std::vector<PartDef> parts;
  constexpr int N_PLANKS = 6;
  for (int i = 0; i < N_PLANKS; ++i) {
    // Planks are 0.36 wide at steps of 0.39, which leaves gaps of 0.03. Their top is at 0.97 +
    // 0.03 = 1.0 above the water, a fixed height that does not follow the island's topHeight.
    parts.push_back(Part(Numbered("Plank", i + 1), Primitive::BOX, {0.36f, 0.06f, 0.8f},
                         {-0.2f + 0.39f * static_cast<float>(i), 0.97f, 0.0f}, i % 2 == 0 ? PLANK : PLANK_DARK));
  }
  parts.push_back(Part("BeamLeft", Primitive::BOX, {2.35f, 0.08f, 0.06f}, {0.96f, 0.9f, -0.4f}, PLANK_DARK));
  parts.push_back(Part("BeamRight", Primitive::BOX, {2.35f, 0.08f, 0.06f}, {0.96f, 0.9f, 0.4f}, PLANK_DARK));
  int post = 0;
  // No posts stand under the landward end, which reaches back to x = -0.38. The posts begin at y =
  // 0, the lowest point of the dock, which Place puts at the water level, and their heads rise
  // 0.06 above the deck.
  for (float x : {0.55f, 1.3f, 2.0f}) {
    for (float z : {-0.4f, 0.4f}) {
      parts.push_back(
          Part(Numbered("Post", ++post), Primitive::CYLINDER, {0.12f, 1.06f, 0.12f}, {x, 0.53f, z}, PLANK_DARK));
    }
  }
  return parts;
}

// A little sailing boat, bow along +x.
std::vector<PartDef> Boat() {
  // The stripe is 0.02 wider than the hull, so it shows on both sides. The sail ends at x = 0.09,
  // against the mast at 0.1, and so lies on the stern side.
  return {
      Part("Hull", Primitive::ROUNDED_BOX, {1.3f, 0.3f, 0.55f}, {0.0f, 0.15f, 0.0f}, PAINT_WHITE),
      Part("Stripe", Primitive::BOX, {1.22f, 0.06f, 0.57f}, {0.0f, 0.22f, 0.0f}, PAINT_RED),
      Part("Bow", Primitive::WEDGE, {0.55f, 0.3f, 0.3f}, {0.72f, 0.15f, 0.0f}, PAINT_WHITE,
           {.rotationDegrees = {90.0f, 90.0f, 0.0f}}),
      Part("Floor", Primitive::BOX, {1.1f, 0.04f, 0.42f}, {0.0f, 0.3f, 0.0f}, PLANK),
      Part("Thwart", Primitive::BOX, {0.14f, 0.04f, 0.5f}, {-0.3f, 0.36f, 0.0f}, PLANK_DARK),
      Part("Mast", Primitive::CYLINDER, {0.05f, 1.1f, 0.05f}, {0.1f, 0.85f, 0.0f}, PLANK_DARK),
      Part("Sail", Primitive::WEDGE, {0.62f, 0.8f, 0.02f}, {-0.22f, 0.9f, 0.0f}, PAINT_WHITE),
  };
}

std::vector<PartDef> Lighthouse() {
  std::vector<PartDef> parts = {Part("Base", Primitive::CYLINDER, {1.0f, 0.2f, 1.0f}, {0.0f, 0.1f, 0.0f}, STONE)};
  constexpr int N_BANDS = 4;
  for (int i = 0; i < N_BANDS; ++i) {
    // The tower narrows from 0.8 to 0.62 over four bands of 0.6 each, stacked from the base's top
    // at 0.2 up to 2.6.
    const float width = 0.8f - 0.06f * static_cast<float>(i);
    parts.push_back(Part(Numbered("Band", i + 1), Primitive::CYLINDER, {width, 0.6f, width},
                         {0.0f, 0.5f + 0.6f * static_cast<float>(i), 0.0f}, i % 2 == 0 ? PAINT_WHITE : PAINT_RED));
  }
  // These heights are fixed numbers that begin at the top of the fourth band, 2.6. Another band
  // would mean raising all of them by 0.6, except the door, which stands on the base.
  const PartDef top[] = {
      Part("Gallery", Primitive::CYLINDER, {0.86f, 0.08f, 0.86f}, {0.0f, 2.64f, 0.0f}, IRON),
      Part("Rail", Primitive::TORUS, {0.84f, 0.04f, 0.84f}, {0.0f, 2.78f, 0.0f}, IRON),
      Part("Lantern", Primitive::CYLINDER, {0.5f, 0.4f, 0.5f}, {0.0f, 2.88f, 0.0f}, WARM_LIGHT),
      Part("Dome", Primitive::CONE, {0.62f, 0.4f, 0.62f}, {0.0f, 3.28f, 0.0f}, PAINT_RED),
      Part("Finial", Primitive::SPHERE, {0.08f, 0.08f, 0.08f}, {0.0f, 3.5f, 0.0f}, IRON),
      Part("Door", Primitive::BOX, {0.04f, 0.36f, 0.22f}, {0.39f, 0.38f, 0.0f}, DOOR),
  };
  parts.insert(parts.end(), std::begin(top), std::end(top));
  return parts;
}

// A tree with a hut on a platform in its branches and a ladder up the trunk on the sea side.
std::vector<PartDef> TreeHouse() {
  // The ladder's rails end at 1.35, within the thickness of the platform (1.31 to 1.39), and stand
  // just inside its edge at x = 0.5. The cabin starts on the platform's top.
  std::vector<PartDef> parts = {
      Part("Trunk", Primitive::CYLINDER, {0.34f, 2.3f, 0.34f}, {0.0f, 1.15f, 0.0f}, BARK),
      Part("Platform", Primitive::BOX, {1.0f, 0.08f, 1.0f}, {0.0f, 1.35f, 0.0f}, PLANK_DARK),
      Part("Cabin", Primitive::BOX, {0.6f, 0.45f, 0.56f}, {0.1f, 1.615f, 0.0f}, PLANK),
      Part("CabinRoof", Primitive::WEDGE, {0.76f, 0.3f, 0.66f}, {0.1f, 1.99f, 0.0f}, ROOF_RED),
      Part("CabinWindow", Primitive::BOX, {0.02f, 0.16f, 0.18f}, {0.41f, 1.66f, 0.0f}, WINDOW),
      Part("CanopyMain", Primitive::SPHERE, {1.3f, 1.1f, 1.3f}, {-0.05f, 2.75f, 0.0f}, LEAF),
      Part("CanopyLeft", Primitive::SPHERE, {0.8f, 0.7f, 0.8f}, {0.1f, 2.45f, -0.4f}, LEAF_LIGHT),
      Part("CanopyRight", Primitive::SPHERE, {0.8f, 0.7f, 0.8f}, {-0.2f, 2.5f, 0.38f}, LEAF_DARK),
      Part("LadderLeft", Primitive::CYLINDER, {0.04f, 1.35f, 0.04f}, {0.45f, 0.675f, -0.13f}, PLANK_DARK),
      Part("LadderRight", Primitive::CYLINDER, {0.04f, 1.35f, 0.04f}, {0.45f, 0.675f, 0.13f}, PLANK_DARK),
  };
  constexpr int N_RUNGS = 4;
  for (int i = 0; i < N_RUNGS; ++i) {
    // Rungs sit at 0.25, 0.55, 0.85 and 1.15, and their length of 0.26 is the distance between the
    // two rails.
    parts.push_back(Part(Numbered("Rung", i + 1), Primitive::BOX, {0.03f, 0.03f, 0.26f},
                         {0.45f, 0.25f + 0.3f * static_cast<float>(i), 0.0f}, PLANK_DARK));
  }
  return parts;
}

std::vector<PartDef> Fountain() {
  // The pool's surface is at 0.31, a hair above the basin's top at 0.3; at or below that height
  // the stone would cover it or flicker through. The bowl is a cone turned upside down to open
  // upward, and its water likewise ends slightly above its edge.
  return {
      Part("Basin", Primitive::CYLINDER, {1.5f, 0.3f, 1.5f}, {0.0f, 0.15f, 0.0f}, STONE),
      Part("Rim", Primitive::TORUS, {1.55f, 0.12f, 1.55f}, {0.0f, 0.3f, 0.0f}, STONE_LIGHT),
      Part("Pool", Primitive::CYLINDER, {1.36f, 0.04f, 1.36f}, {0.0f, 0.29f, 0.0f}, FOUNTAIN_WATER),
      Part("Column", Primitive::CYLINDER, {0.18f, 0.7f, 0.18f}, {0.0f, 0.6f, 0.0f}, STONE_LIGHT),
      Part("Bowl", Primitive::CONE, {0.64f, 0.16f, 0.64f}, {0.0f, 0.94f, 0.0f}, STONE_LIGHT,
           {.rotationDegrees = {0.0f, 0.0f, 180.0f}}),
      Part("BowlWater", Primitive::CYLINDER, {0.56f, 0.03f, 0.56f}, {0.0f, 1.01f, 0.0f}, FOUNTAIN_WATER),
      Part("Jet", Primitive::CYLINDER, {0.06f, 0.3f, 0.06f}, {0.0f, 1.16f, 0.0f}, FOUNTAIN_WATER),
      Part("Spray", Primitive::SPHERE, {0.2f, 0.16f, 0.2f}, {0.0f, 1.34f, 0.0f}, FOUNTAIN_WATER),
  };
}

// Small and low decorations go in front, toward the camera; tall ones stand at the sides and behind, so
// that nothing hides the foot of the stack. The fountain, the last and finest, takes the front.
std::vector<DecorationDef> Decorations(const IslandDef& island) {
  const float top = island.topHeight;
  // The scene creates the upgrades in this order and passes them on in the same order, so moving
  // an entry changes its index. Angles between 180 and 360 lie on the camera's side: the fountain
  // at 270 stands at x = 0, z = -3.05. The radii are plain numbers and do not follow topRadius.
  std::vector<DecorationDef> defs = {
      Place("Bush", Bush(), 242.0f, 3.3f, top),
      Place("Flowers", Flowers(), 298.0f, 3.3f, top),
      Place("Rock", Boulder(), 218.0f, 3.4f, top),
      Place("Palm", Palm(), 160.0f, 3.0f, top),
      Place("Bench", ParkBench(), 322.0f, 3.3f, top),
      Place("Lamp", GardenLamp(), 346.0f, 3.4f, top),
      Place("Fence", Fence(), 192.0f, 3.5f, top),
      Place("Hut", Hut(), 124.0f, 3.0f, top),
      Place("Flag", Flag(), 8.0f, 3.4f, top),
      OverWater(Place("Dock", Dock(), 32.0f, 3.9f, island.waterLevel), -32.0f),
      // Moored alongside the dock, bow out to sea like the dock; the keel sits a little under the surface.
      OverWater(Place("Boat", Boat(), 14.0f, 5.1f, island.waterLevel - 0.12f), -32.0f),
      Place("Lighthouse", Lighthouse(), 58.0f, 3.3f, top),
      Place("TreeHouse", TreeHouse(), 90.0f, 3.0f, top),
      Place("Fountain", Fountain(), 270.0f, 3.05f, top),
  };
  return defs;
}

// Fills in the island from its preset heights and radius. The decorations are made from those same
// values, so they have to be set before that call.
IslandDef Build() {
  IslandDef island;
  const float d = 2.0f * island.topRadius;
  // The grass ends at topHeight and the sand 0.03 lower, while the sand is 0.35 wider all round,
  // so it shows as a beach. The underside is a cone with its point down; its wide end meets the
  // bottom of the earth at y = -0.2.
  island.baseParts = {
      Part("Grass", Primitive::CYLINDER, {d - 0.7f, 0.3f, d - 0.7f}, {0.0f, island.topHeight - 0.15f, 0.0f}, GRASS),
      Part("Sand", Primitive::CYLINDER, {d, 0.28f, d}, {0.0f, island.topHeight - 0.17f, 0.0f}, SAND),
      Part("Earth", Primitive::CYLINDER, {d - 0.2f, 0.9f, d - 0.2f}, {0.0f, 0.25f, 0.0f}, EARTH),
      Part("Underside", Primitive::CONE, {d - 0.4f, 2.6f, d - 0.4f}, {0.0f, -1.5f, 0.0f}, UNDERSIDE,
           {.rotationDegrees = {0.0f, 0.0f, 180.0f}}),
  };
  // Index of the grass in baseParts, which the scene uses to find the material for the bought
  // colour. The grass has to stay first, or this number must change with it.
  island.tintedPart = 0;
  // Chunky boulders set into the earth band break up the cylinder's outline.
  constexpr int N_BOULDERS = 6;
  for (int i = 0; i < N_BOULDERS; ++i) {
    // Angles run from 15 to 315 in steps of 60. The yaw of -angle turns each boulder's local x
    // outward, so its long side of 1.3 lies along the rim.
    const float angle = 15.0f + 60.0f * static_cast<float>(i);
    const float radians = glm::radians(angle);
    const float radius = island.topRadius - 0.3f;
    island.baseParts.push_back(Part(Numbered("Boulder", i + 1), Primitive::ROUNDED_BOX, {0.8f, 0.6f, 1.3f},
                                    {radius * std::cos(radians), 0.3f, radius * std::sin(radians)}, CLIFF_ROCK,
                                    {.rotationDegrees = {0.0f, -angle, 6.0f}}));
  }
  // A box, not the cylinder it looks like: the stack lives in the plane z = 0, where the two cut the same
  // flat top out to the rim, and a cylinder meets a flat foot one point at a time, so chess pieces tipped
  // and columns rocked for seconds on it.
  island.baseCollider =
      Part("BaseCollider", Primitive::BOX, {d, 1.4f, d}, {0.0f, island.topHeight - 0.7f, 0.0f}, GRASS);
  // Centred 0.01 below the water level with a thickness of 0.02, so its surface is exactly at that
  // level.
  island.water = Part("Water", Primitive::BOX, {160.0f, 0.02f, 160.0f}, {0.0f, island.waterLevel - 0.01f, 0.0f}, WATER,
                      DRAWN_ONLY);
  // Runs after the boulders are added, so that it covers them as well.
  for (PartDef& part : island.baseParts) part.collider = false;  // the base collides through baseCollider only
  island.decorations = Decorations(island);
  return island;
}

}  // namespace

const IslandDef& IslandDef::Get() {
  // Built on the first call and kept until the program ends, so references to it stay valid. The
  // language makes this first construction happen once even when several threads call together.
  static const IslandDef island = Build();
  return island;
}

}  // namespace isle
