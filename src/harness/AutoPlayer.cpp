#include "harness/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/GameSession.h"
#include "platform/Utilities.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "services/GameStorage.h"

namespace isle {

AutoPlayer::AutoPlayer(GameSession& game, std::int32_t seed) : game_(game), aim_(seed) {}

float AutoPlayer::TargetX() const {
  // The middle of the top-most landed object; the middle of the island when nothing has landed.
  const GameRenderer& renderer = game_.renderer();
  float bestTop = -1e9f;
  float x = 0.0f;
  for (const auto& handle : renderer.spawnedObjects) {
    ObjectController* object = handle.Get();
    if (object == nullptr || object->firstCollision) continue;
    Bounds bounds;
    Utilities::ForEachActiveMeshPart(object->sceneObject(),
                                     [&bounds](MeshRenderer& mesh) { bounds.Encapsulate(mesh.WorldBounds()); });
    if (bounds.max.y > bestTop) {
      bestTop = bounds.max.y;
      x = object->sceneObject().position().x;
    }
  }
  return x;
}

void AutoPlayer::Act() {
  GameLogic& logic = game_.logic();
  GameRenderer& renderer = game_.renderer();
  auto& ui = game_.runtime().Shared<UiSystem>();
  auto pressIfShown = [&ui](const char* name) {
    Button* button = ui.FindButton(name);
    // Only once it and the panel it sits in have fully come in, as a player's eye would wait for them.
    return button != nullptr && button->IsFullyShown() && button->Press();
  };
  if (game_.adShowing()) {
    // Watch the ad to its end, then close it.
    if (game_.adCountdownDone()) game_.CloseAd();
    return;
  }
  if (pressIfShown("LaterButton")) return;
  // A stage that keeps failing: try other spots, and after a while skip it with an ad, as players do.
  const int trouble = logic.nRestarts + logic.nDrops / 2;
  if (trouble >= skipAfterRestarts && pressIfShown("SkipButton")) return;
  switch (logic.state) {
    case GameLogic::MENU:
      pressIfShown("PlayButton");
      return;
    case GameLogic::WAITING_FOR_PLAYER: {
      ObjectController* offered = renderer.currentObject.Get();
      if (offered == nullptr || !renderer.canDropObject) return;
      const float x = offered->sceneObject().position().x;
      if (std::abs(x - (TargetX() + aimOffset_)) <= tolerance) {
        game_.Tap();
        const int troubles = logic.nRestarts + logic.nDrops / 2;
        const float spread = std::min(0.08f + 0.15f * static_cast<float>(troubles), 1.0f);
        aimOffset_ = aim_.Range(-spread, spread);
      }
      return;
    }
    case GameLogic::OPENING_GIFT:
    case GameLogic::LEVEL_COMPLETED:
      pressIfShown("NextButton");
      return;
    case GameLogic::GIFT_OPENED:
      pressIfShown("CollectButton");
      return;
    default:
      return;
  }
}

void AutoPlayer::NoteStage() {
  GameLogic& logic = game_.logic();
  GameStorage& gs = game_.storage();
  const bool completed = logic.state == GameLogic::LEVEL_COMPLETED || logic.state == GameLogic::OPENING_GIFT;
  if (!completed) {
    handledCompletion_ = false;
    if (logic.state == GameLogic::WAITING_FOR_PLAYER && lastStage_ < 0) {
      lastArea_ = gs.currentAreaIndex();
      lastStage_ = gs.currentStageIndex();
      stageStarted_ = game_.runtime().clock().time();
    }
    return;
  }
  if (handledCompletion_) return;
  handledCompletion_ = true;
  StageResult result;
  result.area = gs.currentAreaIndex();
  result.stage = gs.currentStageIndex() - 1;  // already raised by the completion
  result.nObjects = static_cast<std::int32_t>(logic.currentArea.stages[static_cast<std::size_t>(result.stage)].size());
  result.nDrops = logic.nDrops;
  result.nRestarts = logic.nRestarts;
  result.firstTry = logic.firstTry;
  result.skipped = logic.wasSkipped;
  result.gameSeconds = game_.runtime().clock().time() - stageStarted_;
  results_.push_back(result);
  stageStarted_ = game_.runtime().clock().time();
  lastStage_ = -1;
}

void AutoPlayer::Step() {
  Act();
  game_.Step();
  NoteStage();
}

void AutoPlayer::Step(float realSeconds) {
  Act();
  game_.Step(realSeconds);
  NoteStage();
}

const std::vector<AutoPlayer::StageResult>& AutoPlayer::Play(int nStages, float maxGameSeconds) {
  const std::size_t goal = results_.size() + static_cast<std::size_t>(std::max(nStages, 0));
  const float until = game_.runtime().clock().time() + maxGameSeconds;
  while (results_.size() < goal && game_.runtime().clock().time() < until) Step();
  return results_;
}

}  // namespace isle
