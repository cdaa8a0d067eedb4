#include "harness/Monkey.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "content/Constants.h"
#include "core/GameLogic.h"
#include "harness/AutoPlayer.h"
#include "outside/Advertising.h"
#include "platform/device/Input.h"
#include "platform/os/QuitSignal.h"
#include "platform/scene/Runtime.h"
#include "platform/services/LocalAdProvider.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "services/GameStorage.h"
#include "ui/AdPanel.h"
#include "ui/GameUI.h"

namespace isle {

namespace {

namespace fs = std::filesystem;

constexpr float BOT_SKILL = 0.85f;  // a good player, so that runs get far despite the monkey
constexpr float CLUMSY_BOT_SKILL = 0.3f;
constexpr float CHANCE_PER_FRAME = 1.0f / 30.0f;  // about two random acts a second in a wild spell
constexpr float NEW_BUTTON_DOUBLE_TAP = 0.15f;
constexpr float UNDER_CLOSING_CHANCE = 0.3f;  // a press followed by a second tap on the spot, 0 to 10 frames later
constexpr int UNDER_CLOSING_MAX_GAP = 10;
constexpr float AD_BUTTON_CHANCE_PER_FRAME = 1.0f / 90.0f;
constexpr float ERRAND_STEP_SECONDS = 1.5f;  // a step of an errand whose control never comes is given up
constexpr int OFTEN_AD_COUNTDOWN_SECONDS = 2;
// Game seconds between two restarts (a quit, a kill or a focus loss): long enough for stages to be won.
constexpr float RESTART_MIN_SECONDS = 25.0f;
constexpr float RESTART_MAX_SECONDS = 80.0f;
constexpr float AREA_END_LEAVE_CHANCE = 0.4f;   // an area's end is left before its gift is collected
constexpr float LAST_PIECE_SKIP_CHANCE = 1.0f;  // the skip tapped while the stage's last piece settles
/// The store's file and the journals SQLite keeps beside it: what a kill leaves on the disk. (The shared
/// memory index beside them is rebuilt by the next open.)
constexpr std::array<const char*, 3> STORE_FILES = {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-journal"};

/// Everything drawn, in draw order: the hierarchy in order, children over their parents.
void VisitDrawn(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
  if (!object.activeSelf() || object.isDestroying()) return;
  if (object.localScale.x == 0.0f || object.localScale.y == 0.0f) return;
  visit(object);
  for (std::size_t i = 0; i < object.children().size(); ++i) VisitDrawn(*object.children()[i], visit);
}

bool Under(const SceneObject& object, glm::vec2 screenPixel, glm::vec2 screen) {
  const Canvas* canvas = RectTransform::RootCanvasOf(object);
  const glm::vec2 point = canvas != nullptr ? canvas->ScreenToCanvas(screenPixel, screen) : screenPixel;
  return RectTransform::CanvasRectOf(object, screen).Contains(point);
}

glm::vec2 MiddleOf(const SceneObject& object, glm::vec2 screen) {
  const glm::vec2 middle = RectTransform::CanvasRectOf(object, screen).center();
  const Canvas* canvas = RectTransform::RootCanvasOf(object);
  return canvas != nullptr ? canvas->CanvasToScreen(middle, screen) : middle;
}

/// What a player's eye makes of a point of the screen: the controls fully shown there, and the control (if
/// any) that owns what is drawn on top there.
MonkeyTap Look(Scene& scene, glm::vec2 screenPixel, glm::vec2 screen) {
  MonkeyTap tap;
  tap.point = screenPixel;
  SceneObject* top = nullptr;
  const auto& objects = scene.objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->parent() != nullptr) continue;
    VisitDrawn(*objects[i], [&](SceneObject& o) {
      if (!Under(o, screenPixel, screen)) return;
      if (const Button* button = o.GetComponent<Button>()) {
        tap.drawn.push_back(button);
        if (button->IsFullyShown()) tap.fullyShown.push_back(button);
      }
      if (const Image* image = o.GetComponent<Image>(); image != nullptr && image->enabled() && image->color.a > 0.0f) {
        top = &o;
      }
    });
  }
  if (top != nullptr) tap.onTopName = top->name();  // a panel, unless a control owns it
  for (SceneObject* o = top; o != nullptr; o = o->parent()) {
    if (const Button* button = o->GetComponent<Button>()) {
      tap.onTop = button;
      tap.onTopName = o->name();
      break;
    }
  }
  return tap;
}

}  // namespace

std::string Monkey::Summary::Describe() const {
  return fmt::format(
      "seed {}, {:.1f} s of game time in {} session(s) ({} frames), {} taps ({} double, {} under closing controls, "
      "{} at random points), {} presses accepted by a control ({} more from the bot), {} back presses, {} purchases, "
      "{} multiplies, {} ratings, {} gifts collected, {} stages completed, {} ads ({} closed early, {} watched out, "
      "{} outage(s) of the ad service{}), {} relaunches ({} after a quit, {} after a kill), {} focus losses, "
      "{} invariant checks",
      seed, gameSeconds, sessions, frames, taps, doubleTaps, tapsUnderClosing, randomTaps, pressesAccepted,
      otherPresses, backs, purchases, multiplies, ratings, giftsCollected, stagesCompleted, adsShown, adsClosedEarly,
      adsWatched, adOutages, adsOften ? ", ads often" : "", quits + kills, quits, kills, focusLosses, checks);
}

Monkey::Monkey(GameSession::Options options, std::int32_t seed)
    : Monkey(std::make_unique<GameSession>(options), options, seed) {}

Monkey::Monkey(std::unique_ptr<GameSession> first, GameSession::Options options, std::int32_t seed)
    : _options(std::move(options)), _random(seed), _checks(std::make_unique<MonkeyChecks>(_summary)) {
  _summary.seed = seed;
  // A share of the runs sees ads often: short ones, and the monkey takes every one it is offered.
  _summary.adsOften = _random.Value() < 0.3f;
  _shopper = _random.Value() < 0.5f;
  _game = std::move(first);
  // A fresh store starts somewhere in the first forty areas, with coins to spend: a run of a minute then
  // meets area ends, gifts waiting from an earlier play, generated areas, the rating prompt and the shop.
  GameStorage& gs = _game->storage();
  const bool fresh = gs.currentAreaIndex() == 0 && gs.currentStageIndex() == 0 && gs.coins() == 0;
  if (fresh) {
    // Mostly the short early areas, where stages are won quickly; else anywhere up to the generated ones.
    gs.SetCurrentAreaIndex(_random.Value() < 0.6f ? _random.Range(0, 8) : _random.Range(0, 40));
    const float where = _random.Value();
    // Half the runs begin on an area's last stage, so that its end, gift and reward panel come soon (and
    // the rating prompt after the next stage); some at an area's end whose gift waits for the next play.
    gs.SetCurrentStageIndex(where < 0.5f   ? Constants::STAGES_PER_AREA - 1
                            : where < 0.7f ? Constants::STAGES_PER_AREA
                                           : _random.Range(0, Constants::STAGES_PER_AREA));
    gs.SetCoins(_random.Range(0, 80) * 50);
  }
  Launch(nullptr);
}

Monkey::~Monkey() {
  _checks->Detach();
  _bot.reset();
  _game.reset();
}

float Monkey::played() const { return _playedBefore + _game->runtime().clock().time(); }

void Monkey::Launch(const char* why) {
  auto& ads = _game->runtime().Shared<LocalAdProvider>();
  ads.loadsSucceed = _networkUp;
  if (_summary.adsOften) ads.rewardedCountdownSeconds = OFTEN_AD_COUNTDOWN_SECONDS;
  // A stage the bot keeps failing is skipped early: more ads, and more area ends reached.
  // In a run of many ads the player is clumsier: more misses, so the skip is offered more often.
  _bot = std::make_unique<AutoPlayer>(*_game, _summary.seed + 7919 * _summary.sessions,
                                      _summary.adsOften ? CLUMSY_BOT_SKILL : BOT_SKILL);
  _bot->skipAfterRestarts = 2;
  _checks->Attach(*_game, why != nullptr ? why : "the first launch");
  _pointer.clear();
  _lastScheduledFrame = -1;
  _visible.clear();
  _followedFrame = -1;
  _adSeen = false;
  _errand = Errand::NONE;
  _errandSteps.clear();
  _lastErrandTapFrame = 0;
  _lastState = GameLogic::LOADING;
  _spellEnds = 0.0f;
  _calm = true;
}

void Monkey::Quit(bool kill) {
  fs::path snapshot;
  if (kill) {
    // A kill between two frames: the store files hold what had reached them, and nothing the game would do on
    // its way out happens. Wait for what is committing, keep the files as they are, and put them back once
    // the game is gone.
    _game->runtime().prefs().Flush();
    snapshot = _options.dataDir / "monkey-kill";
    fs::remove_all(snapshot);
    fs::create_directories(snapshot);
    for (const char* name : STORE_FILES) {
      if (fs::exists(_options.dataDir / name)) fs::copy_file(_options.dataDir / name, snapshot / name);
    }
  }
  _playedBefore += _game->runtime().clock().time();
  _framesBefore += _game->runtime().clock().frameCount();
  _checks->Detach();
  _bot.reset();
  _game.reset();
  if (kill) {
    fs::remove(_options.dataDir / "prefs.sqlite-shm");
    for (const char* name : STORE_FILES) {
      fs::remove(_options.dataDir / name);
      if (fs::exists(snapshot / name)) fs::copy_file(snapshot / name, _options.dataDir / name);
    }
    fs::remove_all(snapshot);
    ++_summary.kills;
  } else {
    ++_summary.quits;
  }
  ++_summary.sessions;
  _game = std::make_unique<GameSession>(_options);
  Launch(kill ? "a kill" : "a quit");
}

void Monkey::LoseFocus() {
  // A finger on a control when the game goes away; it comes back with the finger lifted somewhere else.
  // Nothing of the game runs meanwhile (the window steps no frame), and the press is called off.
  const auto buttons = VisibleButtons();
  if (buttons.empty()) return;
  const auto& [button, point] =
      buttons[static_cast<std::size_t>(_random.Range(0, static_cast<std::int32_t>(buttons.size())))];
  const glm::vec2 screen = _game->runtime().input().screenSize();
  const glm::vec2 away{screen.x - point.x, screen.y - point.y};
  if (Under(button->sceneObject(), away, screen)) return;
  const std::int64_t next = _game->runtime().clock().frameCount() + 1;
  Schedule({{.frame = next, .kind = PointerKind::DOWN, .position = point},
            {.frame = next + 1, .kind = PointerKind::UP, .position = away, .afterFocusLoss = true}});
  ++_summary.taps;
  ++_summary.focusLosses;
}

void Monkey::Restart() {
  float what = _random.Value();
  const GameLogic::GameState state = _game->logic().state;
  // At an area's end the player leaves one way or another, half the time back to the menu (which keeps the
  // rating prompt the area's end may have earned); a focus loss would leave the gift where it was.
  if ((state == GameLogic::OPENING_GIFT || state == GameLogic::GIFT_OPENED) && what >= 0.5f) {
    _game->Back();
    ++_summary.backs;
    _nextRestartAt = played() + _random.Range(RESTART_MIN_SECONDS, RESTART_MAX_SECONDS);
    return;
  }
  _nextRestartAt = played() + _random.Range(RESTART_MIN_SECONDS, RESTART_MAX_SECONDS);
  if (what < 0.4f) {
    Quit(false);
  } else if (what < 0.75f) {
    Quit(true);
  } else {
    LoseFocus();
  }
}

std::vector<std::pair<Button*, glm::vec2>> Monkey::VisibleButtons() const {
  std::vector<std::pair<Button*, glm::vec2>> found;
  const glm::vec2 screen = _game->runtime().input().screenSize();
  for (const auto& object : _game->runtime().scene().objects()) {
    Button* button = object->GetComponent<Button>();
    // What is on screen, whether or not it would take the press: widgets coming in and going out too.
    if (button == nullptr || !button->IsVisible()) continue;
    if (object->name() == "TapArea") continue;  // the play area: random taps land there
    found.emplace_back(button, MiddleOf(*object, screen));
  }
  return found;
}

std::optional<glm::vec2> Monkey::FullyShownAt(const char* name) const {
  SceneObject* object = _game->runtime().scene().Find(name);
  const Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
  if (button == nullptr || !button->IsFullyShown()) return std::nullopt;
  return MiddleOf(*object, _game->runtime().input().screenSize());
}

bool Monkey::Shown(const char* name) const {
  SceneObject* object = _game->runtime().scene().Find(name);
  return object != nullptr && RectTransform::IsShown(*object);
}

void Monkey::Schedule(std::vector<PointerEvent> gesture) {
  // One finger: a gesture begins once the one before it has ended, so that no two downs overlap and no
  // frame carries two of its edges.
  const std::int64_t shift = std::max<std::int64_t>(0, _lastScheduledFrame + 1 - gesture.front().frame);
  for (PointerEvent& event : gesture) {
    event.frame += shift;
    _lastScheduledFrame = event.frame;
    _pointer.push_back(std::move(event));
  }
}

void Monkey::TapAt(glm::vec2 screenPixel, int afterFrames) {
  const std::int64_t frame = _game->runtime().clock().frameCount() + 1 + afterFrames;
  Schedule({{.frame = frame, .kind = PointerKind::DOWN, .position = screenPixel},
            {.frame = frame + 1, .kind = PointerKind::UP, .position = screenPixel}});
  ++_summary.taps;
}

bool Monkey::DeliverPointer() {
  bool moved = false;
  const std::int64_t next = _game->runtime().clock().frameCount() + 1;
  Input& input = _game->runtime().input();
  const glm::vec2 screen = input.screenSize();
  std::size_t delivered = 0;
  for (; delivered < _pointer.size() && _pointer[delivered].frame <= next; ++delivered) {
    const PointerEvent& event = _pointer[delivered];
    if (event.kind != PointerKind::MOVE) _checks->NoteFingerMoved();
    moved = true;
    switch (event.kind) {
      case PointerKind::DOWN: {
        // What the player sees under the finger, on the screen as the last frame left it.
        MonkeyTap tap = Look(_game->runtime().scene(), event.position, screen);
        tap.underClosing = event.underClosingOf;
        tap.aimed = event.aimed;
        tap.aimedName = event.aimedName;
        tap.beneath = event.beneath;
        _checks->NoteTap(std::move(tap));
        input.PointerDown(event.position);
        break;
      }
      case PointerKind::MOVE:
        input.PointerMove(event.position);
        break;
      case PointerKind::UP:
        if (const Button* held = _game->runtime().Shared<UiSystem>().pressedButton();
            event.afterFocusLoss && held != nullptr && !Under(held->sceneObject(), event.position, screen)) {
          // Let go away from the control the finger went down on: the press is called off.
          if (const MonkeyTap* last = _checks->lastTap()) {
            MonkeyTap cancelled = *last;
            cancelled.cancelled = true;
            _checks->NoteTap(std::move(cancelled));
          }
        }
        input.PointerUp(event.position);
        break;
    }
  }
  _pointer.erase(_pointer.begin(), _pointer.begin() + static_cast<std::ptrdiff_t>(delivered));
  return moved;
}

void Monkey::FollowUpAcceptedTap() {
  // A press takes its control away more often than not (next, open, collect, close, buy, rate, play): a
  // hurried finger taps the same spot again while it goes, onto whatever lay under it.
  const std::int64_t frame = _checks->lastAcceptedFrame();
  if (frame < 0 || frame == _followedFrame) return;
  _followedFrame = frame;
  const MonkeyTap* tap = _checks->lastTap();
  const Button* accepted = _checks->lastAccepted();
  if (tap == nullptr || accepted == nullptr || tap->underClosing || tap->cancelled) return;
  const std::string& name = accepted->sceneObject().name();
  if (name == "TapArea" || _random.Value() >= UNDER_CLOSING_CHANCE) return;
  std::vector<const Button*> beneath = tap->drawn;
  std::erase(beneath, accepted);
  const std::int64_t down = _game->runtime().clock().frameCount() + 1 + _random.Range(0, UNDER_CLOSING_MAX_GAP + 1);
  Schedule({{.frame = down,
             .kind = PointerKind::DOWN,
             .position = tap->point,
             .underClosingOf = true,
             .aimed = accepted,
             .aimedName = name,
             .beneath = beneath},
            {.frame = down + 1, .kind = PointerKind::UP, .position = tap->point}});
  ++_summary.taps;
  ++_summary.tapsUnderClosing;
  ++_summary.doubleTaps;
}

void Monkey::HandleAd() {
  const AdPanel* panel = _game->adPanel();
  if (!_adSeen) {
    _adSeen = true;
    ++_summary.adsShown;
    _adFrames = 0;
    _adCloseTapped = false;
    // A third of the ads are closed before they have paid, at a random moment; the rest are watched out.
    const int countdownFrames = _game->runtime().Shared<LocalAdProvider>().rewardedCountdownSeconds * 60;
    _closeAdAtFrame = _random.Value() < 0.35f ? _random.Range(5, std::max(6, countdownFrames - 10)) : -1;
    _adLingerFrames = _random.Range(0, 40);
  }
  ++_adFrames;
  if (_adCloseTapped || panel == nullptr) return;
  const bool earned = _game->adCountdownDone();
  bool close = false;
  if (_closeAdAtFrame >= 0 && _adFrames >= _closeAdAtFrame && !earned) {
    close = true;
    ++_summary.adsClosedEarly;
  } else if (earned) {
    if (_adLingerFrames-- > 0) return;
    close = true;
    ++_summary.adsWatched;
  }
  if (!close) return;
  if (const auto point = FullyShownAt("AdClose")) {
    TapAt(*point, 0);
    _adCloseTapped = true;
  }
}

void Monkey::StartErrands() {
  GameLogic& logic = _game->logic();
  const GameLogic::GameState state = logic.state;
  const bool enteredMenu = state == GameLogic::MENU && _lastState != GameLogic::MENU;
  if ((state == GameLogic::OPENING_GIFT || state == GameLogic::GIFT_OPENED) && state != _lastState &&
      _random.Value() < AREA_END_LEAVE_CHANCE) {
    // An area's end is where a player is most often called away: the gift then waits for the next play,
    // opened or not. Soon, the game is left: quit, killed, or back to the menu.
    _nextRestartAt = std::min(_nextRestartAt, played() + _random.Range(0.2f, 3.0f));
  }
  _lastState = state;
  if (_errand != Errand::NONE) return;
  // The rating prompt: rate more often than not, else later.
  if (Shown("RateUsDialog")) {
    _errand = Errand::RATE;
    _errandSteps = {_random.Value() < 0.75f ? "RateButton" : "LaterButton"};
  } else if (Shown("GiftPanel") && !logic.gameUI->IsGiftBeingCollected()) {
    const std::int32_t area = _game->storage().currentAreaIndex();
    if (_giftDecidedFor != area) {
      _giftDecidedFor = area;
      _multiplyThisGift = _random.Value() < (_summary.adsOften ? 0.9f : 0.5f);
    }
    if (_multiplyThisGift) {
      _multiplyThisGift = false;
      _errand = Errand::MULTIPLY;
      _errandSteps = {"MultiplyButton"};
    }
  } else if (enteredMenu && _random.Value() < (_shopper ? 0.7f : 0.3f)) {
    // Shopping: upgrades as far as the coins go, maybe a colour picked on the slider and bought, then back.
    _errand = Errand::SHOP;
    _errandSteps.clear();
    if (!Shown("Shop")) _errandSteps.emplace_back("ShopButton");
    const bool colorFirst = _random.Value() < 0.5f;
    const bool color = _random.Value() < 0.8f;
    auto pickColor = [this] {
      _errandSteps.emplace_back("ColorButton");
      _errandSteps.emplace_back("HueSlider");
      _errandSteps.emplace_back("BuyColorButton");
    };
    if (color && colorFirst) pickColor();
    for (int i = _random.Range(1, 4); i > 0; --i) _errandSteps.emplace_back("UpgradeButton");
    if (color && !colorFirst) pickColor();
    _errandSteps.emplace_back("BackButton");
  }
  if (_errand != Errand::NONE) {
    _errandStepSince = _game->runtime().clock().time();
    _errandGapFrames = _random.Range(15, 40);
  }
}

bool Monkey::RunErrand() {
  StartErrands();
  if (_errand == Errand::NONE) return false;
  const float time = _game->runtime().clock().time();
  const std::int64_t frame = _game->runtime().clock().frameCount();
  // Each tap lands and shows what it did before the next step, or before the bot takes over again.
  if (frame - _lastErrandTapFrame < _errandGapFrames || !_pointer.empty()) return true;
  if (!_errandSteps.empty() && time - _errandStepSince > ERRAND_STEP_SECONDS) {
    // The control never came (or cannot be pressed): the player gives up on this step.
    _errandSteps.erase(_errandSteps.begin());
    _errandStepSince = time;
  }
  if (_errandSteps.empty()) {
    _errand = Errand::NONE;
    return false;
  }
  const std::string& step = _errandSteps.front();
  if (step == "HueSlider") {
    // A drag along the hue strip, once the picker has come in.
    SceneObject* slider = _game->runtime().scene().Find("HueSlider");
    if (slider == nullptr || !FullyShownAt("CloseColorPicker")) return true;
    const glm::vec2 screen = _game->runtime().input().screenSize();
    const Rect rect = RectTransform::CanvasRectOf(*slider, screen);
    const Canvas* canvas = RectTransform::RootCanvasOf(*slider);
    auto at = [&](float t) {
      const glm::vec2 p{rect.x + rect.width * t, rect.y + rect.height * 0.5f};
      return canvas != nullptr ? canvas->CanvasToScreen(p, screen) : p;
    };
    const std::int64_t next = frame + 1;
    const glm::vec2 start = at(_random.Range(0.05f, 0.95f));
    const glm::vec2 middle = at(_random.Range(0.05f, 0.95f));
    const glm::vec2 end = at(_random.Range(0.05f, 0.95f));
    Schedule({{.frame = next, .kind = PointerKind::DOWN, .position = start},
              {.frame = next + 2, .kind = PointerKind::MOVE, .position = middle},
              {.frame = next + 4, .kind = PointerKind::MOVE, .position = end},
              {.frame = next + 5, .kind = PointerKind::UP, .position = end}});
    ++_summary.taps;
  } else {
    const auto point = FullyShownAt(step.c_str());
    if (!point) return true;
    TapAt(*point, 0);
  }
  _lastErrandTapFrame = frame;
  _errandGapFrames = _random.Range(15, 40);
  _errandSteps.erase(_errandSteps.begin());
  _errandStepSince = time;
  return true;
}

void Monkey::ActWild() {
  const float time = _game->runtime().clock().time();
  // Short wild spells between longer calm ones, so that the bot also gets far enough to meet area ends,
  // gifts and prompts: any tap on the play area drops the piece on offer, and back or the coin counter
  // leave the stage, so a stage is only ever finished in a calm spell.
  if (time >= _spellEnds) {
    _calm = !_calm;
    _spellEnds = time + (_calm ? _random.Range(12.0f, 40.0f) : _random.Range(2.0f, 8.0f));
  }
  // A button that has just come up is where a hurried player's double tap lands, often while it is still
  // popping in, or as it leaves.
  std::set<const Button*> visible;
  for (const auto& [button, point] : VisibleButtons()) {
    visible.insert(button);
    const std::string& name = button->sceneObject().name();
    // The controls that come back with every stage (restart, coins, back) are left to the random presses.
    const bool everyStage = name == "ResetButton" || name == "CoinCounter" || name == "BackButton";
    if (!_calm && !everyStage && !_visible.contains(button) && _random.Value() < NEW_BUTTON_DOUBLE_TAP) {
      const int first = _random.Range(0, 16);
      TapAt(point, first);
      TapAt(point, first + _random.Range(2, 10));
      ++_summary.doubleTaps;
    }
  }
  _visible = std::move(visible);
  // The skip tapped just as the stage's last piece comes down: the stage then completes under the ad, and
  // its reward arrives for a stage already won.
  GameLogic& logic = _game->logic();
  const bool lastPieceDown =
      (logic.state == GameLogic::OBJECT_FALLING || logic.state == GameLogic::WAITING_FOR_STABILITY) &&
      logic.nObjects + 1 == static_cast<std::int32_t>(logic.currentStage().size());
  if (lastPieceDown && !_lastPieceSkipDecided) {
    _lastPieceSkipDecided = true;
    if (_random.Value() < LAST_PIECE_SKIP_CHANCE) {
      if (const auto point = FullyShownAt("SkipButton")) {
        TapAt(*point, 0);
        return;
      }
    }
  }
  if (!lastPieceDown) _lastPieceSkipDecided = false;
  // The skip shows rarely and briefly; a player who sees it is tempted, and in a run of many ads always.
  if (_summary.adsOften || (!_calm && _random.Value() < AD_BUTTON_CHANCE_PER_FRAME)) {
    if (const auto point = FullyShownAt("SkipButton"); point && _pointer.empty()) {
      TapAt(*point, 0);
      return;
    }
  }
  if (_calm || _random.Value() >= CHANCE_PER_FRAME) return;
  const float what = _random.Value();
  if (what < 0.6f) {
    auto buttons = VisibleButtons();
    // Half the time a deliberate player, who waits for a button to come in fully; else a hurried one.
    if (_random.Value() < 0.5f) std::erase_if(buttons, [](const auto& b) { return !b.first->IsFullyShown(); });
    if (buttons.empty()) return;
    const auto& [button, point] =
        buttons[static_cast<std::size_t>(_random.Range(0, static_cast<std::int32_t>(buttons.size())))];
    TapAt(point, 0);
    if (_random.Value() < 0.35f) {
      // The second tap of a double tap, 30 to 150 ms after the first.
      TapAt(point, _random.Range(2, 10));
      ++_summary.doubleTaps;
    }
  } else if (what < 0.95f) {
    const glm::vec2 screen = _game->runtime().input().screenSize();
    TapAt({_random.Range(0.0f, screen.x), _random.Range(0.0f, screen.y)}, 0);
    ++_summary.randomTaps;
  } else {
    _game->Back();
    ++_summary.backs;
  }
}

bool Monkey::Act() {
  const float time = played();
  if (_networkDownAt >= 0.0f && time >= _networkDownAt) {
    // The ad service has nothing to serve for a while: loads fail, and the game must do without until a
    // relaunch finds it serving again.
    _networkDownAt = -1.0f;
    _networkUp = false;
    _game->runtime().Shared<LocalAdProvider>().loadsSucceed = false;
    _checks->NoteNetwork(false);
    ++_summary.adOutages;
  } else if (_networkUpAt >= 0.0f && time >= _networkUpAt) {
    _networkUpAt = -1.0f;
    _networkUp = true;
    _game->runtime().Shared<LocalAdProvider>().loadsSucceed = true;
    _checks->NoteNetwork(true);
  }
  FollowUpAcceptedTap();
  if (_game->adShowing()) {
    // The ad owns the screen, and the monkey owns the ad.
    HandleAd();
    return false;
  }
  _adSeen = false;
  if (!_checks->armed()) return true;
  if (RunErrand()) return false;
  ActWild();
  return true;
}

const Monkey::Summary& Monkey::Run(float gameSeconds) {
  const float start = played();
  const float until = start + gameSeconds;
  _nextRestartAt = start + _random.Range(RESTART_MIN_SECONDS, RESTART_MAX_SECONDS);
  // One outage of the ad service per run, somewhere in its middle; the ads come back with a relaunch.
  _networkDownAt = start + gameSeconds * _random.Range(0.2f, 0.7f);
  _networkUpAt = _networkDownAt + _random.Range(5.0f, 30.0f);
  while (played() < until && !_summary.broken && QuitSignal::Received() == 0) {
    if (played() >= _nextRestartAt && _pointer.empty()) Restart();
    bool botPlays = Act();
    // The monkey's finger has the screen to itself in a frame it moves: the bot changes nothing before it
    // lands, and its own finger does not land in the same frame.
    if (DeliverPointer()) botPlays = false;
    if (botPlays) {
      // The bot may press before the frame begins: what the frame before did is checked first.
      _checks->CheckBetweenFrames();
      _bot->Step();
    } else {
      _game->Step();
    }
  }
  _summary.gameSeconds = played();
  _summary.frames = _framesBefore + _game->runtime().clock().frameCount();
  return _summary;
}

}  // namespace isle
