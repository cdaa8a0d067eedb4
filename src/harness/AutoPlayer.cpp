#include "harness/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/DropPlanner.h"
#include "harness/GameSession.h"
#include "platform/os/QuitSignal.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Utilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "services/GameStorage.h"

namespace isle {

namespace {

constexpr float SWEEP_SPEED = GameRenderer::SWEEP_SPEED;
constexpr float SWEEP_BOUND = GameRenderer::SWEEP_BOUND;
// A person's timing, from a beginner (skill 0) to an expert (skill 1).
constexpr float TIMING_ERROR_BEGINNER = 0.060f;  // s, standard deviation of a tap's timing
constexpr float TIMING_ERROR_EXPERT = 0.030f;
constexpr float REACTION_BEGINNER = 0.35f;  // s from seeing the object to the first possible tap
constexpr float REACTION_EXPERT = 0.20f;
// How much one player differs from another: a habit of tapping early or late, and a slower or quicker eye.
constexpr float HABIT_SPREAD = 0.012f;    // s, standard deviation of the habit
constexpr float REACTION_SPREAD = 0.05f;  // s either way

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float Normal(Random& random) {
  // Box-Muller; the first draw is kept off 0 so that the logarithm stays finite.
  const float u = std::max(random.Value(), 1e-6f);
  const float v = random.Value();
  return std::sqrt(-2.0f * std::log(u)) * std::cos(2.0f * std::numbers::pi_v<float> * v);
}

}  // namespace

AutoPlayer::AutoPlayer(GameSession& game, std::int32_t seed, float skillLevel, Model model)
    : skill(std::clamp(skillLevel, 0.0f, 1.0f)), _game(game), _model(model), _random(seed) {
  if (_model == Model::PERSON) {
    _habits = PersonModel::DrawPlayer(_random, skill);
    _timingBias = _habits.timingBias;
    _reaction = _habits.reaction;
    return;
  }
  _timingBias = HABIT_SPREAD * Normal(_random);
  _reaction = Lerp(REACTION_BEGINNER, REACTION_EXPERT, skill) + _random.Range(-REACTION_SPREAD, REACTION_SPREAD);
}

AutoPlayer::Aim AutoPlayer::PlanAsPerson(ObjectController& offered) {
  const DropPlanner planner(_game);
  float halfWidth = 0.5f;
  const Bounds bounds = Utilities::GetWorldBounds(offered.sceneObject());
  if (!bounds.empty()) halfWidth = bounds.size().x * 0.5f;
  const DropPlanner::Candidate spot =
      PersonModel::Choose(planner.Tops(), static_cast<std::int32_t>(offered.objectType), halfWidth);
  Aim aim;
  // The eye misjudges where a middle is before the hand misjudges when to tap.
  aim.x = std::clamp(spot.x + _habits.judgeError * Normal(_random), -SWEEP_BOUND + 0.05f, SWEEP_BOUND - 0.05f);
  aim.onKind = spot.onKind;
  const float now = _game.runtime().clock().time();
  const float earliest = std::max(0.0f, _offeredAt + _reaction - now);
  aim.tapAt = now + TimeToReach(aim.x, earliest) + PersonModel::TapError(_habits, _random);
  return aim;
}

float AutoPlayer::TimeToReach(float x, float earliest) const {
  const GameRenderer& renderer = _game.renderer();
  const ObjectController* offered = renderer.currentObject.Get();
  if (offered == nullptr) return earliest;
  float p = offered->sceneObject().position().x;
  float d = renderer.currentObjectDx;
  constexpr float DT = 1.0f / 1200.0f;
  constexpr float HORIZON = 10.0f;  // two full sweeps; the spot is always inside the sweep
  for (float t = 0.0f; t < HORIZON; t += DT) {
    const float next = p + d * SWEEP_SPEED * DT;
    if (t + DT >= earliest && (p - x) * (next - x) <= 0.0f) return t + DT * (x - p) / (next - p + 1e-9f);
    p = next;
    if ((d > 0.0f && p >= SWEEP_BOUND) || (d < 0.0f && p <= -SWEEP_BOUND)) d = -d;
  }
  return earliest;
}

AutoPlayer::Aim AutoPlayer::Plan(ObjectController& offered) {
  if (_model == Model::PERSON) return PlanAsPerson(offered);
  const float timingError = Lerp(TIMING_ERROR_BEGINNER, TIMING_ERROR_EXPERT, skill);
  // Where a tap of typical error lands either side of the spot: a careful player wants both to hold.
  const float spread = timingError * SWEEP_SPEED;
  const DropPlanner planner(_game);
  std::vector<DropPlanner::Candidate> candidates = planner.Candidates();
  // A beginner thinks of the top of the stack and little else; an expert weighs every spot.
  const std::size_t considered = 3 + static_cast<std::size_t>(std::lround(skill * 9.0f));
  if (candidates.size() > considered) candidates.resize(considered);
  Aim aim;
  int bestScore = -1;
  float bestTilt = 1e9f;
  for (const DropPlanner::Candidate& c : candidates) {
    const DropPlanner::Outcome centre = planner.Try(offered, c.x);
    // Nothing lost comes first, standing up next (it keeps a top for what follows), then whether a tap a
    // little early or late would keep it as well: balanced on a head, a drop stands only where aimed exactly.
    const auto points = [](const DropPlanner::Outcome& o) { return o.upright ? 2 : (o.stays ? 1 : 0); };
    int score = 0;
    if (centre.stays) {
      score = 2 + (centre.upright ? 4 : 0) + points(planner.Try(offered, c.x - spread)) +
              points(planner.Try(offered, c.x + spread));
    }
    if (score > bestScore || (score == bestScore && centre.tilt + 1.0f < bestTilt)) {
      bestScore = score;
      bestTilt = centre.tilt;
      aim.x = c.x;
      aim.onKind = c.onKind;
    }
  }
  const float now = _game.runtime().clock().time();
  const float earliest = std::max(0.0f, _offeredAt + _reaction - now);
  aim.tapAt = now + TimeToReach(aim.x, earliest) + _timingBias + timingError * Normal(_random);
  return aim;
}

void AutoPlayer::Act() {
  GameLogic& logic = _game.logic();
  GameRenderer& renderer = _game.renderer();
  auto& ui = _game.runtime().Shared<UiSystem>();
  auto pressIfShown = [&](const char* name) {
    Button* button = ui.FindButton(name);
    // Only once it and the panel it sits in have fully come in, as a player's eye would wait for them; then
    // a tap at its middle, through the same pointer as a player's, which decides whether it lands.
    if (button == nullptr || !button->IsFullyShown()) return false;
    _game.TapAt(ui.CentreOf(*button));
    return true;
  };
  if (_game.adShowing()) {
    // Watch the ad to its end, then close it.
    if (_game.adCountdownDone()) pressIfShown("AdClose");
    return;
  }
  if (pressIfShown("LaterButton")) return;
  // A stage that keeps failing, or drags on: skip it with an ad, as players do.
  const int trouble = logic.nRestarts + logic.nDrops / 2;
  const float onStage = _game.runtime().clock().time() - _stageStarted;
  if ((trouble >= skipAfterRestarts || (_lastStage >= 0 && onStage > skipAfterSeconds)) && pressIfShown("SkipButton")) {
    return;
  }
  switch (logic.state) {
    case GameLogic::MENU:
      // From the shop (opened by the coin counter) the way back to play is its back button.
      if (!pressIfShown("PlayButton")) pressIfShown("BackButton");
      return;
    case GameLogic::WAITING_FOR_PLAYER: {
      ObjectController* offered = renderer.currentObject.Get();
      if (offered == nullptr || !renderer.canDropObject) {
        _aim.reset();
        _offeredAt = -1.0f;
        return;
      }
      const float now = _game.runtime().clock().time();
      if (_offeredAt < 0.0f) _offeredAt = now;
      if (!_aim) _aim = Plan(*offered);
      // The tap lands with the next frame: tap in the frame that comes closest to the planned moment.
      if (now + 0.5f * _game.runtime().clock().deltaTime() >= _aim->tapAt) {
        _droppedKind = static_cast<std::int32_t>(offered->objectType);
        _droppedObject = offered->handle<ObjectController>();
        _droppedTouched.reset();
        _droppedLanded = false;
        _droppedPosition = logic.nObjects;
        _lastAim = _aim;
        const float afterOffer = now - _offeredAt;
        _aim.reset();
        _offeredAt = -1.0f;
        _game.Tap();
        if (logic.state != GameLogic::WAITING_FOR_PLAYER) _drops.push_back({_lastAim->x, renderer.objectX, afterOffer});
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
      _aim.reset();
      _offeredAt = -1.0f;
      return;
  }
}

void AutoPlayer::NoteFailures() {
  const GameLogic& logic = _game.logic();
  if (logic.nDrops < _lastDrops || logic.nRestarts < _lastRestarts) {
    _lastDrops = logic.nDrops;
    _lastRestarts = logic.nRestarts;
    return;
  }
  const int lost = (logic.nDrops - _lastDrops) + (logic.nRestarts - _lastRestarts);
  for (int i = 0; i < lost && _droppedKind >= 0; ++i) {
    const GameStorage& gs = _game.storage();
    _failures.push_back({gs.currentAreaIndex(), gs.currentStageIndex(), _droppedKind,
                         _lastAim ? _lastAim->onKind : std::nullopt, _droppedTouched, !_droppedLanded,
                         _droppedPosition});
  }
  _lastDrops = logic.nDrops;
  _lastRestarts = logic.nRestarts;
}

void AutoPlayer::NoteGift() {
  const GameLogic& logic = _game.logic();
  const GameStorage& gs = _game.storage();
  if (logic.state == GameLogic::GIFT_OPENED && _giftArea < 0) {
    _giftArea = gs.currentAreaIndex();
    _coinsBeforeGift = gs.coins();
  }
  if (_giftArea < 0) return;
  if (gs.currentAreaIndex() > _giftArea) {
    // Taken: the store has moved on to the next area, with the gift's coins.
    _gifts.push_back({_giftArea, gs.coins() - _coinsBeforeGift});
    _giftArea = -1;
  } else if (logic.state != GameLogic::GIFT_OPENED) {
    _giftArea = -1;  // left before collecting: it waits for the next play
  }
}

void AutoPlayer::NoteFirstTouch() {
  const ObjectController* dropped = _droppedObject.Get();
  if (_droppedLanded || dropped == nullptr || dropped->firstCollision) return;
  _droppedLanded = true;
  if (dropped->firstTouchedKind) _droppedTouched = static_cast<std::int32_t>(*dropped->firstTouchedKind);
}

void AutoPlayer::NoteStage() {
  NoteFirstTouch();
  NoteFailures();
  NoteGift();
  GameLogic& logic = _game.logic();
  GameStorage& gs = _game.storage();
  const bool completed = logic.state == GameLogic::LEVEL_COMPLETED || logic.state == GameLogic::OPENING_GIFT;
  if (!completed) {
    _handledCompletion = false;
    if (logic.state == GameLogic::WAITING_FOR_PLAYER && _lastStage < 0) {
      _lastStage = gs.currentStageIndex();
      _stageStarted = _game.runtime().clock().time();
    }
    return;
  }
  if (_handledCompletion) return;
  _handledCompletion = true;
  // Only a stage the bot played counts: a gift left waiting in the store meets it at the area's end before
  // any stage was played there.
  if (_lastStage < 0) return;
  StageResult result;
  result.area = gs.currentAreaIndex();
  result.stage = gs.currentStageIndex() - 1;  // already raised by the completion
  result.nObjects = static_cast<std::int32_t>(logic.currentArea.stages[static_cast<std::size_t>(result.stage)].size());
  result.nDrops = logic.nDrops;
  result.nRestarts = logic.nRestarts;
  result.firstTry = logic.firstTry;
  result.skipped = logic.wasSkipped;
  result.gameSeconds = _game.runtime().clock().time() - _stageStarted;
  _results.push_back(result);
  _stageStarted = _game.runtime().clock().time();
  _lastStage = -1;
}

void AutoPlayer::Step() {
  Act();
  _game.Step();
  NoteStage();
}

void AutoPlayer::Step(float realSeconds) {
  Act();
  _game.Step(realSeconds);
  NoteStage();
}

const std::vector<AutoPlayer::StageResult>& AutoPlayer::Play(int nStages, float maxGameSeconds) {
  const std::size_t goal = _results.size() + static_cast<std::size_t>(std::max(nStages, 0));
  const float until = _game.runtime().clock().time() + maxGameSeconds;
  while (_results.size() < goal && _game.runtime().clock().time() < until && QuitSignal::Received() == 0) Step();
  return _results;
}

}  // namespace isle
