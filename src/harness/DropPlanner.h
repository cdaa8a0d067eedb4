#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace isle {

class GameSession;
class ObjectController;

/// Where a player would think of dropping the offered object, and what would happen there: each spot is
/// tried in a copy of the physics made from the stack as it stands, so the game itself is never touched.
class DropPlanner {
 public:
  /// A spot a player would consider: over the top of one of the stack's objects, midway between two
  /// neighbours of about the same height (a beam across them), beside an object on what it stands on (the
  /// second of a pair), or the island's middle.
  struct Candidate {
    float x = 0.0f;
    std::optional<std::int32_t> onKind;  ///< the kind under the spot; none for the island
  };
  /// What the copy showed for a drop at one spot.
  struct Outcome {
    /// Nothing is lost: the dropped object comes to rest above the water and nothing else moved much. An
    /// object lying on its side counts, as the game counts it.
    bool stays = false;
    bool upright = false;  ///< it stays standing as it was dropped, so the next object has its top
    float tilt = 0.0f;     ///< degrees the dropped object leans at the end
    float height = 0.0f;   ///< y of the dropped object's origin at the end
  };

  /// Half the island's width along x, its flat top.
  static constexpr float ISLAND_HALF_WIDTH = 4.0f;
  /// The top of an object of the stack that nothing rests on, as a player sees it.
  struct Top {
    float x = 0.0f;          ///< the object's middle
    float y = 0.0f;          ///< its highest point
    float halfWidth = 0.0f;  ///< half its extent along x
    std::int32_t kind = 0;
    std::optional<std::int32_t> standsOn;  ///< the kind it stands on; none for the island
    float standsOnX = 0.0f;                ///< the middle of what it stands on
    float standsOnHalfWidth = ISLAND_HALF_WIDTH;
  };

  explicit DropPlanner(GameSession& game) : _game(game) {}

  /// The stack's uncovered tops, the highest first: all that a player's eye has to go on.
  std::vector<Top> Tops() const;

  /// The spots for the object on offer, inside the sweep, the stack's top-most object first.
  std::vector<Candidate> Candidates() const;
  /// Drops a copy of `offered` at `x` from where it is offered into a copy of the stack and watches it
  /// for two seconds of simulated time.
  Outcome Try(const ObjectController& offered, float x) const;

 private:
  GameSession& _game;
};

}  // namespace isle
