#pragma once

#include <cstdint>
#include <vector>

#include "content/Area.h"
#include "content/Constants.h"
#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class Advertising;
class Business;
class CameraController;
class DropPraise;
class Environment;
class GameRenderer;
class GameStorage;
class GameUI;
class LevelLoader;
class ObjectController;
class SoundManager;
class Vibrator;

/// The game-flow controller: owns the state of play and the counters of the stage in play, reacts to taps,
/// buttons and the events of the stackable objects, and drives the stack scene, the screens, the camera,
/// sound, vibration and analytics. Lives on the same object as GameRenderer, GameUI, Environment and
/// LevelLoader.
///
/// The flow is one table (FLOW in GameLogic.cpp): a state moves on only by an event that the table lists for
/// it, and each input is an event of its own. By state: MENU → (play) LOADING → WAITING_FOR_PLAYER → (tap)
/// OBJECT_FALLING → (first touch) WAITING_FOR_STABILITY → (stack at rest) the next object, or LEVEL_COMPLETED
/// at the stage's last one → (next) MOVING_ON → LOADING. A lost object leads to OBJECT_FAILED (a miss,
/// forgiven: the object is offered again) or LEVEL_FAILED (the stage reloads). An area's last stage leads to
/// OPENING_GIFT → (open) GIFT_REVEALING → GIFT_OPENED → (gift collected) the next area. Back and the coin
/// counter lead to MENU from anywhere. An operation whose event the state does not take does nothing.
/// A delayed step belongs to the state that scheduled it (or, for a few, to the attempt at the stage) and is
/// dropped once the flow has left it (see Later).
class GameLogic : public TimedBehaviour {
 public:
  enum GameState : std::int32_t {
    MENU = 0,
    LOADING = 1,
    WAITING_FOR_PLAYER = 2,
    OBJECT_FALLING = 3,
    WAITING_FOR_STABILITY = 4,
    OBJECT_FAILED = 5,
    OPENING_GIFT = 6,
    GIFT_OPENED = 7,
    LEVEL_COMPLETED = 8,
    LEVEL_FAILED = 9,
    GIFT_REVEALING = 10,  ///< "OPEN" was pressed: the gift opens and its reward shows shortly
    MOVING_ON = 11,       ///< next was pressed: the camera moves on and the next stage loads
  };

  /// The inputs and happenings that move the flow; each has its own rows in the table.
  enum class Event : std::int32_t {
    PLAY,              ///< the menu's play button, at a stage
    PLAY_AT_AREA_END,  ///< the menu's play button, at an area's end whose gift waits
    OFFER,             ///< the next object is offered
    DROP,              ///< the play area's tap drops it
    TOUCH_DOWN,        ///< a dropped object touched something
    MISS,              ///< the object just dropped was lost (forgiven)
    FAIL,              ///< the stack fell
    RESTART,           ///< the restart button
    RELOAD,            ///< the fall has been watched: the stage starts again
    COMPLETE,          ///< the stage's last object counted, or the skip's reward arrived
    COMPLETE_AREA,     ///< the same at an area's last stage
    NEXT,              ///< the next / open button, or the rating prompt's close
    REWARD_SHOWN,      ///< the opened gift's reward is on show
    GIFT_COLLECTED,    ///< the gift panel is done paying
    AREA_NEXT,         ///< the area-completed panel's next area
    LOAD,              ///< the stage in the store is loaded afresh
    BACK,              ///< the back button or key
    COINS,             ///< the coin counter
  };

  // Timings, in seconds of game time unless they say real time.
  /// A dropped object that touched down has this long to come to rest before it counts anyway.
  static constexpr float STABILITY_TIMEOUT_SECONDS = 10.0f;
  /// After a miss: how long the stack has to come to rest before the stage fails instead.
  static constexpr float MISS_TIMEOUT_SECONDS = 4.0f;
  /// After a miss: when the missed object leaves the stack's list, and when its object is destroyed.
  static constexpr float MISS_REMOVE_SECONDS = 0.2f;
  static constexpr float MISS_DESTROY_SECONDS = 4.0f;
  /// After a miss, when a draw in [0, 1] is above MISS_BLINK_DRAW (7 times in 10): the restart button
  /// blinks after BLINK_SECONDS plus up to BLINK_SPREAD_SECONDS.
  static constexpr float MISS_BLINK_DRAW = 0.3f;
  static constexpr float BLINK_SECONDS = 1.0f;
  static constexpr float BLINK_SPREAD_SECONDS = 0.2f;
  /// The camera's shake on a miss and on a fall: amplitude in world units, duration in seconds.
  static constexpr float MISS_SHAKE_AMPLITUDE = 0.12f;
  static constexpr float MISS_SHAKE_SECONDS = 0.3f;
  static constexpr float FAIL_SHAKE_AMPLITUDE = 0.35f;
  static constexpr float FAIL_SHAKE_SECONDS = 0.7f;
  /// A fall plays in slow motion at this game-time scale for FAIL_RELOAD_REAL_SECONDS of real time; then
  /// the stage reloads.
  static constexpr float FAIL_TIME_SCALE = 0.75f;
  static constexpr float FAIL_RELOAD_REAL_SECONDS = 1.0f;
  /// The camera's move into the game view: from the menu, and on to the next stage.
  static constexpr float CAMERA_TO_GAME_SECONDS = 0.4f;
  static constexpr float CAMERA_TO_NEXT_STAGE_SECONDS = 0.7f;
  /// After a completion: the goal box hides, then the next button (or the rating prompt) shows.
  static constexpr float GOAL_HIDE_SECONDS = 0.5f;
  static constexpr float NEXT_BUTTON_SECONDS = 0.6f;
  /// After the next stage has loaded, its first object is offered.
  static constexpr float FIRST_OBJECT_SECONDS = 0.7f;
  /// An area's end: the bonus (paid with the last stage) shows; the gift moves before the camera, then "OPEN".
  static constexpr float AREA_BONUS_SECONDS = 0.4f;
  static constexpr float GIFT_MOVE_SECONDS = 1.2f;
  static constexpr float GIFT_OPEN_BUTTON_SECONDS = 1.3f;
  /// A gift left unopened in an earlier play: the same, sooner, once play starts.
  static constexpr float WAITING_GIFT_MOVE_SECONDS = 0.5f;
  static constexpr float WAITING_GIFT_OPEN_BUTTON_SECONDS = 0.6f;
  /// After "OPEN": the reward panel shows.
  static constexpr float GIFT_REWARD_SECONDS = 1.0f;

  // Set in the scene.
  Handle<CameraController> camera;                        ///< the camera, on its own object
  std::vector<Handle<ObjectController>> objectTemplates;  ///< one template per kind; the first match wins

  // On the same object, found at creation; they live exactly as long as this component.
  GameRenderer* gameRenderer = nullptr;
  GameUI* gameUI = nullptr;
  Environment* environment = nullptr;
  LevelLoader* levelLoader = nullptr;
  DropPraise* dropPraise = nullptr;  ///< told of each drop's landing and of each loss

  std::int32_t nObjects = 0;  ///< objects of the stage placed; also the index of the kind to offer next
  GameState state = LOADING;
  bool firstTry = false;                      ///< no fall or restart since the stage was entered
  bool wasSkipped = false;                    ///< the stage was completed by the skip
  Handle<ObjectController> lastObjectFailed;  ///< the lost object whose fall is being handled
  bool wasHighQualityLastFrame = false;
  Area currentArea;
  std::int32_t nRestarts = 0;  ///< failures and restarts since the flow last moved on
  std::int32_t nDrops = 0;     ///< objects lost and offered again since the flow last moved on
  float framesSinceLevelLoad = 0.0f;
  float levelLoadedTime = 0.0f;   ///< real time since start when the stage was last loaded, seconds
  float timeBeforeStable = 0.0f;  ///< countdown of game time, seconds

  /// The stage at the stored stage index of the loaded area; an empty stage when the index is outside it
  /// (an area's end, waiting for its gift). Valid until the next LoadArea.
  const Stage& currentStage() const;

  // Play of a stage.
  /// The menu's play button. MENU only: shows the game screen and offers the stage's first object, or the
  /// area's gift when it was left unopened.
  void StartGame();
  /// The play area's tap. WAITING_FOR_PLAYER only: drops the offered object once it has grown in
  /// (OBJECT_FALLING).
  void OnTap();
  /// The restart button. While a stage is played (not MENU, LEVEL_COMPLETED, LEVEL_FAILED or the gift's
  /// states): reloads the stage at once and counts a restart.
  void ResetLevel();
  /// The back button, the back key (through GameUI) and the start of the game, any state: stores the
  /// position brought into range, reloads the area and the stage and shows the menu (MENU). `playAudio`:
  /// the button's click sounds.
  void OnBackButtonClick(bool playAudio);
  /// An object's first touch (ObjectController): dust, sound and vibration in any state but MENU; a drop
  /// in OBJECT_FALLING or WAITING_FOR_STABILITY then waits for the stack to rest (WAITING_FOR_STABILITY).
  void OnObjectFirstCollide(ObjectController& obj);
  /// An object in the water (ObjectController): splash and sound; a dropped object is lost there (OnObjectFall).
  void OnObjectEnterWater(ObjectController& obj);
  /// An object lost in the water or the lethal volume (ObjectController). While a stage is played: the
  /// object just dropped is a miss (OBJECT_FAILED, offered again); any other fails the stage (OnLevelFail).
  void OnObjectFall(ObjectController& obj);
  /// The flow itself, when the stack fell, while a stage is played: slow motion, then the stage reloads
  /// (LEVEL_FAILED → LOADING).
  void OnLevelFail();
  /// The flow itself, any state but MENU: clears the stack scene and starts the stored stage afresh
  /// (LOADING).
  void LoadLevel();
  /// The flow itself, any state but MENU: offers the stage's next kind (WAITING_FOR_PLAYER); nothing once
  /// every object is placed. `preventCameraShrink`: the camera does not zoom back in for a lower stack.
  void PickNextObject(bool preventCameraShrink);
  /// The template of a kind, or nullptr; read by the flow and by tools that build objects of a kind.
  ObjectController* GetObjectTemplate(Constants::ObjectType objectType) const;
  /// The flow itself, in WAITING_FOR_STABILITY once the stack rests (or its time is up): counts the object,
  /// then offers the next one or completes the stage.
  void OnObjectStabilized();
  /// The flow itself: the goal box shows the objects placed of the stage's.
  void UpdateGoalStatus();

  // Between stages.
  /// The flow itself (the menu, the next area) and tests, any state: stores `areaIndex`, loads the area (a
  /// generated one in place of a damaged file) and sets its environment.
  void LoadArea(std::int32_t areaIndex);
  /// The flow itself (the last object placed) and the skip's reward, while a stage is played, once per
  /// stage: reports, celebrates, stores the next stage and leads to LEVEL_COMPLETED or the area's gift.
  void OnLevelComplete();
  /// The flow itself, from OnLevelComplete at an area's last stage: the area bonus's text and the gift
  /// (OPENING_GIFT).
  void OnAreaComplete();
  /// The next button and the rating prompt's close, in LEVEL_COMPLETED, once: moves on to the next stage
  /// (MOVING_ON → LOADING).
  void GotoNextLevel();
  /// The next / open button: OPENING_GIFT opens the gift (GIFT_REVEALING, then GIFT_OPENED after
  /// GIFT_REWARD_SECONDS); LEVEL_COMPLETED moves on (GotoNextLevel). Other states log a line.
  void OnNextButtonClick();
  /// The gift panel, once it has paid the gift, in GIFT_OPENED: on to the next area, which taking the gift
  /// has stored already. Other states log a line.
  void OnGiftCollected();
  /// The area-completed panel's next area, in GIFT_OPENED or LEVEL_COMPLETED: on to what follows. Other
  /// states log a line.
  void OnAreaNextButtonClick();
  /// The gift panel's collect, inside the store change that pays the gift, in GIFT_OPENED: stores the move
  /// to the next area, the mark that this area's gift is taken, so that the gift is paid once and a quit
  /// from here on starts the next area. The flow itself moves on when the panel is done (OnGiftCollected).
  void OnGiftTaken();
  /// The skip button, while a stage is played: plays a rewarded ad whose reward completes the same stage if
  /// it is still unfinished when the reward arrives.
  void OnSkipLevelButtonClick();
  /// The coin counter, any state: leaves play for the menu with the shop open (MENU).
  void OnCoinButtonClick();
  /// The menu's shop button and the area-completed panel: opens the shop over the menu.
  void OnShopButtonClick();

  /// The reward of the gift being opened, in coins; 0 when none was drawn yet.
  std::int32_t giftReward() const { return _giftReward; }
  /// Whether the table takes `event` in the current state.
  bool Accepts(Event event) const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  // The services this flow uses, asked of the services object at each use (Singleton::Require).
  GameStorage& gs() const;
  SoundManager& soundManager() const;
  Business& business() const;
  Advertising& advertising() const;
  Vibrator& vibrator() const;

  /// Brings a stored position that no stage can be played from back into range, the way the flow itself
  /// would move on from it. A completed area whose gift was not taken keeps its position: the gift is
  /// offered again on the next play.
  void NormalizeStoredPosition();
  /// Stores the move from a completed area (stored stage STAGES_PER_AREA) to the next area's stage 0, in
  /// one change; nothing once it is stored.
  void StoreNextArea();
  /// Shows the completed area's gift before the camera and offers "OPEN": the area's end, and the play
  /// that follows an area end left before its gift was taken. In OPENING_GIFT.
  void PresentGift(float moveAfter, float openAfter);
  /// Clears the stack scene and the counters of the stage for a fresh start of the stored stage, and reports
  /// its start.
  void ResetStage();
  /// The opened gift's amount: the one stored when it was first opened (with its x5 if paid), else a new
  /// draw, stored at once.
  void RevealGiftReward();
  /// The next area's first stage, once the gift is done: stores the move unless taking the gift did.
  void MoveOnToNextArea(Event event);
  /// Moves the flow by the table's row for `event` in the current state: the old state's exit actions, then
  /// the new one's entry actions. Returns false (and changes nothing) when the state does not take it.
  bool Fire(Event event);
  void Enter(GameState entered);
  void Exit(GameState left);
  /// Runs `step` after `seconds` of game time (`unscaled`: real time) unless the flow has left the state it
  /// was scheduled in meanwhile; `wholeAttempt`: unless the attempt at the stage is over (a reload, a
  /// completion, the menu), however its states change.
  void Later(del step, float seconds, bool wholeAttempt = false, bool unscaled = false);

  std::int32_t _giftReward = 0;
  std::int32_t _loadedArea = 0;  ///< the index `currentArea` was loaded for
  std::uint32_t _entries = 0;    ///< states entered so far: a delayed step knows the entry it belongs to
  std::uint32_t _attempts = 0;   ///< attempts at a stage begun or ended so far, likewise
};

}  // namespace isle
