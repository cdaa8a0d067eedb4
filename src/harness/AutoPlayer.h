#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "harness/PersonModel.h"
#include "platform/foundation/Handle.h"
#include "platform/foundation/Random.h"

namespace isle {

class GameSession;
class ObjectController;

/// A bot that plays as a person does: it starts from the menu, picks where to drop among the spots a player
/// would consider, taps with a person's timing, and presses next, open and collect when they appear. It
/// reads the scene (where things are now); the expert model also tries its candidate spots in a copy of
/// the physics, never in the game itself, and the person model goes by what the stack shows (Model).
///
/// Timing: a person sees the offered object arrive, needs a reaction time before the first tap is
/// possible, then taps when the sweep reaches the chosen spot, with a normal timing error. For the expert
/// both shrink with `skill`: reaction 0.35 s to 0.2 s, timing error 60 ms to 30 ms (standard deviation);
/// the person model draws them per player from human ranges (PersonModel). Each seed is a different
/// player: its own slight habit of tapping early or late and its own reaction time, besides the error of
/// every tap. Runs are deterministic for a seed.
class AutoPlayer {
 public:
  /// How the bot chooses where to drop. The expert tries each spot, and each a tap early and late, in a
  /// copy of the physics; a person (PersonModel) has only what the stack shows, a judged middle and a
  /// player's own timing, drawn per seed from human ranges.
  enum class Model { EXPERT, PERSON };
  static const char* ModelName(Model model) { return model == Model::PERSON ? "person" : "expert"; }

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

  /// An area's gift the player opened and collected: the area it ended, and the coins it paid.
  struct GiftResult {
    std::int32_t area = 0;
    std::int32_t coins = 0;
  };

  /// A drop that went wrong: which kind was lost, where it was aimed (the kind whose top it was aimed at,
  /// or that the spot beside an object stands on; none for the island) and what it touched first (none for
  /// the island; `touchedNothing` when it fell straight into the water).
  struct Failure {
    std::int32_t area = 0;
    std::int32_t stage = 0;
    std::int32_t kind = 0;
    std::optional<std::int32_t> support;
    std::optional<std::int32_t> touched;
    bool touchedNothing = false;
    std::int32_t position = 0;  ///< the lost object's place in its stage, from 0
  };

  /// One tap that dropped an object: where the bot meant it to go, where it went, and how long after the
  /// object could first be dropped.
  struct Drop {
    float aimX = 0.0f;
    float x = 0.0f;
    float afterOffer = 0.0f;  ///< game seconds
  };

  /// `seed` makes the player (habits and every tap's error); `skill` runs from 0 (a beginner) to 1 (an
  /// expert).
  AutoPlayer(GameSession& game, std::int32_t seed, float skill = 0.5f, Model model = Model::EXPERT);

  /// Plays one frame: looks, maybe acts, then steps the game (a frame of `realSeconds`, or the session's
  /// fixed frame time).
  void Step();
  void Step(float realSeconds);
  /// Plays until `nStages` more stages are done, `maxGameSeconds` pass or the process is asked to quit
  /// (QuitSignal); returns the stages finished. A gift met on the way (an area's end, or one left waiting
  /// in the store) is opened and taken, and counts as a gift, not a stage.
  const std::vector<StageResult>& Play(int nStages, float maxGameSeconds);
  const std::vector<StageResult>& results() const { return _results; }
  /// The gifts taken since the bot started, in order.
  const std::vector<GiftResult>& gifts() const { return _gifts; }
  /// Objects lost since the bot started, in order.
  const std::vector<Failure>& failures() const { return _failures; }
  /// Every drop since the bot started, in order.
  const std::vector<Drop>& drops() const { return _drops; }

  float skill = 0.5f;
  Model model() const { return _model; }
  /// Trouble with one stage (restarts, and lost objects counted half) after which the bot skips it with a
  /// rewarded ad when the skip button shows.
  int skipAfterRestarts = 6;
  /// Game seconds on one stage after which the bot skips it when the skip button shows, however it goes.
  float skipAfterSeconds = 300.0f;

 private:
  struct Aim {
    float x = 0.0f;                      ///< the chosen spot
    std::optional<std::int32_t> onKind;  ///< what is under it
    float tapAt = 0.0f;                  ///< game time of the tap
  };

  void Act();
  void NoteStage();
  void NoteGift();
  void NoteFailures();
  /// Chooses the spot for the offered object and when to tap for it.
  Aim Plan(ObjectController& offered);
  /// Game seconds from now until the sweep first brings the offered object to `x` after `earliest`.
  float TimeToReach(float x, float earliest) const;

  /// Chooses as a person would, from the visible stack only.
  Aim PlanAsPerson(ObjectController& offered);
  void NoteFirstTouch();

  GameSession& _game;
  Model _model = Model::EXPERT;
  Random _random;
  PersonModel::Habits _habits;  ///< the person's hand and eye (the person model only)
  Handle<ObjectController> _droppedObject;
  std::optional<std::int32_t> _droppedTouched;
  bool _droppedLanded = false;
  float _timingBias = 0.0f;  ///< this player's habit: taps this early (< 0) or late, in seconds
  float _reaction = 0.3f;    ///< seconds from seeing the object to the first possible tap
  std::optional<Aim> _aim;
  std::optional<Aim> _lastAim;  ///< the aim of the object last dropped, to tell what it was aimed at
  std::vector<StageResult> _results;
  std::vector<GiftResult> _gifts;
  std::int32_t _giftArea = -1;  ///< the area whose opened gift is on show, while it is
  std::int32_t _coinsBeforeGift = 0;
  std::vector<Failure> _failures;
  std::vector<Drop> _drops;
  std::int32_t _lastStage = -1;
  std::int32_t _lastDrops = 0;
  std::int32_t _lastRestarts = 0;
  std::int32_t _droppedKind = -1;
  std::int32_t _droppedPosition = 0;
  float _stageStarted = 0.0f;
  float _offeredAt = -1.0f;
  bool _handledCompletion = false;
};

}  // namespace isle
