/*
 * Turns object kinds into names through one table indexed by the enumeration's value.
 * ObjectTypeName does the range check and the lookup, and the stream operator goes through it,
 * falling back to the number when the name comes back empty. A new kind needs N_OBJECT_TYPES
 * raised and its name put at the matching position: a missing entry at the end still compiles and
 * leaves an empty name.
 */
#include "content/Constants.h"

#include <ostream>

namespace isle {

namespace {
// Indexed by value, so it follows the enumeration's order.
constexpr std::array<std::string_view, Constants::N_OBJECT_TYPES> OBJECT_TYPE_NAMES = {"CAR",
                                                                                       "WOOD",
                                                                                       "GREEK_ROOF",
                                                                                       "GREEK_COLUMN",
                                                                                       "CRATE",
                                                                                       "BENCH",
                                                                                       "ROCK",
                                                                                       "CHESS_PIECE_WHITE",
                                                                                       "CHESS_PIECE_BLACK",
                                                                                       "BARREL",
                                                                                       "STATUE_APHRODITE",
                                                                                       "ELEPHANT",
                                                                                       "SHARK",
                                                                                       "ICE_CREAM",
                                                                                       "HAMBURGER",
                                                                                       "GIFT",
                                                                                       "LAMPPOST",
                                                                                       "GREEK_ROOF_SUPPORT",
                                                                                       "COW",
                                                                                       "MEDIEVAL_BRIDGE",
                                                                                       "MEDIEVAL_ROOFTOP",
                                                                                       "CAR_BLACK"};
}  // namespace

std::string_view Constants::ObjectTypeName(ObjectType type) {
  const auto value = static_cast<std::int32_t>(type);
  // The enumeration has a fixed underlying type, so a cast integer can hold a value with no
  // member, and both ends are tested before indexing. STATUE_APHRODITE, 10, reads the eleventh
  // entry, while -1 and 22 give an empty view.
  if (value < 0 || value >= N_OBJECT_TYPES) return {};
  return OBJECT_TYPE_NAMES[static_cast<std::size_t>(value)];
}

std::ostream& operator<<(std::ostream& out, Constants::ObjectType type) {
  const std::string_view name = Constants::ObjectTypeName(type);
  // An unknown value such as 22 is written as ObjectType(22). The cast to an integer matters:
  // streaming type itself would call this operator again and never end.
  if (name.empty()) return out << "ObjectType(" << static_cast<std::int32_t>(type) << ")";
  return out << name;
}

}  // namespace isle
