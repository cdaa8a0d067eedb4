#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/GameLogic.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/Handle.h"

namespace isle {

class Button;
class GameSession;

/// What the monkey knows the store must hold: the coins, position, purchases and settings it watched the game
/// store, frame by frame. It survives the session it was kept in, so that a relaunched game can be held to it.
struct MonkeyLedger {
  std::int32_t coins = 0;
  std::int32_t area = 0;
  std::int32_t stage = 0;
  std::int32_t upgrades = 0;
  Color baseColor;
  bool rated = false;
  bool sound = true;
  bool vibration = true;
  bool highQuality = true;
  /// The gift of an area shown on its panel and not collected yet: its area and the amount on show.
  std::optional<std::pair<std::int32_t, std::int32_t>> giftOnShow;
  bool giftMultiplied = false;  ///< the gift on show was multiplied by its ad

  /// What the store of `game` holds now (the gift on show is not stored here: it is carried over).
  void ReadStore(GameSession& game);
  std::string Describe() const;
};

/// One tap of the monkey's finger, as it saw the screen the moment the finger went down.
struct MonkeyTap {
  glm::vec2 point{0.0f};
  std::vector<const Button*> fullyShown;  ///< the controls fully shown under the finger
  std::vector<const Button*> drawn;       ///< every control drawn under the finger, shown fully or not
  const Button* onTop = nullptr;          ///< the control drawn on top under the finger, if any
  std::string onTopName = "nothing";
  /// A second tap where the control `aimed` had just been pressed: the controls that lay beneath it then.
  bool underClosing = false;
  const Button* aimed = nullptr;
  std::string aimedName;
  std::vector<const Button*> beneath;
  bool cancelled = false;  ///< the finger left the screen elsewhere (a focus loss meanwhile)
};

/// The monkey's invariants, checked once a frame after the frame's input reached the controls, so that each
/// check sees what the frame before did and what the frame's own presses did. Every press accepted by a
/// control is heard, from whatever finger. Breaking one stops the run: the first broken is kept with its game
/// time.
class MonkeyChecks {
 public:
  struct Counts {
    std::int64_t checks = 0;
    int pressesAccepted = 0;  ///< presses the monkey's own taps got accepted by a control
    int otherPresses = 0;     ///< presses accepted from any other finger (the bot's)
    int purchases = 0;
    int multiplies = 0;
    int ratings = 0;
    int giftsCollected = 0;
    int stagesCompleted = 0;
    std::optional<std::string> broken;
    float brokenAt = 0.0f;  ///< game time of the session it broke in
  };

  explicit MonkeyChecks(Counts& counts);
  MonkeyChecks(const MonkeyChecks&) = delete;
  MonkeyChecks& operator=(const MonkeyChecks&) = delete;

  /// Starts watching `game`, a session created a moment ago and not stepped yet. With a ledger kept from an
  /// earlier session on the same data directory, the store must hold just what it says (`why` names the
  /// restart: "a quit", "a kill").
  void Attach(GameSession& game, const char* why);
  /// Stops watching before the session goes; the ledger is kept.
  void Detach();
  /// The check of what happened since the last one; the session calls it at the start of every frame.
  void Check();
  /// The same between two frames: the monkey calls it before the bot acts (the bot may press before the frame).
  void CheckBetweenFrames();

  /// The monkey's finger went down (delivered with the next frame), as it saw the screen then.
  void NoteTap(MonkeyTap tap);
  /// The monkey's finger went down or up with the next frame: a press in that frame may be its own.
  void NoteFingerMoved();
  /// The control the monkey's last accepted tap pressed, and the frame it was pressed in.
  const Button* lastAccepted() const { return _lastAccepted; }
  std::int64_t lastAcceptedFrame() const { return _lastAcceptedFrame; }
  const MonkeyTap* lastTap() const { return _tap ? &*_tap : nullptr; }

  /// Whether the game's analytics answered and the checks have started for this session.
  bool armed() const { return _armed; }
  const MonkeyLedger& ledger() const { return _ledger; }
  /// The ad service was made to fail (true) or to serve again; a relaunch only recovers ads while it serves.
  void NoteNetwork(bool up);

  /// Fails the run with `invariant: seen`; the first one broken is kept.
  void Fail(const std::string& invariant, const std::string& seen);
  /// One invariant looked at; false when it does not hold.
  bool Expect(bool holds, const char* invariant, const std::string& seen);

 private:
  void OnClick(const Button& button);
  void ListenToNewButtons();
  void Review();
  void Arm();
  void CheckLedgerAgainstStore(const char* when);
  void CheckCoinsAndPurchases();
  void CheckEvents();
  void CheckGiftPanel();
  void CheckMenu();
  void CheckProgress();
  void CheckAds();
  bool Shown(const char* name) const;
  bool FullyShown(const char* name) const;
  float now() const;

  Counts& _counts;
  GameSession* _game = nullptr;
  MonkeyLedger _ledger;
  bool _hasLedger = false;  ///< the ledger is of an earlier session on the same store
  const char* _restart = nullptr;
  bool _armed = false;

  std::vector<Handle<Button>> _listened;
  std::set<const Button*> _listenedSet;
  std::map<std::string, int> _clicks;  ///< presses accepted this frame, by control
  const Button* _lastAccepted = nullptr;
  std::int64_t _lastAcceptedFrame = -1;
  std::optional<MonkeyTap> _tap;
  bool _fingerMoved = false;

  std::size_t _eventsSeen = 0;
  float _lastFramesSinceLoad = 0.0f;
  float _lastLoadedTime = 0.0f;
  int _startsHeld = 0;  // stage loads seen before the analytics service was up, whose events it holds
  GameLogic::GameState _state = GameLogic::LOADING;
  float _stateSince = 0.0f;
  std::int32_t _nRestarts = 0;
  int _restartsSeen = 0;
  std::optional<std::pair<std::int32_t, std::int32_t>> _lastStart;
  int _restartsAtLastStart = 0;
  bool _menuSinceLastStart = false;
  int _promptsOpened = 0;
  int _multipliesThisGift = 0;
  float _menuShownSince = -1.0f;
  float _noObjectSince = -1.0f;
  float _slowSince = -1.0f;
  float _collectingSince = -1.0f;
  float _openPressedAt = -1.0f;  ///< game time "OPEN" was pressed at the area's end on show
  bool _networkUp = true;
  bool _networkUpAllSession = true;
  float _armedAt = 0.0f;
  int _adsThisSession = 0;
  bool _adWasShowing = false;
  bool _adsRecoveryChecked = false;
};

}  // namespace isle
