#pragma once

#include <cstdint>
#include <vector>

#include "content/Area.h"
#include "content/Constants.h"
#include "platform/Handle.h"
#include "platform/TimedBehaviour.h"

namespace isle {

class Advertising;
class Business;
class CameraController;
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
  };

  // Set in the scene.
  CameraController* camera = nullptr;                ///< the camera
  std::vector<Handle<ObjectController>> objectTemplates;  ///< one template per kind; the first match wins

  // Found at creation (same object) and at start (services object).
  GameRenderer* gameRenderer = nullptr;
  SoundManager* soundManager = nullptr;
  GameStorage* gs = nullptr;
  Business* business = nullptr;
  GameUI* gameUI = nullptr;
  Advertising* advertising = nullptr;
  Environment* environment = nullptr;
  LevelLoader* levelLoader = nullptr;
  Vibrator* vibrator = nullptr;

  std::int32_t nObjects = 0;     ///< objects of the stage placed; also the index of the kind to offer next
  GameState state = LOADING;
  bool firstTry = false;         ///< no fall or restart since the stage was entered
  bool wasSkipped = false;       ///< the stage was completed by the skip
  Handle<ObjectController> lastObjectFailed;  ///< the lost object whose fall is being handled
  bool wasHighQualityLastFrame = false;
  Area currentArea;
  std::int32_t nRestarts = 0;    ///< failures and restarts since the flow last moved on
  std::int32_t nDrops = 0;       ///< objects lost and offered again since the flow last moved on
  float framesSinceLevelLoad = 0.0f;
  float levelLoadedTime = 0.0f;  ///< real time since start when the stage was last loaded, seconds
  float timeBeforeStable = 0.0f; ///< countdown of game time, seconds

  /// The stage at the stored stage index of the loaded area.
  const Stage& currentStage() const;

  // Play of a stage.
  void StartGame();
  void OnTap();
  void ResetLevel();
  void OnBackButtonClick(bool playAudio);
  void OnObjectFirstCollide(ObjectController& obj);
  void OnObjectEnterWater(ObjectController& obj);
  void OnObjectFall(ObjectController& obj);
  void OnLevelFail();
  void LoadLevel();
  void PickNextObject(bool preventCameraShrink);
  ObjectController* GetObjectTemplate(Constants::ObjectType objectType) const;
  void OnObjectStabilized();
  void UpdateGoalStatus();

  // Between stages.
  void LoadArea(std::int32_t areaIndex);
  void OnLevelComplete();
  void OnAreaComplete();
  void GotoNextLevel();
  void OnNextButtonClick();
  void OnSkipLevelButtonClick();
  void OnCoinButtonClick();
  void OnShopButtonClick();

  /// The reward of the gift being opened, in coins; 0 when none was drawn yet.
  std::int32_t giftReward() const { return _giftReward; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  /// Brings a stored position that no stage can be played from back into range, the way the flow itself
  /// would move on from it. A completed area whose gift was not taken keeps its position: the gift is
  /// offered again on the next play. Returns whether the stored area changed.
  bool NormalizeStoredPosition();
  /// A stage is in play (possibly failing or reloading): the states in which its skip may land.
  bool InPlay() const;
  /// Shows the completed area's gift before the camera and offers "OPEN": the area's end, and the play
  /// that follows an area end left before its gift was taken.
  void PresentGift(float moveAfter, float openAfter);
  /// Runs `step` after `seconds` of game time unless the flow has left the stage moment it was scheduled
  /// in (a reload, a completion, the menu) meanwhile.
  void Later(del step, float seconds);

  std::int32_t _giftReward = 0;
  /// Counts the moments of play: raised by each stage load, completion and move to the menu, so that a
  /// delayed step can tell that the moment it belongs to is over.
  std::uint32_t _moment = 0;
  std::uint32_t _nFailures = 0;  ///< failures so far; the slow motion belongs to the latest one
  bool _movingOn = false;        ///< the next stage is on its way (next pressed, not yet loaded)
  bool _giftOpening = false;     ///< "OPEN" was pressed for the gift on show
};

}  // namespace isle
