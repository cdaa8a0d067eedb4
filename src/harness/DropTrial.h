#pragma once

#include <optional>
#include <vector>

#include "content/Constants.h"

namespace isle {

class GameSession;

/// One drop of one kind onto one support, as the game makes it: the game's own templates, offered where the
/// stack scene offers them, dropped into the real physics, and watched with the stack's own rest rule. It
/// measures whether a drop at an offset from the support's centre stays, so colliders can be held to what
/// the player sees.
class DropTrial {
 public:
  /// The supports drops are tried on: the island itself, or one object set down centred on it first.
  struct Support {
    const char* name;
    std::optional<Constants::ObjectType> kind;  ///< none: the island
    float halfTop;  ///< half the length along x of the flat top a drop rests on (scene units)
  };
  /// The island, a crate, a plank, a bench and a car: the shelves stages build on.
  static const std::vector<Support>& Supports();

  struct Result {
    bool supportStayed = true;  ///< the support is still centred and level at the end
    bool stayed = false;        ///< the dropped object rests on the support's top at the end
    /// The stack counted the object at rest; and, when it did, how far it leaned then (degrees).
    bool countedAtRest = false;
    float countedAfterSeconds = 0.0f;   ///< from the drop to the first count, game time
    float contactAfterSeconds = -1.0f;  ///< from the drop to its first touch, game time; -1: it touched nothing
    float reboundSpeed = 0.0f;          ///< the fastest it moved upwards after its first touch (units/s): its bounce
    float tiltWhenCounted = 0.0f;
    float tiltAtEnd = 0.0f;  ///< degrees from upright at the end
    float driftX = 0.0f;     ///< how far it moved along x from where it was dropped to where it ended
  };

  /// Drops `kind` at `offset` along x from the support's centre and watches for `watchSeconds` of game time
  /// after the drop. Clears the session's stage before and after. The session must be at the menu.
  static Result Run(GameSession& game, const Support& support, Constants::ObjectType kind, float offset,
                    float watchSeconds = 8.0f);
};

}  // namespace isle
