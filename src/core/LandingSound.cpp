/*
 * Sorts a landing piece into one of four sound materials by its kind, and turns the height it has
 * fallen into a loudness-like strength from 0 to 1.
 */
#include "core/LandingSound.h"

#include <algorithm>
#include <cmath>

#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "platform/scene/SceneObject.h"

namespace isle {

namespace {
// The speeds a landing spans: let go just above a tall stack's top, and from y = 7 onto the island.
constexpr float SOFTEST_SPEED = 7.0f;
constexpr float HARDEST_SPEED = 16.5f;
}  // namespace

SoundManager::Landing LandingSound::KindOf(Constants::ObjectType type) {
  using Type = Constants::ObjectType;
  switch (type) {
    case Type::CAR:
    case Type::CAR_BLACK:
    case Type::LAMPPOST:
      return SoundManager::Landing::METAL;
    case Type::ROCK:
    case Type::GREEK_COLUMN:
    case Type::GREEK_ROOF:
    case Type::GREEK_ROOF_SUPPORT:
    case Type::STATUE_APHRODITE:
      return SoundManager::Landing::STONE;
    case Type::COW:
    case Type::HAMBURGER:
    case Type::ICE_CREAM:
    case Type::GIFT:
      return SoundManager::Landing::SOFT;
    // A kind added later lands here until it gets a case above.
    default:
      return SoundManager::Landing::WOOD;
  }
}

float LandingSound::Strength(const ObjectController& piece, float gravity) {
  // Uses the position at the time of the call, so ask at touchdown; a piece now above its release
  // point counts as not fallen.
  const float fallen = std::max(0.0f, piece.releaseY - piece.sceneObject().position().y);
  // Energy conservation, v² = v0² + 2gh: at a pull of 19.62, a fall of 2 gives about 11.0, hence
  // strength 0.42.
  const float speed =
      std::sqrt(GameRenderer::RELEASE_SPEED * GameRenderer::RELEASE_SPEED + 2.0f * std::abs(gravity) * fallen);
  return std::clamp((speed - SOFTEST_SPEED) / (HARDEST_SPEED - SOFTEST_SPEED), 0.0f, 1.0f);
}

}  // namespace isle
