#include "core/GameLogic.h"

#include <fmt/format.h>

#include "content/ContentError.h"
#include "content/LevelLoader.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/foundation/Saturating.h"
#include "platform/scene/Runtime.h"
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
}

void GameLogic::OnCreate() {
  gameRenderer = GetComponent<GameRenderer>();
  gameUI = GetComponent<GameUI>();
  environment = GetComponent<Environment>();
  levelLoader = GetComponent<LevelLoader>();
}

void GameLogic::OnStart() {
  soundManager = Singleton::Require<SoundManager>().handle<SoundManager>();
  gs = Singleton::Require<GameStorage>().handle<GameStorage>();
  business = Singleton::Require<Business>().handle<Business>();
  advertising = Singleton::Require<Advertising>().handle<Advertising>();
  vibrator = Singleton::Require<Vibrator>().handle<Vibrator>();
  wasHighQualityLastFrame = gs->highQuality();
  gameRenderer->SetRealTimeShadowsEnabled(gs->highQuality());
  OnBackButtonClick(false);
}

const Stage& GameLogic::currentStage() const {
  const std::int32_t index = gs->currentStageIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= currentArea.stages.size()) return NO_STAGE;
  return currentArea.stages[static_cast<std::size_t>(index)];
}

void GameLogic::OnUpdate() {
  framesSinceLevelLoad += 1.0f;
  const bool highQuality = gs->highQuality();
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

bool GameLogic::InPlay() const {
  switch (state) {
    case LOADING:
    case WAITING_FOR_PLAYER:
    case OBJECT_FALLING:
    case WAITING_FOR_STABILITY:
    case OBJECT_FAILED:
    case LEVEL_FAILED:
      return true;
    default:
      return false;
  }
}

void GameLogic::Later(del step, float seconds) {
  SetTimeout(
      [this, moment = _moment, step = std::move(step)] {
        if (moment == _moment) step();
      },
      seconds);
}

void GameLogic::OnObjectStabilized() {
  vibrator->VibrateTap();  // a tick in the hand: the object counts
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
  if (state == MENU) return;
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
  state = WAITING_FOR_PLAYER;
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
  if (state != WAITING_FOR_PLAYER) return;
  gameUI->ShowFocusedGameUI();
  if (gameRenderer->canDropObject) {
    gameRenderer->DropObject();
    state = OBJECT_FALLING;
  }
}

void GameLogic::OnObjectFirstCollide(ObjectController& obj) {
  if (state == MENU) return;
  vibrator->VibrateHit();
  soundManager->PlayHit();
  gameRenderer->PlayDustAnimation(obj);
  obj.SetTrailEnabled(false);
  // Only a drop in flight or settling waits for the stack; a late touch (a lost piece hitting the island
  // under water, a piece still falling when a skip completed the stage) must not count anything as placed.
  if (state != OBJECT_FALLING && state != WAITING_FOR_STABILITY) return;
  timeBeforeStable = STABILITY_TIMEOUT_SECONDS;
  state = WAITING_FOR_STABILITY;
}

void GameLogic::OnObjectEnterWater(ObjectController& obj) {
  gameRenderer->PlaySplashAnimation(obj);
  soundManager->PlayWaterSplash();
  // Water slows a piece so much that it may come to rest before it reaches the lethal volume: a piece that
  // touches the water is lost there and then, never counted as standing.
  if (obj.dropped && !obj.died) {
    obj.died = true;
    OnObjectFall(obj);
  }
}

void GameLogic::OnObjectFall(ObjectController& obj) {
  if (state == MENU || state == LEVEL_COMPLETED || state == LEVEL_FAILED || state == OPENING_GIFT ||
      state == GIFT_OPENED) {
    return;
  }
  if (state == OBJECT_FAILED && lastObjectFailed.Is(&obj)) return;
  if (advertising->IsRewardedAdAvailable()) gameUI->SetSkipLevelButtonVisible(true);
  firstTry = false;
  if (gameRenderer->GetLastObjectDropped() != &obj || lastObjectFailed) {
    OnLevelFail();
    return;
  }
  // A miss with the object just dropped is forgiven.
  gameUI->ShowMissText();
  camera->Shake(MISS_SHAKE_AMPLITUDE, MISS_SHAKE_SECONDS);
  Random& random = runtime().random();
  if (random.Value() > MISS_BLINK_DRAW) {
    const float spread = random.Value();
    Later([this] { gameUI->BlinkResetButton(); }, BLINK_SECONDS + BLINK_SPREAD_SECONDS * spread);
  }
  state = OBJECT_FAILED;
  lastObjectFailed = obj.handle<ObjectController>();
  timeBeforeStable = MISS_TIMEOUT_SECONDS;
  Later(
      [this] {
        if (state == OBJECT_FAILED) gameRenderer->RemoveLastObject();
      },
      MISS_REMOVE_SECONDS);
  Handle<SceneObject> lost = obj.sceneObject().handle();
  SetTimeout(
      [this, lost] {
        if (SceneObject* object = lost.Get()) scene().Destroy(*object);
      },
      MISS_DESTROY_SECONDS);
}

void GameLogic::OnLevelFail() {
  state = LEVEL_FAILED;
  nRestarts += 1;
  gameUI->ShowStackFellText();
  soundManager->PlayFail();
  camera->Shake(FAIL_SHAKE_AMPLITUDE, FAIL_SHAKE_SECONDS);
  runtime().clock().SetTimeScale(FAIL_TIME_SCALE);
  const std::uint32_t failure = ++_nFailures;
  SetUnscaledTimeout(
      [this, failure, moment = _moment] {
        if (failure == _nFailures) runtime().clock().SetTimeScale(1.0f);
        // Left for the menu, or completed by a skip meanwhile: there is nothing to reload.
        if (moment != _moment || state != LEVEL_FAILED) return;
        camera->Reset();
        LoadLevel();
        PickNextObject(true);
      },
      FAIL_RELOAD_REAL_SECONDS);
}

void GameLogic::ResetLevel() {
  if (state == MENU || state == LEVEL_COMPLETED || state == LEVEL_FAILED || state == OPENING_GIFT ||
      state == GIFT_OPENED) {
    return;
  }
  firstTry = false;
  state = LEVEL_FAILED;
  nRestarts += 1;
  camera->Reset();
  LoadLevel();
  PickNextObject(true);
}

void GameLogic::LoadLevel() {
  if (state == MENU) return;
  ++_moment;
  _movingOn = false;
  nObjects = 0;
  gameRenderer->Reset();
  state = LOADING;
  lastObjectFailed.Reset();
  wasSkipped = false;
  framesSinceLevelLoad = 0.0f;
  levelLoadedTime = runtime().clock().realtimeSinceStartup();
  gameUI->SetResetButtonVisible(false);
  gameUI->SetGoalVisible(true);
  // A completed area waiting for its gift has no stage to start.
  if (gs->currentStageIndex() < Constants::STAGES_PER_AREA) {
    business->OnLevelStart(gs->currentAreaIndex(), gs->currentStageIndex());
  }
  UpdateGoalStatus();
}

void GameLogic::NormalizeStoredPosition() {
  const auto change = gs->BeginChange();
  if (gs->currentAreaIndex() < 0) gs->SetCurrentAreaIndex(0);
  const std::int32_t stage = gs->currentStageIndex();
  if (stage > Constants::STAGES_PER_AREA) {
    // Past any area's end: move on as the flow would have, so the area is not replayed.
    gs->SetCurrentStageIndex(0);
    gs->SetCurrentAreaIndex(Saturating::Next(gs->currentAreaIndex()));
  } else if (stage < 0) {
    gs->SetCurrentStageIndex(0);
  }
  // A completed area whose gift was never taken stays where it is: the next play offers the gift. One
  // whose gift was taken was stored as the next area with the gift's coins.
}

void GameLogic::StoreNextArea() {
  if (gs->currentStageIndex() != Constants::STAGES_PER_AREA) return;  // stored already, with the gift
  // One change: stage 0 stored before the new area would replay the finished area and pay it again.
  const auto change = gs->BeginChange();
  gs->SetCurrentStageIndex(0);
  gs->SetCurrentAreaIndex(Saturating::Next(gs->currentAreaIndex()));
}

void GameLogic::OnGiftTaken() {
  if (state == GIFT_OPENED) StoreNextArea();
}

void GameLogic::OnBackButtonClick(bool playAudio) {
  business->OnShowMenu();
  if (playAudio) soundManager->PlayButtonClick();
  gameRenderer->Reset();
  NormalizeStoredPosition();
  LoadArea(gs->currentAreaIndex());
  LoadLevel();
  gameUI->SetProgress(gs->currentAreaIndex(), gs->currentStageIndex(), false);
  gameUI->ShowMenu();
  camera->MoveToMenu();
  UpdateGoalStatus();
  state = MENU;
  ++_moment;
}

void GameLogic::StartGame() {
  if (state != MENU) return;  // a second press of play, or one that arrives once play has begun
  ++_moment;
  firstTry = true;
  gameUI->ShowGame();
  camera->MoveToGame(CAMERA_TO_GAME_SECONDS);
  if (gs->currentStageIndex() == Constants::STAGES_PER_AREA) {
    // The area was completed but its gift never taken: it waits here, as it was left.
    gameUI->SetResetButtonVisible(false);
    PresentGift(WAITING_GIFT_MOVE_SECONDS, WAITING_GIFT_OPEN_BUTTON_SECONDS);
    return;
  }
  state = LOADING;
  PickNextObject(false);
}

// ---------------------------------------------------------------------------------------------------------
// Between stages

void GameLogic::LoadArea(std::int32_t areaIndex) {
  gs->SetCurrentAreaIndex(areaIndex);
  _loadedArea = gs->currentAreaIndex();
  try {
    currentArea = levelLoader->GetArea(gs->currentAreaIndex());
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
  if (!InPlay()) return;  // a stage completes once
  ++_moment;
  const float seconds = runtime().clock().realtimeSinceStartup() - levelLoadedTime;
  const float fps = seconds > 0.0f ? framesSinceLevelLoad / seconds : 0.0f;
  business->OnLevelComplete(gs->currentAreaIndex(), gs->currentStageIndex(), wasSkipped, nDrops, nRestarts, fps);
  gameRenderer->PlayWinAnimations();
  soundManager->PlaySuccess();
  vibrator->VibrateSuccess();
  gameUI->SetProgress(gs->currentAreaIndex(), Saturating::Next(gs->currentStageIndex()), true);
  gameUI->SetSkipLevelButtonVisible(false);
  gameUI->ShowCongratsText();
  Later([this] { gameUI->SetGoalVisible(false); }, GOAL_HIDE_SECONDS);
  gameUI->SetResetButtonVisible(false);
  gameUI->ShowGame();
  {
    // The stage and its bonuses are one change: a kill between them would replay the stage or lose a bonus.
    // The area's bonus shows a little later, but it is paid here: a quit before it shows must not lose it,
    // and the gift that waits after a relaunch does not pay it again.
    const auto change = gs->BeginChange();
    gs->SetCurrentStageIndex(Saturating::Next(gs->currentStageIndex()));
    if (firstTry) {
      gameUI->ShowBonusText("FIRST TRY", Constants::BONUS_FIRST_TRY);
      gs->SetCoins(Saturating::Add(gs->coins(), Constants::BONUS_FIRST_TRY));
    }
    if (gs->currentStageIndex() == Constants::STAGES_PER_AREA) {
      gs->SetCoins(Saturating::Add(gs->coins(), Constants::BONUS_AREA_COMPLETE));
    }
  }
  if (gs->currentStageIndex() == Constants::STAGES_PER_AREA) {
    OnAreaComplete();
    return;
  }
  state = LEVEL_COMPLETED;
  gameUI->SetNextButtonText("NEXT");
  if (business->ShouldShowRateUsDialog()) {
    gameUI->SetNextButtonVisible(false);
    Later(
        [this] {
          if (state != LEVEL_COMPLETED) return;
          business->OnReviewDialogOpen();
          gameUI->ShowRateUsDialog([this] { GotoNextLevel(); });
        },
        NEXT_BUTTON_SECONDS);
  } else {
    Later(
        [this] {
          if (state == LEVEL_COMPLETED) gameUI->SetNextButtonVisible(true);
        },
        NEXT_BUTTON_SECONDS);
  }
}

void GameLogic::OnAreaComplete() {
  // Paid with the area's last stage (OnLevelComplete); only its text waits.
  Later(
      [this] {
        if (state != OPENING_GIFT) return;
        gameUI->ShowBonusText("LEVEL COMPLETE", Constants::BONUS_AREA_COMPLETE);
        gameUI->SetBackButtonVisible(false);
      },
      AREA_BONUS_SECONDS);
  PresentGift(GIFT_MOVE_SECONDS, GIFT_OPEN_BUTTON_SECONDS);
}

void GameLogic::PresentGift(float moveAfter, float openAfter) {
  state = OPENING_GIFT;
  _giftOpening = false;
  // A skipped last stage never had its gift dropped, and a gift left in an earlier session is long gone:
  // the area's end always has its gift.
  if (gameRenderer->FindGift() == nullptr) {
    if (ObjectController* giftTemplate = GetObjectTemplate(Constants::ObjectType::GIFT)) {
      gameRenderer->PlaceGift(*giftTemplate);
    }
  }
  Later(
      [this] {
        if (state == OPENING_GIFT) gameRenderer->MoveGiftToCenter();
      },
      moveAfter);
  gameUI->SetNextButtonText("OPEN");
  Later(
      [this] {
        if (state == OPENING_GIFT) gameUI->SetNextButtonVisible(true);
      },
      openAfter);
}

void GameLogic::OnNextButtonClick() {
  switch (state) {
    case OPENING_GIFT: {
      if (_giftOpening) return;  // the gift opens once
      _giftOpening = true;
      gameRenderer->OpenGift();
      gameUI->SetNextButtonVisible(false);
      _giftReward = 10 * runtime().random().Range(Constants::MIN_GIFT_REWARD / 10, Constants::MAX_GIFT_REWARD / 10);
      Later(
          [this] {
            if (state != OPENING_GIFT) return;
            gameUI->ShowGiftReward(_giftReward);
            state = GIFT_OPENED;
          },
          GIFT_REWARD_SECONDS);
      return;
    }
    case GIFT_OPENED:
      // The gift panel is done: on to the next area, which taking the gift has stored already.
      gameUI->HideGiftReward();
      gameUI->ShowGame();
      state = LEVEL_COMPLETED;
      MoveOn(true);
      return;
    case LEVEL_COMPLETED:
      if (_movingOn) return;  // already on its way to the next stage
      gameUI->HideGiftReward();
      gameUI->ShowGame();
      GotoNextLevel();
      return;
    default:
      Log("OnNextButtonClick() called while in an invalid state");
      return;
  }
}

void GameLogic::GotoNextLevel() { MoveOn(gs->currentStageIndex() == Constants::STAGES_PER_AREA); }

void GameLogic::MoveOn(bool toNextArea) {
  // Reached by the next button, the rating prompt's close and the gift panel; moves on once, and only
  // from a completed stage.
  if (state != LEVEL_COMPLETED || _movingOn) return;
  _movingOn = true;
  gameUI->SetNextButtonVisible(false);
  if (toNextArea) {
    StoreNextArea();  // unless taking the gift stored it already
    LoadArea(gs->currentAreaIndex());
    gameUI->SetProgress(gs->currentAreaIndex(), 0, true);
    firstTry = true;
    camera->Reset();
    LoadLevel();
    nRestarts = 0;
    nDrops = 0;
    PickNextObject(false);
    return;
  }
  camera->MoveToGame(CAMERA_TO_NEXT_STAGE_SECONDS);
  gameRenderer->TransitionToNextLevel([this, moment = _moment] {
    if (moment != _moment || state != LEVEL_COMPLETED) return;  // the player left for the menu meanwhile
    firstTry = true;
    LoadLevel();
    Later(
        [this] {
          if (state != LOADING) return;
          nRestarts = 0;
          nDrops = 0;
          PickNextObject(false);
        },
        FIRST_OBJECT_SECONDS);
  });
}

void GameLogic::OnSkipLevelButtonClick() {
  if (!InPlay()) return;
  const std::int32_t area = gs->currentAreaIndex();
  const std::int32_t stage = gs->currentStageIndex();
  advertising->PlayRewardedAd([self = handle<GameLogic>(), area, stage] {
    // The reward lands after the ad, frames later: the scene may have been built anew, or the stage
    // completed on its own meanwhile (its last piece was still falling), or left. It skips only the stage
    // it was asked for, unfinished.
    GameLogic* game = self.Get();
    if (game == nullptr || !game->InPlay() || game->gs->currentAreaIndex() != area ||
        game->gs->currentStageIndex() != stage) {
      return;
    }
    game->gameRenderer->ResetCurrentObject();
    game->wasSkipped = true;
    game->OnLevelComplete();
  });
}

void GameLogic::OnCoinButtonClick() {
  business->OnShowShop(false);
  soundManager->PlayButtonClick();
  gameRenderer->Reset();
  NormalizeStoredPosition();
  // The gift just taken has stored the next area.
  if (gs->currentAreaIndex() != _loadedArea) LoadArea(gs->currentAreaIndex());
  LoadLevel();
  gameUI->ShowMenu();
  gameUI->ShowShop();
  camera->MoveToMenu();
  state = MENU;
  ++_moment;
}

void GameLogic::OnShopButtonClick() {
  soundManager->PlayButtonClick();
  business->OnShowShop(true);
  gameUI->ShowShop();
}

}  // namespace isle
