#include "core/GameLogic.h"

#include <fmt/format.h>

#include "content/ContentError.h"
#include "content/LevelLoader.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/Runtime.h"
#include "presentation/CameraController.h"
#include "presentation/Environment.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "services/Vibrator.h"
#include "ui/GameUI.h"

namespace isle {

namespace {
const Stage kNoStage;
}

void GameLogic::OnCreate() {
  gameRenderer = GetComponent<GameRenderer>();
  gameUI = GetComponent<GameUI>();
  environment = GetComponent<Environment>();
  levelLoader = GetComponent<LevelLoader>();
}

void GameLogic::OnStart() {
  soundManager = Singleton::Get<SoundManager>();
  gs = Singleton::Get<GameStorage>();
  business = Singleton::Get<Business>();
  advertising = Singleton::Get<Advertising>();
  vibrator = Singleton::Get<Vibrator>();
  wasHighQualityLastFrame = gs->highQuality();
  gameRenderer->SetRealTimeShadowsEnabled(gs->highQuality());
  OnBackButtonClick(false);
}

const Stage& GameLogic::currentStage() const {
  const std::int32_t index = gs->currentStageIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= currentArea.stages.size()) return kNoStage;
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

void GameLogic::OnObjectStabilized() {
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
  obj.SetTrailEnabled(false);
  timeBeforeStable = 10.0f;
  state = WAITING_FOR_STABILITY;
}

void GameLogic::OnObjectEnterWater(ObjectController& obj) {
  gameRenderer->PlaySplashAnimation(obj);
  soundManager->PlayWaterSplash();
}

void GameLogic::OnObjectFall(ObjectController& obj) {
  if (state == MENU || state == LEVEL_COMPLETED || state == LEVEL_FAILED) return;
  if (state == OBJECT_FAILED && lastObjectFailed.Is(&obj)) return;
  if (advertising->IsRewardedAdAvailable()) gameUI->SetSkipLevelButtonVisible(true);
  firstTry = false;
  if (gameRenderer->GetLastObjectDropped() != &obj || lastObjectFailed) {
    OnLevelFail();
    return;
  }
  // A miss with the object just dropped is forgiven.
  Random& random = runtime().random();
  if (random.Value() > 0.3f) {
    const float r2 = random.Value();
    SetTimeout([this] { gameUI->BlinkResetButton(); }, 1.0f + 0.2f * r2);
  }
  state = OBJECT_FAILED;
  lastObjectFailed = obj.handle<ObjectController>();
  timeBeforeStable = 4.0f;
  SetTimeout(
      [this] {
        if (state == OBJECT_FAILED) gameRenderer->RemoveLastObject();
      },
      0.2f);
  Handle<SceneObject> lost = obj.sceneObject().handle();
  SetTimeout(
      [this, lost] {
        if (SceneObject* object = lost.Get()) scene().Destroy(*object);
      },
      4.0f);
}

void GameLogic::OnLevelFail() {
  state = LEVEL_FAILED;
  nRestarts += 1;
  runtime().clock().SetTimeScale(0.75f);
  SetUnscaledTimeout(
      [this] {
        // Back in the menu the camera stays at the menu view.
        if (state != MENU) camera->Reset();
        LoadLevel();
        PickNextObject(true);
        runtime().clock().SetTimeScale(1.0f);
      },
      1.0f);
}

void GameLogic::ResetLevel() {
  if (state == MENU || state == LEVEL_COMPLETED || state == LEVEL_FAILED) return;
  firstTry = false;
  state = LEVEL_FAILED;
  nRestarts += 1;
  camera->Reset();
  LoadLevel();
  PickNextObject(true);
}

void GameLogic::LoadLevel() {
  if (state == MENU) return;
  nObjects = 0;
  gameRenderer->Reset();
  state = LOADING;
  lastObjectFailed.Reset();
  wasSkipped = false;
  framesSinceLevelLoad = 0.0f;
  levelLoadedTime = runtime().clock().realtimeSinceStartup();
  gameUI->SetResetButtonVisible(false);
  gameUI->SetGoalVisible(true);
  business->OnLevelStart(gs->currentAreaIndex(), gs->currentStageIndex());
  UpdateGoalStatus();
}

void GameLogic::NormalizeStoredPosition() {
  if (gs->currentAreaIndex() < 0) gs->SetCurrentAreaIndex(0);
  const std::int32_t stage = gs->currentStageIndex();
  if (stage >= Constants::STAGES_PER_AREA) {
    // The last area was completed but the flow never moved on (back key or a restart during the area's
    // end): move on as the flow would have, so the area is not replayed and its bonuses not paid twice.
    gs->SetCurrentStageIndex(0);
    gs->SetCurrentAreaIndex(gs->currentAreaIndex() + 1);
  } else if (stage < 0) {
    gs->SetCurrentStageIndex(0);
  }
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
}

void GameLogic::StartGame() {
  firstTry = true;
  gameUI->ShowGame();
  camera->MoveToGame(0.4f);
  state = LOADING;
  PickNextObject(false);
}

// ---------------------------------------------------------------------------------------------------------
// Between stages

void GameLogic::LoadArea(std::int32_t areaIndex) {
  gs->SetCurrentAreaIndex(areaIndex);
  try {
    currentArea = levelLoader->GetArea(gs->currentAreaIndex());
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
  }
}

void GameLogic::OnLevelComplete() {
  const float seconds = runtime().clock().realtimeSinceStartup() - levelLoadedTime;
  const float fps = seconds > 0.0f ? framesSinceLevelLoad / seconds : 0.0f;
  business->OnLevelComplete(gs->currentAreaIndex(), gs->currentStageIndex(), wasSkipped, nDrops, nRestarts, fps);
  gameRenderer->PlayWinAnimations();
  soundManager->PlaySuccess();
  vibrator->VibrateSuccess();
  gameUI->SetProgress(gs->currentAreaIndex(), gs->currentStageIndex() + 1, true);
  gameUI->SetSkipLevelButtonVisible(false);
  gameUI->ShowCongratsText();
  SetTimeout([this] { gameUI->SetGoalVisible(false); }, 0.5f);
  gameUI->SetResetButtonVisible(false);
  gameUI->ShowGame();
  gs->SetCurrentStageIndex(gs->currentStageIndex() + 1);
  if (firstTry) {
    gameUI->ShowBonusText("FIRST TRY", Constants::BONUS_FIRST_TRY);
    gs->SetCoins(gs->coins() + Constants::BONUS_FIRST_TRY);
  }
  if (gs->currentStageIndex() == Constants::STAGES_PER_AREA) {
    OnAreaComplete();
    return;
  }
  state = LEVEL_COMPLETED;
  gameUI->SetNextButtonText("NEXT");
  if (business->ShouldShowRateUsDialog()) {
    gameUI->SetNextButtonVisible(false);
    SetTimeout(
        [this] {
          if (state != LEVEL_COMPLETED) return;  // the player went back to the menu meanwhile
          business->OnReviewDialogOpen();
          gameUI->ShowRateUsDialog([this] { GotoNextLevel(); });
        },
        0.6f);
  } else {
    SetTimeout(
        [this] {
          if (state == LEVEL_COMPLETED) gameUI->SetNextButtonVisible(true);
        },
        0.6f);
  }
}

void GameLogic::OnAreaComplete() {
  state = OPENING_GIFT;
  SetTimeout(
      [this] {
        // The bonus is earned with the area, even if the player leaves before it shows.
        gs->SetCoins(gs->coins() + Constants::BONUS_AREA_COMPLETE);
        if (state != OPENING_GIFT) return;
        gameUI->ShowBonusText("LEVEL COMPLETE", Constants::BONUS_AREA_COMPLETE);
        gameUI->SetBackButtonVisible(false);
      },
      0.4f);
  SetTimeout(
      [this] {
        if (state == OPENING_GIFT) gameRenderer->MoveGiftToCenter();
      },
      1.2f);
  gameUI->SetNextButtonText("OPEN");
  SetTimeout(
      [this] {
        if (state == OPENING_GIFT) gameUI->SetNextButtonVisible(true);
      },
      1.3f);
}

void GameLogic::OnNextButtonClick() {
  switch (state) {
    case OPENING_GIFT: {
      gameRenderer->OpenGift();
      gameUI->SetNextButtonVisible(false);
      _giftReward =
          10 * runtime().random().Range(Constants::MIN_GIFT_REWARD / 10, Constants::MAX_GIFT_REWARD / 10);
      SetTimeout(
          [this] {
            if (state != OPENING_GIFT) return;  // back to the menu before the panel showed
            gameUI->ShowGiftReward(_giftReward);
            state = GIFT_OPENED;
          },
          1.0f);
      return;
    }
    case GIFT_OPENED:
      gameUI->HideGiftReward();
      state = LEVEL_COMPLETED;
      [[fallthrough]];
    case LEVEL_COMPLETED:
      gameUI->HideGiftReward();
      gameUI->ShowGame();
      GotoNextLevel();
      return;
    default:
      Log("OnNextButtonClick() called while in an invalid state");
      return;
  }
}

void GameLogic::GotoNextLevel() {
  gameUI->SetNextButtonVisible(false);
  if (gs->currentStageIndex() == Constants::STAGES_PER_AREA) {
    gs->SetCurrentStageIndex(0);
    LoadArea(gs->currentAreaIndex() + 1);
    gameUI->SetProgress(gs->currentAreaIndex(), 0, true);
    firstTry = true;
    camera->Reset();
    LoadLevel();
    nRestarts = 0;
    nDrops = 0;
    PickNextObject(false);
    return;
  }
  camera->MoveToGame(0.7f);
  gameRenderer->TransitionToNextLevel([this] {
    firstTry = true;
    LoadLevel();
    SetTimeout(
        [this] {
          nRestarts = 0;
          nDrops = 0;
          PickNextObject(false);
        },
        0.7f);
  });
}

void GameLogic::OnSkipLevelButtonClick() {
  advertising->PlayRewardedAd([this] {
    gameRenderer->ResetCurrentObject();
    wasSkipped = true;
    OnLevelComplete();
  });
}

void GameLogic::OnCoinButtonClick() {
  business->OnShowShop(false);
  soundManager->PlayButtonClick();
  gameRenderer->Reset();
  LoadLevel();
  gameUI->ShowMenu();
  gameUI->ShowShop();
  camera->MoveToMenu();
  state = MENU;
}

void GameLogic::OnShopButtonClick() {
  soundManager->PlayButtonClick();
  business->OnShowShop(true);
  gameUI->ShowShop();
}

}  // namespace isle
