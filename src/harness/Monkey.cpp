#include "harness/Monkey.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "content/Constants.h"
#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "harness/GameSession.h"
#include "platform/os/QuitSignal.h"
#include "platform/scene/Runtime.h"
#include "platform/services/LocalAdProvider.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "services/GameStorage.h"
#include "ui/GameUI.h"

namespace isle {

namespace {

constexpr float BOT_SKILL = 0.85f;                // a good player, so that runs get far despite the monkey
constexpr float CHANCE_PER_FRAME = 1.0f / 30.0f;  // about two random acts a second in a wild spell
constexpr float NEW_BUTTON_DOUBLE_TAP = 0.15f;
constexpr float AD_BUTTON_CHANCE_PER_FRAME = 1.0f / 90.0f;
constexpr float MENU_GRACE_SECONDS = 0.5f;   // the stage's widgets may still be shrinking
constexpr float OFFER_SECONDS = 3.0f;        // a playing state offers an object within this
constexpr float WAITING_SECONDS = 5.0f;      // a completed stage or area shows its way on within this
constexpr float SLOW_MOTION_SECONDS = 1.5f;  // real time; the reload comes after one second
constexpr float COLLECT_SECONDS = 2.0f;      // the gift pays out and the flow moves on at 1.2 s
constexpr std::int64_t WARM_UP_FRAMES = 30;  // the services answer and the menu settles

/// The widgets that belong to a stage in play; none of them may show over the menu or the shop.
constexpr std::array STAGE_WIDGETS = {"NextButton",        "ResetButton",  "SkipButton",    "GoalBox",     "GiftPanel",
                                      "AreaCompleteLabel", "RateUsDialog", "AreaCompleted", "CongratsText"};

std::optional<std::int32_t> IntParam(const LocalAnalyticsSink::Event& event, const char* name) {
  for (const auto& param : event.params) {
    if (param.name == name) {
      if (const auto* value = std::get_if<std::int32_t>(&param.value)) return *value;
    }
  }
  return std::nullopt;
}

/// Every single change of the stored coins the game is designed to make.
std::set<std::int32_t> DesignedCoinChanges() {
  std::set<std::int32_t> changes{Constants::BONUS_FIRST_TRY, Constants::BONUS_AREA_COMPLETE,
                                 -Constants::CHANGE_COLOR_COST};
  for (const std::int32_t cost : Constants::COST_PER_UPGRADE) changes.insert(-cost);
  // The gift is paid whole, the reward or five times it after the ad (the counter shows it in parts).
  for (std::int32_t reward = Constants::MIN_GIFT_REWARD; reward < Constants::MAX_GIFT_REWARD; reward += 10) {
    changes.insert(reward);
    changes.insert(reward * 5);
  }
  return changes;
}

bool Playing(GameLogic::GameState state) {
  return state == GameLogic::LOADING || state == GameLogic::WAITING_FOR_PLAYER;
}

}  // namespace

/// The invariants, checked at the start of every frame (after the frame's input reached the controls, so
/// each check sees what the frame before did).
struct Monkey::Checker {
  GameSession& game;
  Summary& summary;
  const std::set<std::int32_t> designedCoins = DesignedCoinChanges();

  std::int32_t coins = 0;
  std::int32_t area = 0;
  std::int32_t stage = 0;
  GameLogic::GameState state = GameLogic::LOADING;
  float stateSince = 0.0f;
  std::size_t eventsSeen = 0;
  std::int32_t nRestarts = 0;
  int restartsSeen = 0;  ///< rises of the restart count (its reset to 0 on a next stage is not one)

  std::optional<std::pair<std::int32_t, std::int32_t>> lastStart;  ///< the stage of the last "Start Level"
  int restartsAtLastStart = 0;
  bool menuSinceLastStart = false;
  int promptsOpened = 0;
  int ratings = 0;
  int multipliesThisGift = 0;
  float menuShownSince = -1.0f;
  float noObjectSince = -1.0f;
  float slowSince = -1.0f;
  float collectingSince = -1.0f;  ///< real time since the game-time scale left 1
  bool armed = false;

  Checker(GameSession& g, Summary& s) : game(g), summary(s) {}

  float now() { return game.runtime().clock().time(); }

  void Fail(const std::string& invariant, const std::string& seen) {
    if (summary.broken) return;
    summary.broken = invariant + ": " + seen;
    summary.brokenAt = now();
  }
  /// One invariant looked at; false when it does not hold.
  bool Expect(bool holds, const char* invariant, const std::string& seen) {
    ++summary.checks;
    if (!holds) Fail(invariant, seen);
    return holds;
  }

  void TakeSnapshot() {
    GameStorage& gs = game.storage();
    coins = gs.coins();
    area = gs.currentAreaIndex();
    stage = gs.currentStageIndex();
    state = game.logic().state;
    stateSince = now();
    nRestarts = game.logic().nRestarts;
    eventsSeen = game.analytics().events().size();
  }

  void Check() {
    if (summary.broken) return;
    if (!armed) {
      if (game.runtime().clock().frameCount() < WARM_UP_FRAMES || !game.analytics().IsInitialized()) return;
      armed = true;
      TakeSnapshot();
      return;
    }
    GameLogic& logic = game.logic();
    GameStorage& gs = game.storage();
    if (logic.nRestarts > nRestarts) ++restartsSeen;
    nRestarts = logic.nRestarts;

    // What the store holds, not what a read of it makes of it: a read clamps a negative balance to 0.
    CheckCoins(game.runtime().prefs().GetInt("coins", 0));
    CheckEvents(gs);
    CheckPosition(gs.currentAreaIndex(), gs.currentStageIndex());
    if (logic.state != state) {
      if (logic.state == GameLogic::OPENING_GIFT) multipliesThisGift = 0;
      state = logic.state;
      stateSince = now();
    }
    if (state == GameLogic::MENU) menuSinceLastStart = true;
    CheckMenu();
    CheckProgress();
  }

  void CheckCoins(std::int32_t now) {
    Expect(now >= 0, "coins never below 0", fmt::format("{} coins", now));
    const std::int32_t delta = now - coins;
    if (delta != 0) {
      bool designed = designedCoins.contains(delta);
      // Two payments may fall in one frame (a bonus and a part of the gift).
      for (auto it = designedCoins.begin(); !designed && it != designedCoins.end(); ++it) {
        designed = designedCoins.contains(delta - *it);
      }
      Expect(designed, "every change of coins is a designed payment or price",
             fmt::format("{} -> {} ({:+})", coins, now, delta));
    }
    coins = now;
  }

  void CheckEvents(GameStorage& gs) {
    const auto& events = game.analytics().events();
    // The sink forgets the older half of its memory when it fills.
    std::size_t first = eventsSeen;
    if (events.size() < eventsSeen) first = eventsSeen - LocalAnalyticsSink::MAX_KEPT / 2;
    int completes = 0;
    int purchases = 0;  // the pointer clicks at most one button a frame, and the bot never shops
    int shops = 0;
    for (std::size_t i = first; i < events.size(); ++i) {
      const auto& event = events[i];
      if (event.name == "Start Level") {
        const std::pair position{IntParam(event, "Area").value_or(-1), IntParam(event, "Stage").value_or(-1)};
        Expect(position.second >= 0 && position.second < Constants::STAGES_PER_AREA,
               "\"Start Level\" names a stage that can be played", fmt::format("stage {}", position.second));
        Expect((position == std::pair{area, stage}) ||
                   (position == std::pair{gs.currentAreaIndex(), gs.currentStageIndex()}),
               "\"Start Level\" names the stored stage",
               fmt::format("area {} stage {} sent, stored {} / {}", position.first, position.second,
                           gs.currentAreaIndex(), gs.currentStageIndex()));
        // The same stage again needs a restart, a failure or a visit to the menu in between.
        const bool again =
            lastStart && *lastStart == position && restartsSeen == restartsAtLastStart && !menuSinceLastStart;
        Expect(!again, "each stage load sends exactly one \"Start Level\"",
               fmt::format("a second one for area {} stage {} with no reload in between", position.first,
                           position.second));
        lastStart = position;
        restartsAtLastStart = restartsSeen;
        menuSinceLastStart = false;
      } else if (event.name == "Complete Level") {
        ++completes;
        ++summary.stagesCompleted;
        const std::pair position{IntParam(event, "Area").value_or(-1), IntParam(event, "Stage").value_or(-1)};
        Expect(position == std::pair{area, stage}, "\"Complete Level\" names the stage that was in play",
               fmt::format("area {} stage {} sent, in play {} / {}", position.first, position.second, area, stage));
        Expect(!lastStart || *lastStart == position, "a completed stage was started",
               fmt::format("area {} stage {} completed, last started {} / {}", position.first, position.second,
                           lastStart ? lastStart->first : -1, lastStart ? lastStart->second : -1));
      } else if (event.name == "Show Menu" || event.name == "Show Shop") {
        menuSinceLastStart = true;
        if (event.name == "Show Shop") ++shops;
      } else if (event.name == "Buy Shop Item") {
        ++purchases;
      } else if (event.name == "Open Review Dialog") {
        ++promptsOpened;
      } else if (event.name == "Game rated") {
        ++ratings;
        Expect(ratings <= promptsOpened, "one press of a button has at most one effect",
               fmt::format("{} ratings sent for {} prompts shown", ratings, promptsOpened));
      } else if (event.name == "Multiply gift reward") {
        ++multipliesThisGift;
        Expect(multipliesThisGift <= 1, "one press of a button has at most one effect", "a gift multiplied twice");
      }
    }
    Expect(purchases <= 1 && shops <= 1, "one press of a button has at most one effect",
           fmt::format("{} purchases and {} shop openings in one frame", purchases, shops));
    // A stored stage raised by one is a completion; it must come with exactly one "Complete Level".
    const bool completedNow = gs.currentAreaIndex() == area && gs.currentStageIndex() == stage + 1;
    Expect(completes == (completedNow ? 1 : 0), "each completion sends exactly one \"Complete Level\"",
           fmt::format("{} sent while the stored stage went {} / {} -> {} / {}", completes, area, stage,
                       gs.currentAreaIndex(), gs.currentStageIndex()));
    eventsSeen = events.size();
  }

  void CheckPosition(std::int32_t newArea, std::int32_t newStage) {
    const bool same = newArea == area && newStage == stage;
    const bool nextStage = newArea == area && newStage == stage + 1 && newStage <= Constants::STAGES_PER_AREA;
    const bool nextArea = stage == Constants::STAGES_PER_AREA && newArea == area + 1 && newStage == 0;
    Expect(same || nextStage || nextArea, "stored area and stage only move by the designed steps",
           fmt::format("{} / {} -> {} / {}", area, stage, newArea, newStage));
    area = newArea;
    stage = newStage;
  }

  bool Shown(const char* name) {
    SceneObject* o = game.runtime().scene().Find(name);
    return o != nullptr && RectTransform::IsShown(*o);
  }

  void CheckMenu() {
    const bool menuUp = state == GameLogic::MENU && (Shown("Menu") || Shown("Shop"));
    if (!menuUp) {
      menuShownSince = -1.0f;
      return;
    }
    if (menuShownSince < 0.0f) menuShownSince = now();
    if (now() - menuShownSince < MENU_GRACE_SECONDS) return;
    const GameRenderer& renderer = *game.logic().gameRenderer;
    Expect(!renderer.currentObject && renderer.spawnedObjects.empty(),
           "nothing of a stage shows over the menu or the shop", "pieces of the stage are still in play");
    for (const char* name : STAGE_WIDGETS) {
      Expect(!Shown(name), "nothing of a stage shows over the menu or the shop", fmt::format("{} is on screen", name));
    }
    if (SceneObject* bonuses = game.runtime().scene().Find("BonusTexts")) {
      for (SceneObject* text : bonuses->children()) {
        Expect(!RectTransform::IsShown(*text), "nothing of a stage shows over the menu or the shop",
               "a bonus text is on screen");
      }
    }
  }

  void CheckProgress() {
    GameLogic& logic = game.logic();
    // The slow motion of a failure lasts until its reload, a second of real time.
    const Clock& clock = game.runtime().clock();
    if (clock.timeScale() == 1.0f) {
      slowSince = -1.0f;
    } else if (slowSince < 0.0f) {
      slowSince = clock.realtimeSinceStartup();
    }
    Expect(slowSince < 0.0f || clock.realtimeSinceStartup() - slowSince <= SLOW_MOTION_SECONDS,
           "game time runs at its normal pace again after a failure",
           fmt::format("scale {:.2f} for {:.1f} s", clock.timeScale(), clock.realtimeSinceStartup() - slowSince));
    const float inState = now() - stateSince;
    Expect(state != GameLogic::LOADING || inState <= OFFER_SECONDS, "the game never sits in LOADING",
           fmt::format("{:.1f} s in LOADING", inState));
    if (Playing(state) && !logic.gameRenderer->currentObject) {
      if (noObjectSince < 0.0f) noObjectSince = now();
    } else {
      noObjectSince = -1.0f;
    }
    Expect(noObjectSince < 0.0f || now() - noObjectSince <= OFFER_SECONDS,
           "in a playing state an object is offered within a few seconds",
           fmt::format("nothing offered for {:.1f} s", now() - noObjectSince));
    if (game.adShowing()) return;  // the ad owns the screen meanwhile
    if (state == GameLogic::LEVEL_COMPLETED && inState > WAITING_SECONDS) {
      Expect(Shown("NextButton") || Shown("RateUsDialog"), "a completed stage shows its way on",
             fmt::format("{:.1f} s completed with neither next nor the prompt", inState));
    }
    if (state == GameLogic::OPENING_GIFT && inState > WAITING_SECONDS) {
      Expect(Shown("NextButton") || logic.gameRenderer->FindGift() != nullptr, "an area's end has its gift",
             fmt::format("{:.1f} s at the area's end with no gift and no open button", inState));
    }
    // Collecting takes the panel away a moment before the flow moves on; it must move on then.
    const bool collecting = state == GameLogic::GIFT_OPENED && logic.gameUI->IsGiftBeingCollected();
    if (!collecting) {
      collectingSince = -1.0f;
    } else if (collectingSince < 0.0f) {
      collectingSince = now();
    }
    Expect(collectingSince < 0.0f || now() - collectingSince <= COLLECT_SECONDS,
           "a collected gift moves on to the next area", fmt::format("{:.1f} s collecting", now() - collectingSince));
    if (state == GameLogic::GIFT_OPENED && inState > WAITING_SECONDS && !collecting) {
      Expect(Shown("GiftPanel"), "an opened gift shows its reward",
             fmt::format("{:.1f} s opened with no reward panel", inState));
    }
  }
};

Monkey::Monkey(GameSession& game, std::int32_t seed)
    : _game(game), _random(seed), _bot(game, seed, BOT_SKILL), _checker(std::make_shared<Checker>(game, _summary)) {
  _summary.seed = seed;
  // A stage the bot keeps failing is skipped early: more ads, and more area ends reached.
  _bot.skipAfterRestarts = 2;
  // A fresh store starts somewhere in the first thirty areas, with some coins to spend: a run of a minute
  // then meets area ends, generated areas and the shop, not only the first stages.
  GameStorage& gs = _game.storage();
  const bool fresh = _game.runtime().clock().frameCount() == 0 && gs.currentAreaIndex() == 0 &&
                     gs.currentStageIndex() == 0 && gs.coins() == 0;
  if (fresh) {
    gs.SetCurrentAreaIndex(_random.Range(0, 30));
    // Half the runs begin on an area's last stage, so that its end, gift and reward panel come soon.
    gs.SetCurrentStageIndex(_random.Value() < 0.5f ? Constants::STAGES_PER_AREA - 1
                                                   : _random.Range(0, Constants::STAGES_PER_AREA));
    gs.SetCoins(_random.Range(0, 40) * 50);
  }
  std::weak_ptr<Checker> weak = _checker;
  _game.runtime().AddFrameStartHook([weak] {
    if (auto checker = weak.lock()) checker->Check();
  });
}

Monkey::~Monkey() = default;

std::vector<std::pair<Button*, glm::vec2>> Monkey::VisibleButtons() const {
  std::vector<std::pair<Button*, glm::vec2>> found;
  const glm::vec2 screen = _game.runtime().input().screenSize();
  for (const auto& object : _game.runtime().scene().objects()) {
    Button* button = object->GetComponent<Button>();
    // What is on screen, whether or not it would take the press: widgets coming in and going out too.
    if (button == nullptr || !button->IsVisible()) continue;
    if (object->name() == "TapArea") continue;  // the play area: random taps land there
    const Rect rect = RectTransform::CanvasRectOf(*object, screen);
    const glm::vec2 middle{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    const Canvas* canvas = RectTransform::RootCanvasOf(*object);
    const glm::vec2 pixel = canvas != nullptr ? canvas->CanvasToScreen(middle, screen) : middle;
    found.emplace_back(button, pixel);
  }
  return found;
}

void Monkey::TapAt(glm::vec2 screenPixel, int afterFrames) {
  const std::int64_t frame = _game.runtime().clock().frameCount() + 1 + afterFrames;
  _pointer.push_back({frame, true, screenPixel});
  _pointer.push_back({frame + 1, false, screenPixel});
  std::stable_sort(_pointer.begin(), _pointer.end(),
                   [](const PointerEvent& a, const PointerEvent& b) { return a.frame < b.frame; });
}

void Monkey::DeliverPointer() {
  const std::int64_t next = _game.runtime().clock().frameCount() + 1;
  Input& input = _game.runtime().input();
  std::size_t delivered = 0;
  for (; delivered < _pointer.size() && _pointer[delivered].frame <= next; ++delivered) {
    const PointerEvent& event = _pointer[delivered];
    if (event.down) {
      input.PointerDown(event.position);
    } else {
      input.PointerUp(event.position);
    }
  }
  _pointer.erase(_pointer.begin(), _pointer.begin() + static_cast<std::ptrdiff_t>(delivered));
}

void Monkey::Act() {
  if (_game.adShowing()) {
    if (!_adSeen) {
      _adSeen = true;
      ++_summary.adsShown;
      _adFrames = 0;
      // A third of the ads are closed before they have paid, at a random moment.
      _closeAdAtFrame = _random.Value() < 0.35f ? _random.Range(5, 280) : -1;
    }
    ++_adFrames;
    if (_closeAdAtFrame >= 0 && _adFrames >= _closeAdAtFrame && !_game.adCountdownDone()) {
      _closeAdAtFrame = -1;
      for (const auto& [button, point] : VisibleButtons()) {
        if (button->sceneObject().name() == "AdClose") {
          TapAt(point, 0);
          ++_summary.adsClosedEarly;
        }
      }
    }
  } else {
    _adSeen = false;
  }
  if (_failAdsAt >= 0.0f && _game.runtime().clock().time() >= _failAdsAt) {
    // From here on the ad service has nothing to serve: loads fail, and the game must do without.
    _failAdsAt = -1.0f;
    _game.runtime().Shared<LocalAdProvider>().loadsSucceed = false;
    ++_summary.adFailureSwitches;
  }
  // Short wild spells between longer calm ones, so that the bot also gets far enough to meet area ends,
  // gifts and prompts: any tap on the play area drops the piece on offer, and back or the coin counter
  // leave the stage, so a stage is only ever finished in a calm spell.
  const float time = _game.runtime().clock().time();
  if (time >= _spellEnds) {
    _calm = !_calm;
    _spellEnds = time + (_calm ? _random.Range(8.0f, 40.0f) : _random.Range(3.0f, 15.0f));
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
      _summary.presses += 2;
      ++_summary.doubleTaps;
    }
  }
  _visible = std::move(visible);
  if (!_calm && _random.Value() < AD_BUTTON_CHANCE_PER_FRAME) {
    // The ad buttons show rarely and briefly; a player who sees one is tempted.
    for (const auto& [button, point] : VisibleButtons()) {
      const std::string& name = button->sceneObject().name();
      if (name == "SkipButton" || name == "MultiplyButton") {
        TapAt(point, 0);
        ++_summary.presses;
        return;
      }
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
    ++_summary.presses;
    if (_random.Value() < 0.35f) {
      // The second tap of a double tap, 30 to 150 ms after the first.
      TapAt(point, _random.Range(2, 10));
      ++_summary.presses;
      ++_summary.doubleTaps;
    }
  } else if (what < 0.9f) {
    const glm::vec2 screen = _game.runtime().input().screenSize();
    TapAt({_random.Range(0.0f, screen.x), _random.Range(0.0f, screen.y)}, 0);
    ++_summary.taps;
  } else {
    _game.Back();
    ++_summary.backs;
  }
}

const Monkey::Summary& Monkey::Run(float gameSeconds) {
  Clock& clock = _game.runtime().clock();
  const float until = clock.time() + gameSeconds;
  // A failed load is not retried, so ads stay gone once they fail: that happens once, late in the run.
  _failAdsAt = clock.time() + gameSeconds * _random.Range(0.6f, 0.95f);
  while (clock.time() < until && !_summary.broken && QuitSignal::Received() == 0) {
    Act();
    DeliverPointer();
    _bot.Step();
  }
  if (!_summary.broken) _checker->Check();  // what the last frame did
  _summary.gameSeconds = clock.time();
  _summary.frames = clock.frameCount();
  return _summary;
}

}  // namespace isle
