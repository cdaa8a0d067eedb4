#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Random.h"

namespace isle {

class GameSession;

/// A bot that plays as a good player: it starts from the menu, taps when the offered object sweeps over the
/// top of the stack, and presses next, open and collect when they appear. It reads the scene (where things
/// are now), never the future.
class AutoPlayer {
 public:
  /// One finished stage, as the player met it.
  struct StageResult {
    std::int32_t area = 0;
    std::int32_t stage = 0;
    std::int32_t nObjects = 0;   ///< the stage's goal
    std::int32_t nDrops = 0;     ///< objects lost and offered again
    std::int32_t nRestarts = 0;  ///< failures and restarts
  bool skipped = false;        ///< completed through the rewarded ad
    float gameSeconds = 0.0f;    ///< from the first offer to the completion
    bool firstTry = false;
  };

  /// `seed` varies the bot's aim a little, so seeds give different runs.
  AutoPlayer(GameSession& game, std::int32_t seed);

  /// Plays one frame: looks, maybe acts, then steps the game (a frame of `realSeconds`, or the session's
  /// fixed frame time).
  void Step();
  void Step(float realSeconds);
  /// Plays until `nStages` more stages are done or `maxGameSeconds` pass; returns the stages finished.
  const std::vector<StageResult>& Play(int nStages, float maxGameSeconds);
  const std::vector<StageResult>& results() const { return results_; }

  /// The x to drop over: the middle of the top-most landed object, or of the island.
  float TargetX() const;

  /// How close to the target the offered object must be for the bot to tap, in scene units.
  float tolerance = 0.12f;
  /// Trouble with one stage (restarts, and lost objects counted half) after which the bot skips it with a
  /// rewarded ad when the skip button shows.
  int skipAfterRestarts = 6;

 private:
  void Act();
  void NoteStage();

  GameSession& game_;
  Random aim_;
  float aimOffset_ = 0.0f;
  std::vector<StageResult> results_;
  std::int32_t lastArea_ = -1;
  std::int32_t lastStage_ = -1;
  float stageStarted_ = 0.0f;
  bool handledCompletion_ = false;
};

}  // namespace isle
