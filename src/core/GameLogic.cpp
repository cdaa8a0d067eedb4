#include "core/GameLogic.h"

#include <fmt/format.h>

#include "content/ContentError.h"
#include "content/LevelLoader.h"
#include "core/DropPraise.h"
#include "core/GameRenderer.h"
#include "core/LandingSound.h"
#include "core/ObjectController.h"
#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/foundation/Saturating.h"
#include "platform/scene/PhysicsScene.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PrefStore.h"
#include "presentation/CameraController.h"
#include "presentation/Environment.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "services/Vibrator.h"
#include "ui/GameUI.h"

namespace isle {

namespace {

const Stage NO_STAGE;

using State = GameLogic::GameState;
using Event = GameLogic::Event;

struct Transition {
  State from;
  Event event;
  State to;
};

/// The whole flow: in state `from`, `event` leads to `to`. Anything not listed does not move the flow.
constexpr Transition FLOW[] = {
    // From the menu.
    {GameLogic::MENU, Event::PLAY, GameLogic::LOADING},
    {GameLogic::MENU, Event::PLAY_AT_AREA_END, GameLogic::OPENING_GIFT},
    // Placing a stage's objects.
    {GameLogic::LOADING, Event::OFFER, GameLogic::WAITING_FOR_PLAYER},
    {GameLogic::WAITING_FOR_STABILITY, Event::OFFER, GameLogic::WAITING_FOR_PLAYER},
    {GameLogic::OBJECT_FAILED, Event::OFFER, GameLogic::WAITING_FOR_PLAYER},
    {GameLogic::WAITING_FOR_PLAYER, Event::DROP, GameLogic::OBJECT_FALLING},
    {GameLogic::OBJECT_FALLING, Event::TOUCH_DOWN, GameLogic::WAITING_FOR_STABILITY},
    {GameLogic::WAITING_FOR_STABILITY, Event::TOUCH_DOWN, GameLogic::WAITING_FOR_STABILITY},
    // Losing objects: a miss is forgiven, a fall reloads the stage.
    {GameLogic::LOADING, Event::MISS, GameLogic::OBJECT_FAILED},
    {GameLogic::WAITING_FOR_PLAYER, Event::MISS, GameLogic::OBJECT_FAILED},
    {GameLogic::OBJECT_FALLING, Event::MISS, GameLogic::OBJECT_FAILED},
    {GameLogic::WAITING_FOR_STABILITY, Event::MISS, GameLogic::OBJECT_FAILED},
    {GameLogic::LOADING, Event::FAIL, GameLogic::LEVEL_FAILED},
    {GameLogic::WAITING_FOR_PLAYER, Event::FAIL, GameLogic::LEVEL_FAILED},
    {GameLogic::OBJECT_FALLING, Event::FAIL, GameLogic::LEVEL_FAILED},
    {GameLogic::WAITING_FOR_STABILITY, Event::FAIL, GameLogic::LEVEL_FAILED},
    {GameLogic::OBJECT_FAILED, Event::FAIL, GameLogic::LEVEL_FAILED},
    {GameLogic::LEVEL_FAILED, Event::RELOAD, GameLogic::LOADING},
    {GameLogic::LOADING, Event::RESTART, GameLogic::LOADING},
    {GameLogic::WAITING_FOR_PLAYER, Event::RESTART, GameLogic::LOADING},
    {GameLogic::OBJECT_FALLING, Event::RESTART, GameLogic::LOADING},
    {GameLogic::WAITING_FOR_STABILITY, Event::RESTART, GameLogic::LOADING},
    {GameLogic::OBJECT_FAILED, Event::RESTART, GameLogic::LOADING},
    // Completing it: by the last object, or by the skip's reward (which may land while a fall plays).
    {GameLogic::LOADING, Event::COMPLETE, GameLogic::LEVEL_COMPLETED},
    {GameLogic::WAITING_FOR_PLAYER, Event::COMPLETE, GameLogic::LEVEL_COMPLETED},
    {GameLogic::OBJECT_FALLING, Event::COMPLETE, GameLogic::LEVEL_COMPLETED},
    {GameLogic::WAITING_FOR_STABILITY, Event::COMPLETE, GameLogic::LEVEL_COMPLETED},
    {GameLogic::OBJECT_FAILED, Event::COMPLETE, GameLogic::LEVEL_COMPLETED},
    {GameLogic::LEVEL_FAILED, Event::COMPLETE, GameLogic::LEVEL_COMPLETED},
    {GameLogic::LOADING, Event::COMPLETE_AREA, GameLogic::OPENING_GIFT},
    {GameLogic::WAITING_FOR_PLAYER, Event::COMPLETE_AREA, GameLogic::OPENING_GIFT},
    {GameLogic::OBJECT_FALLING, Event::COMPLETE_AREA, GameLogic::OPENING_GIFT},
    {GameLogic::WAITING_FOR_STABILITY, Event::COMPLETE_AREA, GameLogic::OPENING_GIFT},
    {GameLogic::OBJECT_FAILED, Event::COMPLETE_AREA, GameLogic::OPENING_GIFT},
    {GameLogic::LEVEL_FAILED, Event::COMPLETE_AREA, GameLogic::OPENING_GIFT},
    // Between stages.
    {GameLogic::LEVEL_COMPLETED, Event::NEXT, GameLogic::MOVING_ON},
    {GameLogic::LEVEL_COMPLETED, Event::AREA_NEXT, GameLogic::MOVING_ON},
    {GameLogic::MOVING_ON, Event::LOAD, GameLogic::LOADING},
    // An area's end.
    {GameLogic::OPENING_GIFT, Event::NEXT, GameLogic::GIFT_REVEALING},
    {GameLogic::GIFT_REVEALING, Event::REWARD_SHOWN, GameLogic::GIFT_OPENED},
    {GameLogic::GIFT_OPENED, Event::GIFT_COLLECTED, GameLogic::LOADING},
    {GameLogic::GIFT_OPENED, Event::AREA_NEXT, GameLogic::LOADING},
};

/// States in which the player has left play entirely, or the stage is done: entering one ends an attempt
/// at the stage, as does every load.
bool EndsAttempt(State state) {
  return state == GameLogic::MENU || state == GameLogic::LOADING || state == GameLogic::LEVEL_COMPLETED ||
         state == GameLogic::OPENING_GIFT;
}

}  // namespace

void GameLogic::OnCreate() {
  gameRenderer = GetComponent<GameRenderer>();
  gameUI = GetComponent<GameUI>();
  environment = GetComponent<Environment>();
  levelLoader = GetComponent<LevelLoader>();
  dropPraise = GetComponent<DropPraise>();
}

GameStorage& GameLogic::gs() const { return Singleton::Require<GameStorage>(); }
SoundManager& GameLogic::soundManager() const { return Singleton::Require<SoundManager>(); }
Business& GameLogic::business() const { return Singleton::Require<Business>(); }
Advertising& GameLogic::advertising() const { return Singleton::Require<Advertising>(); }
Vibrator& GameLogic::vibrator() const { return Singleton::Require<Vibrator>(); }

void GameLogic::OnStart() {
  wasHighQualityLastFrame = gs().highQuality();
  gameRenderer->SetRealTimeShadowsEnabled(gs().highQuality());
  OnBackButtonClick(false);
}

const Stage& GameLogic::currentStage() const {
  const std::int32_t index = gs().currentStageIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= currentArea.stages.size()) return NO_STAGE;
  return currentArea.stages[static_cast<std::size_t>(index)];
}

bool GameLogic::Accepts(Event event) const {
  // Back and the coin counter leave for the menu from anywhere; the stage in the store loads afresh from
  // anywhere but the menu.
  if (event == Event::BACK || event == Event::COINS) return true;
  if (event == Event::LOAD && state != MENU) return true;
  for (const Transition& t : FLOW) {
    if (t.from == state && t.event == event) return true;
  }
  return false;
}

bool GameLogic::Fire(Event event) {
  if (!Accepts(event)) return false;
  GameState to = MENU;
  if (event == Event::LOAD) {
    to = LOADING;
  } else if (event != Event::BACK && event != Event::COINS) {
    for (const Transition& t : FLOW) {
      if (t.from == state && t.event == event) to = t.to;
    }
  }
  Exit(state);
  state = to;
  ++_entries;
  if (EndsAttempt(to)) ++_attempts;
  Enter(to);
  return true;
}

void GameLogic::Exit(GameState left) {
  // The slow motion belongs to the fall: it ends with it, however the flow leaves.
  if (left == LEVEL_FAILED) runtime().clock().SetTimeScale(1.0f);
}

void GameLogic::Enter(GameState entered) {
  switch (entered) {
    case WAITING_FOR_STABILITY:
      timeBeforeStable = STABILITY_TIMEOUT_SECONDS;
      return;
    case OBJECT_FAILED:
      timeBeforeStable = MISS_TIMEOUT_SECONDS;
      Later([this] { gameRenderer->RemoveLastObject(); }, MISS_REMOVE_SECONDS);
      return;
    case LEVEL_FAILED:
      runtime().clock().SetTimeScale(FAIL_TIME_SCALE);
      Later(
          [this] {
            camera->Reset();
            ResetStage();
            Fire(Event::RELOAD);
            PickNextObject(true);
          },
          FAIL_RELOAD_REAL_SECONDS, false, true);
      return;
    case LEVEL_COMPLETED:
      gameUI->SetNextButtonText("NEXT");
      if (business().ShouldShowRateUsDialog()) {
        gameUI->SetNextButtonVisible(false);
        Later(
            [this] {
              business().OnReviewDialogOpen();
              gameUI->ShowRateUsDialog([this] { GotoNextLevel(); });
            },
            NEXT_BUTTON_SECONDS);
      } else {
        Later([this] { gameUI->SetNextButtonVisible(true); }, NEXT_BUTTON_SECONDS);
      }
      return;
    case GIFT_REVEALING:
      gameRenderer->OpenGift();
      gameUI->SetNextButtonVisible(false);
      RevealGiftReward();
      Later([this] { Fire(Event::REWARD_SHOWN); }, GIFT_REWARD_SECONDS);
      return;
    case GIFT_OPENED:
      gameUI->ShowGiftReward(gs().openedGift(), gs().openedGift() == _giftReward);
      return;
    case MOVING_ON:
      gameUI->SetNextButtonVisible(false);
      camera->MoveToGame(CAMERA_TO_NEXT_STAGE_SECONDS);
      gameRenderer->TransitionToNextLevel([this, entry = _entries] {
        if (entry != _entries) return;  // the player left for the menu meanwhile
        firstTry = true;
        LoadLevel();
        Later(
            [this] {
              nRestarts = 0;
              nDrops = 0;
              PickNextObject(false);
            },
            FIRST_OBJECT_SECONDS);
      });
      return;
    default:
      return;
  }
}

void GameLogic::Later(del step, float seconds, bool wholeAttempt, bool unscaled) {
  auto guarded = [this, wholeAttempt, entry = _entries, attempt = _attempts, step = std::move(step)] {
    if (wholeAttempt ? attempt == _attempts : entry == _entries) step();
  };
  if (unscaled) {
    SetUnscaledTimeout(std::move(guarded), seconds);
  } else {
    SetTimeout(std::move(guarded), seconds);
  }
}

void GameLogic::OnUpdate() {
  framesSinceLevelLoad += 1.0f;
  const bool highQuality = gs().highQuality();
  if (highQuality != wasHighQualityLastFrame) {
    gameRenderer->SetRealTimeShadowsEnabled(highQuality);
    wasHighQualityLastFrame = highQuality;
  }
  if (state == MENU) return;
  timeBeforeStable -= runtime().clock().deltaTime();
  if (state == WAITING_FOR_STABILITY && (gameRenderer->isStable() || timeBeforeStable <= 0.0f)) {
    OnObjectStabilized();
  }
  if (state == OBJECT_FAILED && gameRenderer->isStable()) {
    lastObjectFailed.Reset();
    if (gameRenderer->currentObject) {
      // The lost object had been counted: a next one was already on offer.
      nObjects -= 1;
      UpdateGoalStatus();
    }
    nDrops += 1;
    PickNextObject(true);
    return;
  }
  if (state == OBJECT_FAILED && timeBeforeStable <= 0.0f) OnLevelFail();
}

void GameLogic::OnObjectStabilized() {
  vibrator().VibrateTap();  // a tick in the hand: the object counts
  nObjects += 1;
  UpdateGoalStatus();
  gameUI->SetResetButtonVisible(true);
  if (static_cast<std::size_t>(nObjects) == currentStage().size()) {
    OnLevelComplete();
  } else {
    PickNextObject(true);
  }
}

void GameLogic::PickNextObject(bool preventCameraShrink) {
  if (!Accepts(Event::OFFER)) return;
  const Stage& stage = currentStage();
  if (nObjects < 0 || static_cast<std::size_t>(nObjects) >= stage.size()) return;
  const Constants::ObjectType kind = stage[static_cast<std::size_t>(nObjects)];
  ObjectController* templateObject = GetObjectTemplate(kind);
  if (templateObject == nullptr) {
    // The scene is checked against the stages when it is built; should a kind slip through, the stage
    // stays playable with the first template rather than stopping the game.
    Warn(fmt::format("No template for object type {}; offering {} instead", Constants::ObjectTypeName(kind),
                     objectTemplates.empty() ? "nothing" : "the first template"));
    templateObject = objectTemplates.empty() ? nullptr : objectTemplates.front().Get();
    if (templateObject == nullptr) return;
  }
  gameRenderer->PickObject(*templateObject, preventCameraShrink);
  Fire(Event::OFFER);
}

ObjectController* GameLogic::GetObjectTemplate(Constants::ObjectType objectType) const {
  for (const auto& handle : objectTemplates) {
    ObjectController* candidate = handle.Get();
    if (candidate != nullptr && candidate->objectType == objectType) return candidate;
  }
  return nullptr;
}

void GameLogic::UpdateGoalStatus() {
  gameUI->SetGoalStatus(nObjects, static_cast<std::int32_t>(currentStage().size()));
}

void GameLogic::OnTap() {
  if (!Accepts(Event::DROP)) return;
  gameUI->ShowFocusedGameUI();
  if (gameRenderer->canDropObject) {
    gameRenderer->DropObject();
    soundManager().PlayRelease();
    Fire(Event::DROP);
  }
}

void GameLogic::OnObjectFirstCollide(ObjectController& obj) {
  if (state == MENU) return;
  vibrator().VibrateHit();
  soundManager().PlayLanding(LandingSound::KindOf(obj.objectType),
                             LandingSound::Strength(obj, runtime().physics().world().GetSettings().gravity.y));
  gameRenderer->PlayDustAnimation(obj);
  obj.SetTrailEnabled(false);
  // Only a drop in flight or settling waits for the stack; a late touch (a lost piece hitting the island
  // under water, a piece still falling when a skip completed the stage) must not count anything as placed.
  if (state == OBJECT_FALLING && dropPraise != nullptr && gameRenderer->GetLastObjectDropped() == &obj) {
    dropPraise->OnLanded(obj);
  }
  Fire(Event::TOUCH_DOWN);
}

void GameLogic::OnObjectEnterWater(ObjectController& obj) {
  gameRenderer->PlaySplashAnimation(obj);
  soundManager().PlayWaterSplash();
  // Water slows a piece so much that it may come to rest before it reaches the lethal volume: a piece that
  // touches the water is lost there and then, never counted as standing.
  if (obj.dropped && !obj.died) {
    obj.died = true;
    OnObjectFall(obj);
  }
}

void GameLogic::OnObjectFall(ObjectController& obj) {
  if (!Accepts(Event::FAIL)) return;  // no stage in play: nothing to lose
  if (state == OBJECT_FAILED && lastObjectFailed.Is(&obj)) return;
  if (dropPraise != nullptr) dropPraise->EndStreak();
  if (advertising().IsRewardedAdAvailable()) gameUI->SetSkipLevelButtonVisible(true);
  firstTry = false;
  if (gameRenderer->GetLastObjectDropped() != &obj || lastObjectFailed || !Accepts(Event::MISS)) {
    OnLevelFail();
    return;
  }
  // A miss with the object just dropped is forgiven.
  gameUI->ShowMissText();
  camera->Shake(MISS_SHAKE_AMPLITUDE, MISS_SHAKE_SECONDS);
  lastObjectFailed = obj.handle<ObjectController>();
  Fire(Event::MISS);
  Random& random = runtime().random();
  if (random.Value() > MISS_BLINK_DRAW) {
    // An invitation to restart, for as long as this attempt lasts (the object is offered again meanwhile).
    const float spread = random.Value();
    Later([this] { gameUI->BlinkResetButton(); }, BLINK_SECONDS + BLINK_SPREAD_SECONDS * spread, true);
  }
  Handle<SceneObject> lost = obj.sceneObject().handle();
  SetTimeout(
      [this, lost] {
        if (SceneObject* object = lost.Get()) scene().Destroy(*object);
      },
      MISS_DESTROY_SECONDS);
}

void GameLogic::OnLevelFail() {
  if (!Accepts(Event::FAIL)) return;
  nRestarts += 1;
  gameUI->ShowStackFellText();
  soundManager().PlayFail();
  camera->Shake(FAIL_SHAKE_AMPLITUDE, FAIL_SHAKE_SECONDS);
  Fire(Event::FAIL);
}

void GameLogic::ResetLevel() {
  if (!Accepts(Event::RESTART)) return;
  firstTry = false;
  nRestarts += 1;
  camera->Reset();
  ResetStage();
  Fire(Event::RESTART);
  PickNextObject(true);
}

void GameLogic::ResetStage() {
  nObjects = 0;
  gameRenderer->Reset();
  lastObjectFailed.Reset();
  wasSkipped = false;
  framesSinceLevelLoad = 0.0f;
  levelLoadedTime = runtime().clock().realtimeSinceStartup();
  gameUI->SetResetButtonVisible(false);
  gameUI->SetGoalVisible(true);
  // A completed area waiting for its gift has no stage to start.
  if (gs().currentStageIndex() < Constants::STAGES_PER_AREA) {
    business().OnLevelStart(gs().currentAreaIndex(), gs().currentStageIndex());
  }
  UpdateGoalStatus();
}

void GameLogic::LoadLevel() {
  if (!Accepts(Event::LOAD)) return;
  ResetStage();
  Fire(Event::LOAD);
}

void GameLogic::NormalizeStoredPosition() {
  const auto change = gs().BeginChange();
  if (gs().currentAreaIndex() < 0) gs().SetCurrentAreaIndex(0);
  const std::int32_t stage = gs().currentStageIndex();
  if (stage > Constants::STAGES_PER_AREA) {
    // Past any area's end: move on as the flow would have, so the area is not replayed.
    gs().SetCurrentStageIndex(0);
    gs().SetCurrentAreaIndex(Saturating::Next(gs().currentAreaIndex()));
  } else if (stage < 0) {
    gs().SetCurrentStageIndex(0);
  }
  // A completed area whose gift was never taken stays where it is: the next play offers the gift. One
  // whose gift was taken was stored as the next area with the gift's coins.
}

void GameLogic::StoreNextArea() {
  if (gs().currentStageIndex() != Constants::STAGES_PER_AREA) return;  // stored already, with the gift
  // One change: stage 0 stored before the new area would replay the finished area and pay it again.
  const auto change = gs().BeginChange();
  gs().SetCurrentStageIndex(0);
  gs().SetCurrentAreaIndex(Saturating::Next(gs().currentAreaIndex()));
}

void GameLogic::RevealGiftReward() {
  static_assert(Constants::MAX_GIFT_REWARD < Constants::MIN_GIFT_REWARD * Constants::GIFT_AD_MULTIPLIER,
                "a multiplied gift must never look like a single draw");
  const std::int32_t stored = gs().openedGift();
  const auto drawable = [](std::int32_t coins) {
    return coins >= Constants::MIN_GIFT_REWARD && coins < Constants::MAX_GIFT_REWARD && coins % 10 == 0;
  };
  if (drawable(stored)) {
    _giftReward = stored;  // opened before and left: the same amount again
    return;
  }
  if (stored % Constants::GIFT_AD_MULTIPLIER == 0 && drawable(stored / Constants::GIFT_AD_MULTIPLIER)) {
    _giftReward = stored / Constants::GIFT_AD_MULTIPLIER;  // and its x5 already paid for
    return;
  }
  if (stored != 0) {
    Warn(fmt::format("{}: the opened gift's {} coins are no amount a gift can have; drawing it again",
                     runtime().prefs().path().string(), stored));
  }
  // Drawn once, and stored in the same moment: leaving and opening again shows this amount, never a new draw.
  _giftReward = 10 * runtime().random().Range(Constants::MIN_GIFT_REWARD / 10, Constants::MAX_GIFT_REWARD / 10);
  gs().SetOpenedGift(_giftReward);
}

void GameLogic::OnGiftTaken() {
  if (state == GIFT_OPENED) StoreNextArea();
}

void GameLogic::OnBackButtonClick(bool playAudio) {
  business().OnShowMenu();
  if (playAudio) soundManager().PlayButtonClick();
  gameRenderer->Reset();
  NormalizeStoredPosition();
  LoadArea(gs().currentAreaIndex());
  if (state != MENU) ResetStage();
  gameUI->SetProgress(gs().currentAreaIndex(), gs().currentStageIndex(), false);
  gameUI->ShowMenu();
  camera->MoveToMenu();
  UpdateGoalStatus();
  Fire(Event::BACK);
}

void GameLogic::StartGame() {
  const bool atAreaEnd = gs().currentStageIndex() == Constants::STAGES_PER_AREA;
  // A second press of play, or one that arrives once play has begun, finds no row.
  if (!Fire(atAreaEnd ? Event::PLAY_AT_AREA_END : Event::PLAY)) return;
  firstTry = true;
  gameUI->ShowGame();
  camera->MoveToGame(CAMERA_TO_GAME_SECONDS);
  if (atAreaEnd) {
    // The area was completed but its gift never taken: it waits here, as it was left, and looks like the
    // area's end it is: no goal of a stage, no hint to drop, no way back but the device's key.
    gameUI->SetResetButtonVisible(false);
    gameUI->SetTutorialVisible(false);
    gameUI->SetGoalVisible(false);
    gameUI->SetBackButtonVisible(false);
    PresentGift(WAITING_GIFT_MOVE_SECONDS, WAITING_GIFT_OPEN_BUTTON_SECONDS);
    return;
  }
  PickNextObject(false);
}

// ---------------------------------------------------------------------------------------------------------
// Between stages

void GameLogic::LoadArea(std::int32_t areaIndex) {
  gs().SetCurrentAreaIndex(areaIndex);
  _loadedArea = gs().currentAreaIndex();
  try {
    currentArea = levelLoader->GetArea(gs().currentAreaIndex());
    for (std::size_t i = 0; i < currentArea.stages.size(); ++i) {
      // Nothing could ever be offered in an empty stage: the game would wait for its first object forever.
      if (currentArea.stages[i].empty()) {
        throw ContentError(fmt::format("{} has an empty stage {}", LevelLoader::AreaPath(areaIndex), i));
      }
    }
  } catch (const ContentError& error) {
    // Shipped areas are validated before release; should one still fail here, the player keeps the stored
    // position and plays the area that would be generated for this index instead of losing the game.
    Warn(error.what());
    currentArea = levelLoader->GenerateRandomArea(areaIndex);
  }
  environment->SetRainEnabled(currentArea.environmentRaining);
  const std::string& color = currentArea.environmentColor ? *currentArea.environmentColor : std::string();
  if (color == "night") {
    environment->ChangeColorToNight();
  } else if (color == "toxic") {
    environment->ChangeColorToToxic();
  } else if (color == "random") {
    environment->ChangeToRandom(areaIndex, 0.0f);
  } else {
    // A day area after a night, toxic or random one must look like day again, as it does after a launch.
    environment->ChangeColorToDay();
  }
}

void GameLogic::OnLevelComplete() {
  if (!Accepts(Event::COMPLETE)) return;  // a stage completes once
  const float seconds = runtime().clock().realtimeSinceStartup() - levelLoadedTime;
  const float fps = seconds > 0.0f ? framesSinceLevelLoad / seconds : 0.0f;
  business().OnLevelComplete(gs().currentAreaIndex(), gs().currentStageIndex(), wasSkipped, nDrops, nRestarts, fps);
  gameRenderer->PlayWinAnimations();
  soundManager().PlaySuccess();
  vibrator().VibrateSuccess();
  gameUI->SetProgress(gs().currentAreaIndex(), Saturating::Next(gs().currentStageIndex()), true);
  gameUI->SetSkipLevelButtonVisible(false);
  gameUI->ShowCongratsText();
  gameUI->SetResetButtonVisible(false);
  gameUI->ShowGame();
  {
    // The stage and its bonuses are one change: a kill between them would replay the stage or lose a bonus.
    // The area's bonus shows a little later, but it is paid here: a quit before it shows must not lose it,
    // and the gift that waits after a relaunch does not pay it again.
    const auto change = gs().BeginChange();
    gs().SetCurrentStageIndex(Saturating::Next(gs().currentStageIndex()));
    if (firstTry) {
      gameUI->ShowBonusText("FIRST TRY", Constants::BONUS_FIRST_TRY);
      gs().SetCoins(Saturating::Add(gs().coins(), Constants::BONUS_FIRST_TRY));
    }
    if (gs().currentStageIndex() == Constants::STAGES_PER_AREA) {
      gs().SetCoins(Saturating::Add(gs().coins(), Constants::BONUS_AREA_COMPLETE));
    }
  }
  const bool areaEnd = gs().currentStageIndex() == Constants::STAGES_PER_AREA;
  Fire(areaEnd ? Event::COMPLETE_AREA : Event::COMPLETE);
  Later([this] { gameUI->SetGoalVisible(false); }, GOAL_HIDE_SECONDS);
  if (areaEnd) OnAreaComplete();
}

void GameLogic::OnAreaComplete() {
  if (state != OPENING_GIFT) return;
  // Paid with the area's last stage (OnLevelComplete); only its text waits.
  Later(
      [this] {
        gameUI->ShowBonusText("LEVEL COMPLETE", Constants::BONUS_AREA_COMPLETE);
        gameUI->SetBackButtonVisible(false);
      },
      AREA_BONUS_SECONDS);
  PresentGift(GIFT_MOVE_SECONDS, GIFT_OPEN_BUTTON_SECONDS);
}

void GameLogic::PresentGift(float moveAfter, float openAfter) {
  // A skipped last stage never had its gift dropped, and a gift left in an earlier session is long gone:
  // the area's end always has its gift.
  if (gameRenderer->FindGift() == nullptr) {
    if (ObjectController* giftTemplate = GetObjectTemplate(Constants::ObjectType::GIFT)) {
      gameRenderer->PlaceGift(*giftTemplate);
    }
  }
  Later(
      [this] {
        gameUI->ClearCelebrations();
        gameRenderer->MoveGiftToCenter();
      },
      moveAfter);
  gameUI->SetNextButtonText("OPEN");
  Later([this] { gameUI->SetNextButtonVisible(true); }, openAfter);
}

void GameLogic::OnNextButtonClick() {
  switch (state) {
    case OPENING_GIFT:
      Fire(Event::NEXT);  // the gift opens once: GIFT_REVEALING takes no second press
      return;
    case LEVEL_COMPLETED:
      gameUI->HideGiftReward();
      gameUI->ShowGame();
      GotoNextLevel();
      return;
    case GIFT_REVEALING:
    case MOVING_ON:
      return;  // already on its way
    default:
      Log("OnNextButtonClick() called while in an invalid state");
      return;
  }
}

void GameLogic::OnGiftCollected() {
  if (!Accepts(Event::GIFT_COLLECTED)) {
    Log("OnGiftCollected() called while in an invalid state");
    return;
  }
  MoveOnToNextArea(Event::GIFT_COLLECTED);
}

void GameLogic::OnAreaNextButtonClick() {
  if (state == LEVEL_COMPLETED) {
    gameUI->HideGiftReward();
    gameUI->ShowGame();
    Fire(Event::AREA_NEXT);
    return;
  }
  if (!Accepts(Event::AREA_NEXT)) {
    Log("OnAreaNextButtonClick() called while in an invalid state");
    return;
  }
  MoveOnToNextArea(Event::AREA_NEXT);
}

void GameLogic::MoveOnToNextArea(Event event) {
  // The gift panel is done: on to the next area, which taking the gift has stored already.
  gameUI->HideGiftReward();
  gameUI->ShowGame();
  gameUI->SetNextButtonVisible(false);
  StoreNextArea();  // unless taking the gift stored it already
  LoadArea(gs().currentAreaIndex());
  gameUI->SetProgress(gs().currentAreaIndex(), 0, true);
  firstTry = true;
  camera->Reset();
  ResetStage();
  Fire(event);
  nRestarts = 0;
  nDrops = 0;
  PickNextObject(false);
}

void GameLogic::GotoNextLevel() {
  // The rating prompt's close may come late; it moves on only from the completed stage it was shown for.
  if (state == LEVEL_COMPLETED) Fire(Event::NEXT);
}

void GameLogic::OnSkipLevelButtonClick() {
  if (!Accepts(Event::COMPLETE)) return;
  const std::int32_t area = gs().currentAreaIndex();
  const std::int32_t stage = gs().currentStageIndex();
  advertising().PlayRewardedAd([self = handle<GameLogic>(), area, stage] {
    // The reward lands after the ad, frames later: the scene may have been built anew, or the stage
    // completed on its own meanwhile (its last piece was still falling), or left. It skips only the stage
    // it was asked for, unfinished.
    GameLogic* game = self.Get();
    if (game == nullptr || !game->Accepts(Event::COMPLETE) || game->gs().currentAreaIndex() != area ||
        game->gs().currentStageIndex() != stage) {
      return;
    }
    game->gameRenderer->ResetCurrentObject();
    game->wasSkipped = true;
    game->OnLevelComplete();
  });
}

void GameLogic::OnCoinButtonClick() {
  business().OnShowShop(false);
  soundManager().PlayButtonClick();
  gameRenderer->Reset();
  NormalizeStoredPosition();
  // The gift just taken has stored the next area.
  if (gs().currentAreaIndex() != _loadedArea) LoadArea(gs().currentAreaIndex());
  if (state != MENU) ResetStage();
  gameUI->ShowMenu();
  gameUI->ShowShop();
  camera->MoveToMenu();
  Fire(Event::COINS);
}

void GameLogic::OnShopButtonClick() {
  soundManager().PlayButtonClick();
  business().OnShowShop(true);
  gameUI->ShowShop();
}

}  // namespace isle
