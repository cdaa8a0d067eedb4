#include "harness/MonkeyChecks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "content/Constants.h"
#include "core/GameRenderer.h"
#include "harness/GameSession.h"
#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/device/Input.h"
#include "platform/scene/Runtime.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "ui/GameUI.h"
#include "ui/GiftContent.h"

namespace isle {

namespace {

constexpr float MENU_GRACE_SECONDS = 0.5f;   // the stage's widgets may still be shrinking
constexpr float OFFER_SECONDS = 3.0f;        // a playing state offers an object within this
constexpr float WAITING_SECONDS = 5.0f;      // a completed stage or area shows its way on within this
constexpr float OPENING_SECONDS = 2.0f;      // "OPEN" pressed: the reward panel shows within this
constexpr float SLOW_MOTION_SECONDS = 1.5f;  // real time; the reload comes after one second
constexpr float COLLECT_SECONDS = 2.0f;      // the gift pays out and the flow moves on at 1.2 s
constexpr float AD_READY_SECONDS = 3.0f;     // a fresh launch with the ad service up has a rewarded ad by then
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

std::string StringParam(const LocalAnalyticsSink::Event& event, const char* name) {
  for (const auto& param : event.params) {
    if (param.name == name) {
      if (const auto* value = std::get_if<std::string>(&param.value)) return *value;
    }
  }
  return {};
}

bool Playing(GameLogic::GameState state) {
  return state == GameLogic::LOADING || state == GameLogic::WAITING_FOR_PLAYER;
}

/// The amount a gift panel's label shows ("+ 250"), or nullopt.
std::optional<std::int32_t> AmountOn(const Label& label) {
  std::string_view text = label.text;
  const std::size_t plus = text.find('+');
  if (plus == std::string_view::npos) return std::nullopt;
  text.remove_prefix(plus + 1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

/// What the frame's analytics events say happened.
struct FrameEvents {
  std::vector<std::pair<std::int32_t, std::int32_t>> starts;
  std::vector<std::pair<std::int32_t, std::int32_t>> completes;
  int upgradeBuys = 0;
  int colorBuys = 0;
  int rated = 0;
  int multiplied = 0;
  int promptsOpened = 0;
  int shops = 0;
  bool menu = false;
};

}  // namespace

void MonkeyLedger::ReadStore(GameSession& game) {
  GameStorage& gs = game.storage();
  // What the store holds, not what a read of it makes of it: a read clamps a negative balance to 0.
  coins = game.runtime().prefs().GetInt("coins", 0);
  area = gs.currentAreaIndex();
  stage = gs.currentStageIndex();
  upgrades = gs.nIslandUpgrades();
  baseColor = gs.baseColor();
  rated = gs.wasGameRated();
  sound = gs.soundEnabled();
  vibration = gs.vibrationEnabled();
  highQuality = gs.highQuality();
}

std::string MonkeyLedger::Describe() const {
  return fmt::format(
      "{} coins, area {} stage {}, {} upgrades, colour ({:.3f}, {:.3f}, {:.3f}), rated {}, sound {}, "
      "vibration {}, high quality {}",
      coins, area, stage, upgrades, baseColor.r, baseColor.g, baseColor.b, rated, sound, vibration, highQuality);
}

MonkeyChecks::MonkeyChecks(Counts& counts) : _counts(counts) {}

float MonkeyChecks::now() const { return _game != nullptr ? _game->runtime().clock().time() : 0.0f; }

void MonkeyChecks::Fail(const std::string& invariant, const std::string& seen) {
  if (_counts.broken) return;
  _counts.broken = invariant + ": " + seen;
  _counts.brokenAt = now();
}

bool MonkeyChecks::Expect(bool holds, const char* invariant, const std::string& seen) {
  ++_counts.checks;
  if (!holds) Fail(invariant, seen);
  return holds;
}

void MonkeyChecks::Attach(GameSession& game, const char* why) {
  _game = &game;
  _restart = why;
  _armed = false;
  _listened.clear();
  _listenedSet.clear();
  _clicks.clear();
  _tap.reset();
  _lastAccepted = nullptr;
  _lastAcceptedFrame = -1;
  _adsThisSession = 0;
  _adWasShowing = false;
  _adsRecoveryChecked = false;
  _networkUpAllSession = _networkUp;
  if (_hasLedger) CheckLedgerAgainstStore(why);
  game.runtime().AddFrameStartHook([this, &game] {
    if (_game == &game) Check();
  });
}

void MonkeyChecks::Detach() { _game = nullptr; }

void MonkeyChecks::NoteNetwork(bool up) {
  _networkUp = up;
  if (!up) _networkUpAllSession = false;
}

void MonkeyChecks::NoteTap(MonkeyTap tap) { _tap = std::move(tap); }

void MonkeyChecks::NoteFingerMoved() { _fingerMoved = true; }

void MonkeyChecks::CheckLedgerAgainstStore(const char* when) {
  MonkeyLedger stored = _ledger;
  stored.ReadStore(*_game);
  const MonkeyLedger& l = _ledger;
  const bool same = stored.coins == l.coins && stored.area == l.area && stored.stage == l.stage &&
                    stored.upgrades == l.upgrades && stored.baseColor == l.baseColor && stored.rated == l.rated &&
                    stored.sound == l.sound && stored.vibration == l.vibration && stored.highQuality == l.highQuality;
  Expect(same, "the store holds what the game had stored, across every restart",
         fmt::format("after {}: stored {}; the monkey's ledger {}", when, stored.Describe(), l.Describe()));
}

void MonkeyChecks::ListenToNewButtons() {
  // Forget the buttons that are gone, so that a new one at a reused address is heard too.
  for (std::size_t i = 0; i < _listened.size();) {
    if (_listened[i]) {
      ++i;
      continue;
    }
    _listened.erase(_listened.begin() + static_cast<std::ptrdiff_t>(i));
    _listenedSet.clear();
    for (const auto& handle : _listened) _listenedSet.insert(handle.Get());
  }
  for (const auto& object : _game->runtime().scene().objects()) {
    Button* button = object->GetComponent<Button>();
    if (button == nullptr || _listenedSet.contains(button)) continue;
    _listenedSet.insert(button);
    _listened.push_back(button->handle<Button>());
    GameSession* game = _game;
    button->onClick.AddListener([this, game, button] {
      if (_game == game) OnClick(*button);
    });
  }
}

void MonkeyChecks::OnClick(const Button& button) {
  const std::string& name = button.sceneObject().name();
  ++_clicks[name];
  const Input& input = _game->runtime().input();
  // A press from the pointer in a frame the monkey's finger moved, where it went down: the monkey's own tap.
  // The pointer presses a button on release over the one it went down on, or at once on the way down;
  // anything else is a press from another finger (the bot's).
  const UiSystem& ui = _game->runtime().Shared<UiSystem>();
  const bool fromPointer =
      (input.pointerWentUp() && ui.pressedButton() == &button) || (input.pointerWentDown() && button.clickOnPress);
  if (!_tap || !_fingerMoved || !fromPointer || input.pointerDownPosition() != _tap->point) {
    ++_counts.otherPresses;
    return;
  }
  ++_counts.pressesAccepted;
  _lastAccepted = &button;
  _lastAcceptedFrame = _game->runtime().clock().frameCount();
  const MonkeyTap& tap = *_tap;
  Expect(!tap.cancelled, "a press held through a focus loss and let go elsewhere presses nothing",
         fmt::format("{} was pressed", name));
  if (name == "TapArea") return;  // the play area lies under everything; a tap on it only drops a piece
  const bool wasFullyShown = std::find(tap.fullyShown.begin(), tap.fullyShown.end(), &button) != tap.fullyShown.end();
  Expect(wasFullyShown, "a tap presses only a control fully shown under the finger",
         fmt::format("{} took a tap at ({:.0f}, {:.0f}) before it had fully come in", name, tap.point.x, tap.point.y));
  Expect(tap.onTop == &button, "a tap presses only the control drawn on top under the finger",
         fmt::format("{} took a tap at ({:.0f}, {:.0f}) where {} was drawn on top", name, tap.point.x, tap.point.y,
                     tap.onTopName));
  if (tap.underClosing) {
    const bool beneath = std::find(tap.beneath.begin(), tap.beneath.end(), &button) != tap.beneath.end();
    Expect(!beneath, "a tap where a control has just closed reaches nothing that lay beneath it",
           fmt::format("the second tap on {} at ({:.0f}, {:.0f}) pressed {}", tap.aimedName, tap.point.x, tap.point.y,
                       name));
  }
}

void MonkeyChecks::Arm() {
  _armed = true;
  _armedAt = now();
  // Nothing the game does while it starts changes what the store holds.
  if (_hasLedger) CheckLedgerAgainstStore(fmt::format("{} and the start that followed", _restart).c_str());
  _ledger.ReadStore(*_game);
  _hasLedger = true;
  GameLogic& logic = _game->logic();
  _state = logic.state;
  _stateSince = now();
  _nRestarts = logic.nRestarts;
  _lastFramesSinceLoad = logic.framesSinceLevelLoad;
  _lastLoadedTime = logic.levelLoadedTime;
  _eventsSeen = _game->analytics().events().size();
  // Armed after the start: its load's "Start Level" is still held while the service is not up.
  const Business* business = Singleton::Get<Business>();
  const bool held = business != nullptr && !business->fbInitialized && _ledger.stage < Constants::STAGES_PER_AREA;
  _startsHeld = held ? 1 : 0;
  _lastStart.reset();
  _menuShownSince = -1.0f;
  _noObjectSince = -1.0f;
  _slowSince = -1.0f;
  _collectingSince = -1.0f;
}

void MonkeyChecks::Check() {
  if (_counts.broken || _game == nullptr) return;
  ListenToNewButtons();
  Review();
  _fingerMoved = false;
}

void MonkeyChecks::CheckBetweenFrames() {
  if (_counts.broken || _game == nullptr) return;
  Review();
}

void MonkeyChecks::Review() {
  if (!_armed) {
    if (_game->runtime().clock().frameCount() >= WARM_UP_FRAMES && _game->analytics().IsInitialized()) Arm();
  } else {
    GameLogic& logic = _game->logic();
    if (logic.nRestarts > _nRestarts) ++_restartsSeen;
    _nRestarts = logic.nRestarts;
    CheckEvents();
    if (logic.state != _state) {
      if (logic.state == GameLogic::OPENING_GIFT) {
        _multipliesThisGift = 0;
        _openPressedAt = -1.0f;
      }
      _state = logic.state;
      _stateSince = now();
    }
    if (_state == GameLogic::MENU) _menuSinceLastStart = true;
    CheckGiftPanel();
    CheckMenu();
    CheckProgress();
    CheckAds();
  }
  _clicks.clear();
}

void MonkeyChecks::CheckEvents() {
  GameSession& game = *_game;
  GameLogic& logic = game.logic();
  const auto& events = game.analytics().events();
  // The sink forgets the older half of its memory when it fills.
  std::size_t first = _eventsSeen;
  if (events.size() < _eventsSeen) first = _eventsSeen - LocalAnalyticsSink::MAX_KEPT / 2;
  FrameEvents seen;
  for (std::size_t i = first; i < events.size(); ++i) {
    const auto& event = events[i];
    const std::pair position{IntParam(event, "Area").value_or(-1), IntParam(event, "Stage").value_or(-1)};
    if (event.name == "Start Level") {
      seen.starts.push_back(position);
    } else if (event.name == "Complete Level") {
      seen.completes.push_back(position);
    } else if (event.name == "Show Menu") {
      seen.menu = true;
    } else if (event.name == "Show Shop") {
      seen.menu = true;
      ++seen.shops;
    } else if (event.name == "Buy Shop Item") {
      if (StringParam(event, "Item").starts_with("Color")) {
        ++seen.colorBuys;
      } else {
        ++seen.upgradeBuys;
      }
    } else if (event.name == "Open Review Dialog") {
      ++seen.promptsOpened;
    } else if (event.name == "Game rated") {
      ++seen.rated;
    } else if (event.name == "Multiply gift reward") {
      ++seen.multiplied;
    }
  }
  _eventsSeen = events.size();
  MonkeyLedger now = _ledger;
  now.ReadStore(game);
  const MonkeyLedger& was = _ledger;

  // Each stage load sends one "Start Level" naming the stored stage; an area's end waiting for its gift is
  // no stage and sends none. A load stamps the stage with the real time of its frame and restarts its frame
  // counter, so loads are seen even when their event is missing. (The checks run often enough to see one
  // load at a time: once a frame, and before the bot acts between frames.)
  const bool loaded =
      logic.levelLoadedTime != _lastLoadedTime || (logic.framesSinceLevelLoad == 0.0f && _lastFramesSinceLoad > 0.0f);
  _lastFramesSinceLoad = logic.framesSinceLevelLoad;
  _lastLoadedTime = logic.levelLoadedTime;
  const Business* business = Singleton::Get<Business>();
  const bool reporting = business != nullptr && business->fbInitialized;
  // A load before the service is up is reported once it is, in the frame it comes up.
  const bool startsStage = loaded && now.stage < Constants::STAGES_PER_AREA;
  if (startsStage && !reporting) ++_startsHeld;
  const int startsDue = reporting ? (startsStage ? 1 : 0) + _startsHeld : 0;
  if (reporting) _startsHeld = 0;
  Expect(static_cast<int>(seen.starts.size()) == startsDue, "each stage load sends exactly one \"Start Level\"",
         fmt::format("{} sent for {} load(s) of area {} stage {}", seen.starts.size(), loaded ? 1 : 0, now.area,
                     now.stage));
  for (const auto& position : seen.starts) {
    Expect(position == std::pair{now.area, now.stage}, "\"Start Level\" names the stored stage",
           fmt::format("area {} stage {} sent, stored {} / {}", position.first, position.second, now.area, now.stage));
    _lastStart = position;
    _restartsAtLastStart = _restartsSeen;
    _menuSinceLastStart = false;
  }

  // The stored position only moves by the designed steps; a completion sends one "Complete Level".
  const bool same = now.area == was.area && now.stage == was.stage;
  const bool nextStage = now.area == was.area && now.stage == was.stage + 1 && now.stage <= Constants::STAGES_PER_AREA;
  const bool nextArea = was.stage == Constants::STAGES_PER_AREA && now.area == was.area + 1 && now.stage == 0;
  Expect(same || nextStage || nextArea, "stored area and stage only move by the designed steps",
         fmt::format("{} / {} -> {} / {}", was.area, was.stage, now.area, now.stage));
  if (nextStage) ++_counts.stagesCompleted;
  Expect(static_cast<int>(seen.completes.size()) == (nextStage && reporting ? 1 : 0),
         "each completion sends exactly one \"Complete Level\"",
         fmt::format("{} sent while the stored stage went {} / {} -> {} / {}", seen.completes.size(), was.area,
                     was.stage, now.area, now.stage));
  for (const auto& position : seen.completes) {
    Expect(position == std::pair{was.area, was.stage}, "\"Complete Level\" names the stage that was in play",
           fmt::format("area {} stage {} sent, in play {} / {}", position.first, position.second, was.area, was.stage));
    Expect(!_lastStart || *_lastStart == position, "a completed stage was started",
           fmt::format("area {} stage {} completed, last started {} / {}", position.first, position.second,
                       _lastStart ? _lastStart->first : -1, _lastStart ? _lastStart->second : -1));
  }
  if (seen.menu) _menuSinceLastStart = true;

  // Every change of the coins is matched to exactly the designed events of the frame, each once.
  std::int32_t designed = 0;
  std::vector<std::string> why;
  if (nextStage) {
    if (logic.firstTry) {
      designed += Constants::BONUS_FIRST_TRY;
      why.emplace_back("first try");
    }
    if (now.stage == Constants::STAGES_PER_AREA) {
      designed += Constants::BONUS_AREA_COMPLETE;
      why.emplace_back("area complete");
    }
  }
  if (nextArea) {
    ++_counts.giftsCollected;
    const bool shown = was.giftOnShow && was.giftOnShow->first == was.area;
    Expect(shown, "an area moves on only once its gift was shown and collected",
           fmt::format("area {} -> {} with no gift on show", was.area, now.area));
    if (shown) {
      designed += was.giftOnShow->second;
      why.push_back(fmt::format("gift of {}", was.giftOnShow->second));
    }
    now.giftOnShow.reset();
    now.giftMultiplied = false;
  }
  int upgradesBought = 0;
  if (now.upgrades != was.upgrades) {
    const bool one = now.upgrades == was.upgrades + 1 && was.upgrades >= 0 &&
                     was.upgrades < static_cast<std::int32_t>(Constants::COST_PER_UPGRADE.size());
    Expect(one, "upgrades are bought one at a time", fmt::format("{} -> {}", was.upgrades, now.upgrades));
    if (one) {
      upgradesBought = 1;
      designed -= Constants::COST_PER_UPGRADE[static_cast<std::size_t>(was.upgrades)];
      why.push_back(fmt::format("upgrade {}", now.upgrades));
    }
  }
  // A colour bought may be the one the base already had; its event still says it was bought.
  const int colorsBought = std::max(seen.colorBuys, now.baseColor == was.baseColor ? 0 : 1);
  designed -= colorsBought * Constants::CHANGE_COLOR_COST;
  if (colorsBought > 0) why.push_back(fmt::format("{} colour(s)", colorsBought));
  _counts.purchases += upgradesBought + colorsBought;
  Expect(now.coins >= 0, "coins never below 0", fmt::format("{} coins", now.coins));
  Expect(now.coins - was.coins == designed, "every change of coins is matched to exactly one designed event",
         fmt::format("{} -> {} ({:+}), designed {:+} ({})", was.coins, now.coins, now.coins - was.coins, designed,
                     why.empty() ? std::string("nothing") : fmt::format("{}", fmt::join(why, ", "))));

  // A purchase is one press of its own button, reported once.
  const int upgradePresses = _clicks.contains("UpgradeButton") ? _clicks.at("UpgradeButton") : 0;
  const int colorPresses = _clicks.contains("BuyColorButton") ? _clicks.at("BuyColorButton") : 0;
  Expect(upgradesBought <= upgradePresses && colorsBought <= colorPresses, "a purchase is one press",
         fmt::format("{} upgrade(s) for {} press(es), {} colour(s) for {} press(es)", upgradesBought, upgradePresses,
                     colorsBought, colorPresses));
  Expect(seen.upgradeBuys == upgradesBought && seen.colorBuys == colorsBought, "each purchase is reported once",
         fmt::format("{} upgrade and {} colour report(s) for {} and {} bought", seen.upgradeBuys, seen.colorBuys,
                     upgradesBought, colorsBought));
  Expect(seen.shops <= 1, "one press of a button has at most one effect",
         fmt::format("{} shop openings in one frame", seen.shops));

  // A rating is one press of the rate button.
  const int ratePresses = _clicks.contains("RateButton") ? _clicks.at("RateButton") : 0;
  _promptsOpened += seen.promptsOpened;
  _counts.ratings += seen.rated;
  Expect(seen.rated <= ratePresses, "each rating press gives at most one \"Game rated\"",
         fmt::format("{} \"Game rated\" for {} press(es) of rate", seen.rated, ratePresses));

  if (seen.multiplied > 0) {
    _counts.multiplies += seen.multiplied;
    _multipliesThisGift += seen.multiplied;
    now.giftMultiplied = true;
    Expect(_multipliesThisGift <= 1, "a gift is multiplied at most once", "a gift multiplied twice");
  }
  _ledger = std::move(now);
}

void MonkeyChecks::CheckGiftPanel() {
  SceneObject* panel = _game->runtime().scene().Find("GiftPanel");
  if (panel == nullptr || !RectTransform::IsShown(*panel)) return;
  // A gift belongs to a completed area until it is taken; the panel still shows it while it pays out, when
  // the next area is already stored.
  if (_ledger.stage != Constants::STAGES_PER_AREA || _game->logic().gameUI->IsGiftBeingCollected()) return;
  const GiftContent* gift = _game->logic().gameUI->giftContent.Get();
  const Label* label = gift != nullptr ? gift->text.Get() : nullptr;
  const std::optional<std::int32_t> amount = label != nullptr ? AmountOn(*label) : std::nullopt;
  if (!amount) return;
  const std::int32_t area = _ledger.area;
  if (_ledger.giftOnShow && _ledger.giftOnShow->first == area && _ledger.giftOnShow->second != *amount) {
    const bool multiplied =
        _ledger.giftMultiplied && *amount == _ledger.giftOnShow->second * GiftContent::AD_MULTIPLIER;
    Expect(multiplied, "an opened gift keeps its amount until it is collected",
           fmt::format("area {}'s gift showed {}, now {}", area, _ledger.giftOnShow->second, *amount));
  }
  _ledger.giftOnShow = std::pair{area, *amount};
}

bool MonkeyChecks::Shown(const char* name) const {
  SceneObject* o = _game->runtime().scene().Find(name);
  return o != nullptr && RectTransform::IsShown(*o);
}

bool MonkeyChecks::FullyShown(const char* name) const {
  SceneObject* o = _game->runtime().scene().Find(name);
  const Button* button = o != nullptr ? o->GetComponent<Button>() : nullptr;
  return button != nullptr && button->IsFullyShown();
}

void MonkeyChecks::CheckMenu() {
  const bool menuUp = _state == GameLogic::MENU && (Shown("Menu") || Shown("Shop"));
  if (!menuUp) {
    _menuShownSince = -1.0f;
    return;
  }
  if (_menuShownSince < 0.0f) _menuShownSince = now();
  if (now() - _menuShownSince < MENU_GRACE_SECONDS) return;
  const GameRenderer& renderer = *_game->logic().gameRenderer;
  Expect(!renderer.currentObject && renderer.spawnedObjects.empty(),
         "nothing of a stage shows over the menu or the shop", "pieces of the stage are still in play");
  for (const char* name : STAGE_WIDGETS) {
    Expect(!Shown(name), "nothing of a stage shows over the menu or the shop", fmt::format("{} is on screen", name));
  }
  if (SceneObject* bonuses = _game->runtime().scene().Find("BonusTexts")) {
    for (SceneObject* text : bonuses->children()) {
      Expect(!RectTransform::IsShown(*text), "nothing of a stage shows over the menu or the shop",
             "a bonus text is on screen");
    }
  }
}

void MonkeyChecks::CheckProgress() {
  GameLogic& logic = _game->logic();
  // The slow motion of a failure lasts until its reload, a second of real time.
  const Clock& clock = _game->runtime().clock();
  if (clock.timeScale() == 1.0f) {
    _slowSince = -1.0f;
  } else if (_slowSince < 0.0f) {
    _slowSince = clock.realtimeSinceStartup();
  }
  Expect(_slowSince < 0.0f || clock.realtimeSinceStartup() - _slowSince <= SLOW_MOTION_SECONDS,
         "game time runs at its normal pace again after a failure",
         fmt::format("scale {:.2f} for {:.1f} s", clock.timeScale(), clock.realtimeSinceStartup() - _slowSince));
  const float inState = now() - _stateSince;
  Expect(_state != GameLogic::LOADING || inState <= OFFER_SECONDS, "the game never sits in LOADING",
         fmt::format("{:.1f} s in LOADING", inState));
  if (Playing(_state) && !logic.gameRenderer->currentObject) {
    if (_noObjectSince < 0.0f) _noObjectSince = now();
  } else {
    _noObjectSince = -1.0f;
  }
  Expect(_noObjectSince < 0.0f || now() - _noObjectSince <= OFFER_SECONDS,
         "in a playing state an object is offered within a few seconds",
         fmt::format("nothing offered for {:.1f} s", now() - _noObjectSince));
  if (_game->adShowing()) return;  // the ad owns the screen meanwhile
  if (_state == GameLogic::LEVEL_COMPLETED && inState > WAITING_SECONDS) {
    Expect(Shown("NextButton") || Shown("RateUsDialog"), "a completed stage shows its way on",
           fmt::format("{:.1f} s completed with neither next nor the prompt", inState));
  }
  if (_state == GameLogic::OPENING_GIFT) {
    if (_clicks.contains("NextButton")) _openPressedAt = now();
    const bool opening = _openPressedAt >= 0.0f && now() - _openPressedAt <= OPENING_SECONDS;
    if (inState > WAITING_SECONDS && !opening) {
      SceneObject* caption = _game->runtime().scene().Find("NextText");
      const Label* label = caption != nullptr ? caption->GetComponent<Label>() : nullptr;
      const bool offersOpen = FullyShown("NextButton") && label != nullptr && label->text == "OPEN";
      Expect(offersOpen || Shown("GiftPanel"), "an area's end always offers OPEN or the reward panel",
             fmt::format("{:.1f} s at the area's end with neither", inState));
    }
    return;
  }
  // Collecting takes the panel away a moment before the flow moves on; it must move on then.
  const bool collecting = _state == GameLogic::GIFT_OPENED && logic.gameUI->IsGiftBeingCollected();
  if (!collecting) {
    _collectingSince = -1.0f;
  } else if (_collectingSince < 0.0f) {
    _collectingSince = now();
  }
  Expect(_collectingSince < 0.0f || now() - _collectingSince <= COLLECT_SECONDS,
         "a collected gift moves on to the next area", fmt::format("{:.1f} s collecting", now() - _collectingSince));
  if (_state == GameLogic::GIFT_OPENED && inState > WAITING_SECONDS && !collecting) {
    Expect(Shown("GiftPanel"), "an opened gift shows its reward",
           fmt::format("{:.1f} s opened with no reward panel", inState));
  }
}

void MonkeyChecks::CheckAds() {
  const bool showing = _game->adShowing();
  if (showing && !_adWasShowing) ++_adsThisSession;
  _adWasShowing = showing;
  if (_adsRecoveryChecked || !_networkUpAllSession || now() - _armedAt < AD_READY_SECONDS) return;
  _adsRecoveryChecked = true;
  const Advertising* ads = Singleton::Get<Advertising>();
  Expect(_adsThisSession > 0 || (ads != nullptr && ads->IsRewardedAdAvailable()),
         "a launch with the ad service up has a rewarded ad ready",
         fmt::format("none ready {:.0f} s after the start", AD_READY_SECONDS));
}

}  // namespace isle
