#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "harness/GameSession.h"
#include "harness/MonkeyChecks.h"
#include "platform/foundation/Random.h"

namespace isle {

class AutoPlayer;
class Button;

/// A monkey for the whole game. The built-in bot plays; the monkey breaks in as a restless player would, and
/// only ever through the screen: every press is a tap at a point, delivered as the pointer events a window
/// delivers. It taps controls as they come and go, taps again where a control has just closed, taps anywhere,
/// presses back; it goes shopping, multiplies gifts with an ad, rates the game, watches ads out or closes them
/// early; it takes the ad service down and brings it back, quits and relaunches the game on the same data
/// directory, kills it and relaunches it, and lets the game lose the focus in the middle of a press. After
/// every frame MonkeyChecks holds the game to its invariants, and the store to the monkey's own ledger across
/// each restart; the run stops at the first one broken. Same seed, same run.
class Monkey {
 public:
  struct Summary : MonkeyChecks::Counts {
    std::int32_t seed = 0;
    float gameSeconds = 0.0f;  ///< game time run, over every session
    std::int64_t frames = 0;
    int sessions = 1;
    int taps = 0;  ///< taps of the monkey's finger, every kind
    int doubleTaps = 0;
    int tapsUnderClosing = 0;  ///< second taps where a control the monkey had just pressed was closing
    int randomTaps = 0;        ///< taps at random points
    int backs = 0;
    int adsShown = 0;
    int adsClosedEarly = 0;
    int adsWatched = 0;  ///< watched until the reward was earned, then closed
    int adOutages = 0;   ///< times the ad service was taken down
    bool adsOften = false;
    int quits = 0;  ///< quit and relaunched on the same data directory
    int kills = 0;  ///< killed and relaunched on the same data directory
    int focusLosses = 0;

    /// One line with every figure, for the program and the tests to print.
    std::string Describe() const;
  };

  /// Plays sessions of the game on `options`' data directory, one at a time (the services object is one per
  /// process). `seed` drives every choice of the monkey and the bot's aim; the game's own generator is
  /// untouched. A fresh store is moved first to a stage and coins drawn from the seed.
  Monkey(GameSession::Options options, std::int32_t seed);
  /// Starts with `first`, a session opened on `options.dataDir` (the game's start opens it, to say why
  /// when it cannot); every relaunch opens the directory again.
  Monkey(std::unique_ptr<GameSession> first, GameSession::Options options, std::int32_t seed);
  Monkey(const Monkey&) = delete;
  Monkey& operator=(const Monkey&) = delete;
  ~Monkey();

  /// Plays until `gameSeconds` more seconds of game time have passed (over every session) or an invariant
  /// breaks.
  const Summary& Run(float gameSeconds);
  const Summary& summary() const { return _summary; }
  /// The session playing now; a restart replaces it.
  GameSession& game() { return *_game; }

 private:
  enum class Errand { NONE, SHOP, RATE, MULTIPLY };
  enum class PointerKind { DOWN, MOVE, UP };
  struct PointerEvent {
    std::int64_t frame = 0;
    PointerKind kind = PointerKind::DOWN;
    glm::vec2 position{0.0f};
    bool underClosingOf = false;  ///< a down where the control `aimed` had just closed
    const Button* aimed = nullptr;
    std::string aimedName{};
    std::vector<const Button*> beneath{};
    bool afterFocusLoss = false;  ///< an up after the game was away: the press is called off
  };

  void Launch(const char* why);
  void Restart();
  void Quit(bool kill);
  void LoseFocus();
  /// One frame of the monkey's own play; false when the bot sits this frame out (an errand of the monkey's).
  bool Act();
  void HandleAd();
  bool RunErrand();
  void StartErrands();
  void ActWild();
  void FollowUpAcceptedTap();
  /// Schedules a tap (down, then up the frame after) at a screen pixel `afterFrames` frames from the next.
  void TapAt(glm::vec2 screenPixel, int afterFrames);
  /// Queues a gesture of one finger (frames from now), after any gesture already queued.
  void Schedule(std::vector<PointerEvent> gesture);
  /// Hands the pointer events due with the next frame to the input; true when there were any.
  bool DeliverPointer();
  float played() const;
  /// Visible buttons a player could aim at now, with the screen point of their middle.
  std::vector<std::pair<Button*, glm::vec2>> VisibleButtons() const;
  /// The middle of the named control when it has fully come in; nullopt otherwise.
  std::optional<glm::vec2> FullyShownAt(const char* name) const;
  bool Shown(const char* name) const;

  GameSession::Options _options;
  Random _random;
  Summary _summary;
  std::unique_ptr<GameSession> _game;
  std::unique_ptr<AutoPlayer> _bot;
  std::unique_ptr<MonkeyChecks> _checks;
  float _playedBefore = 0.0f;  ///< game time of the sessions before this one
  std::int64_t _framesBefore = 0;

  std::vector<PointerEvent> _pointer;  ///< in the order delivered
  std::int64_t _lastScheduledFrame = -1;
  std::set<const Button*> _visible;  ///< the buttons on screen at the last look
  std::int64_t _followedFrame = -1;  ///< the accepted tap last followed up
  bool _adSeen = false;
  int _closeAdAtFrame = -1;  ///< frames into the ad at which to close it early; -1: watch it out
  int _adFrames = 0;
  int _adLingerFrames = 0;  ///< frames after the reward before the close is tapped
  bool _adCloseTapped = false;
  bool _calm = true;        ///< in a calm spell only the bot plays (and the errands go on); runs begin wild
  float _spellEnds = 0.0f;  ///< game time of the session at which the spell changes
  float _nextRestartAt = 0.0f;
  float _networkDownAt = -1.0f;
  float _networkUpAt = -1.0f;
  bool _networkUp = true;
  bool _shopper = false;               ///< this run goes shopping more often
  bool _lastPieceSkipDecided = false;  ///< whether to skip as the stage's last piece comes down

  Errand _errand = Errand::NONE;
  std::vector<std::string> _errandSteps;  ///< controls still to tap, in order
  float _errandStepSince = 0.0f;
  std::int64_t _lastErrandTapFrame = 0;
  int _errandGapFrames = 0;
  GameLogic::GameState _lastState = GameLogic::LOADING;
  std::int32_t _giftDecidedFor = -1;  ///< the area whose gift's multiply was decided
  bool _multiplyThisGift = false;
};

}  // namespace isle
