#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "harness/AutoPlayer.h"
#include "platform/foundation/Random.h"

namespace isle {

class Button;
class GameSession;

/// A monkey for the whole game: the built-in bot plays, and at random moments the monkey taps anywhere,
/// presses any button a player could see (double taps 30 to 150 ms apart, presses while widgets come and
/// go), presses back, closes ads early and makes ad loads fail. After every frame it checks the game's
/// invariants and stops at the first one broken. Same seed, same run.
class Monkey {
 public:
  struct Summary {
    std::int32_t seed = 0;
    float gameSeconds = 0.0f;  ///< game time run
    std::int64_t frames = 0;
    int presses = 0;  ///< buttons pressed through the pointer, second taps included
    int doubleTaps = 0;
    int taps = 0;  ///< taps at random points
    int backs = 0;
    int adsShown = 0;
    int adsClosedEarly = 0;
    int adFailureSwitches = 0;  ///< times the ad service was made to fail
    int stagesCompleted = 0;
    std::int64_t checks = 0;            ///< invariant checks made
    std::optional<std::string> broken;  ///< "invariant: what was seen", for the first one broken
    float brokenAt = 0.0f;              ///< game time of the frame it broke in
  };

  /// `seed` drives every choice of the monkey and the bot's aim; the game's own generator is untouched. A
  /// game that has not begun on a fresh store is moved first to a stage and coins drawn from the seed.
  Monkey(GameSession& game, std::int32_t seed);
  Monkey(const Monkey&) = delete;
  Monkey& operator=(const Monkey&) = delete;
  ~Monkey();

  /// Plays until `gameSeconds` more seconds of game time have passed or an invariant breaks.
  const Summary& Run(float gameSeconds);
  const Summary& summary() const { return _summary; }

  /// Visible buttons a player could aim at now, with the screen point of their middle.
  std::vector<std::pair<Button*, glm::vec2>> VisibleButtons() const;

 private:
  struct Checker;
  struct PointerEvent {
    std::int64_t frame;
    bool down;
    glm::vec2 position;
  };

  void Act();
  void TapAt(glm::vec2 screenPixel, int afterFrames);
  void DeliverPointer();

  GameSession& _game;
  Random _random;
  AutoPlayer _bot;
  Summary _summary;
  std::vector<PointerEvent> _pointer;
  std::set<const Button*> _visible;  ///< the buttons on screen at the last look
  bool _adSeen = false;              ///< the ad on screen was counted
  int _closeAdAtFrame = -1;          ///< frames into the ad at which to close it early; -1: let it run
  int _adFrames = 0;
  float _failAdsAt = -1.0f;
  bool _calm = true;        ///< in a calm spell only the bot plays (and ads may still close early); runs begin wild
  float _spellEnds = 0.0f;  ///< game time at which the ad service starts failing; -1: done
  std::shared_ptr<Checker> _checker;
};

}  // namespace isle
