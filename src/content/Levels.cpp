#include "content/Levels.h"

#include <cassert>
#include <cstddef>

#include "platform/Random.h"

namespace isle {

namespace {
using ObjectType = Constants::ObjectType;

bool CanBeDrawn(ObjectType type) {
  // The gift is placed by the gift rule only.
  return Constants::HasTemplate(type) && type != ObjectType::GIFT;
}
}  // namespace

Stage Levels::GenerateRandomLevel(Random& random, std::int32_t seed, std::int32_t minElements,
                                  std::int32_t maxElements, bool generateGift) {
  assert(minElements < maxElements && "GenerateRandomLevel: minElements must be below maxElements");
  assert(minElements >= 0 && "GenerateRandomLevel: minElements must not be negative");
  assert((!generateGift || minElements >= 1) && "GenerateRandomLevel: a stage with a gift needs an object");

  if (seed >= 1) random.Seed(seed);

  const std::int32_t length = random.Range(minElements, maxElements);
  // Without assertions a broken contract still yields a usable (possibly empty) stage.
  Stage stage(static_cast<std::size_t>(length > 0 ? length : 0));
  for (ObjectType& slot : stage) {
    // Accepted with probability 18/22 per draw; the loop has no cap, and none is needed.
    do {
      slot = static_cast<ObjectType>(random.Range(0, Constants::N_OBJECT_TYPES));
    } while (!CanBeDrawn(slot));
  }
  // Overwrites the drawn last object rather than appending, so the length stays as drawn.
  if (generateGift && !stage.empty()) stage.back() = ObjectType::GIFT;
  return stage;
}

}  // namespace isle
