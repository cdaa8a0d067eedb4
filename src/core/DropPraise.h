#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class GameRenderer;
class GameUI;
class ObjectController;
class ParticleSystem;

/// Praise for a well-aimed drop: a piece whose first touch lands it centred on what it came down on shows
/// "PERFECT", with the streak of such drops in a row once there are two, a ring of dust thrown off along
/// the top it landed on and a tone that climbs with the streak. It only shows and sounds: no coins, no
/// rule depends on it. An off-centre landing or a lost piece ends the streak. Lives on the game-flow object,
/// which tells it of the drop's first touch and of every loss.
class DropPraise : public TimedBehaviour {
 public:
  /// How far along x the middle of a piece may land from the middle of its support and still count as
  /// centred (scene units). About a tenth of a second's sweep either way (5 units/s): aimed, not lucky.
  static constexpr float CENTRED_WITHIN = 0.22f;
  /// How far above a support's top a piece's underside may be at its first touch and still stand on it.
  static constexpr float ON_TOP_WITHIN = 0.35f;

  // Set in the scene.
  Handle<ParticleSystem> ringPS;  ///< thrown off at the piece's underside

  // On the same object, found at creation.
  GameRenderer* gameRenderer = nullptr;
  GameUI* gameUI = nullptr;

  /// Centred landings in a row, the last one included; 0 after any other landing or a loss.
  std::int32_t streak = 0;

  /// The drop in flight touched down for the first time.
  void OnLanded(ObjectController& piece);
  /// A piece was lost, or the stack fell: the streak is over.
  void EndStreak();

  /// Where the middle of `piece` stands along x from the middle of what it landed on: the highest placed
  /// piece whose top is just under its underside and that lies under it, or else the island.
  static float OffsetFromSupport(const GameRenderer& renderer, ObjectController& piece);

 protected:
  void OnCreate() override;
};

}  // namespace isle
