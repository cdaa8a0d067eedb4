/*
 * Builds the game's scene on a runtime and drives it frame by frame, feeding it pointer input as a
 * player would. Construction fixes the service timings first, then runs the prepare hook, then
 * builds the scene from the adjusted settings. Frames all go through Step(float), which advances
 * the runtime and then, when asked to, waits for ads and analytics; the running, tapping and
 * pressing helpers are built on it. Input is set between frames, so a gesture is complete only
 * once enough frames have followed it.
 */
#include "harness/GameSession.h"

#include <chrono>

#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/device/RecordingVibrator.h"
#include "platform/os/Log.h"
#include "platform/services/HeadlessAdPresenter.h"
#include "platform/services/LocalAdProvider.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "ui/AdPanel.h"

namespace isle {

namespace {
// Returns as soon as the services are idle; the bound only matters on a starved machine.
constexpr std::chrono::milliseconds SERVICE_WAIT{3000};
}  // namespace

RuntimeConfig GameSession::ConfigOf(const Options& options) {
  return RuntimeConfig{
      .dataDir = options.dataDir, .assetRoots = options.assetRoots, .logToStderr = options.logToStderr};
}

Result<std::unique_ptr<GameSession>> GameSession::Open(Options options) {
  auto runtime = Runtime::Open(ConfigOf(options));
  if (!runtime) return Fail(runtime.error());
  // The options are moved only here, after ConfigOf has read them, and a failed runtime returns
  // earlier, so no scene is built for it.
  return std::unique_ptr<GameSession>(new GameSession(std::move(*runtime), std::move(options)));
}

// The delegated constructor takes the options by rvalue reference, so nothing is moved out of them
// until its body of initialisers runs; ConfigOf reads them whole whichever argument is evaluated
// first.
GameSession::GameSession(Options options)
    : GameSession(std::make_unique<Runtime>(ConfigOf(options)), std::move(options)) {}

GameSession::GameSession(std::unique_ptr<Runtime> runtime, Options&& options)
    : _options(std::move(options)), _runtime(std::move(runtime)) {
  if (_options.waitForServices) {
    // Without a window nothing is gained by waiting for the services in real time: let them answer at once
    // and wait for the answer after each frame, so that a run plays the same on any machine.
    auto& ads = _runtime->Shared<LocalAdProvider>();
    ads.initializeSeconds = 0.0f;
    // Has to be set before GameScene::Build below, which is handed these scene settings.
    _options.scene.adLoadSeconds = 0.0f;
  }
  if (_options.prepare) _options.prepare(*_runtime);
  _runtime->Shared<UiSystem>();
  _scene = GameScene::Build(_runtime->scene(), _options.scene);
  _runtime->scene().FlushCreated();
}

GameSession::~GameSession() = default;

void GameSession::Step() { Step(_options.frameSeconds); }

void GameSession::Step(float realSeconds) {
  _runtime->Step(realSeconds);
  if (_options.waitForServices) {
    _runtime->Shared<LocalAdProvider>().WaitUntilIdle(SERVICE_WAIT);
    _runtime->Shared<LocalAnalyticsSink>().WaitUntilIdle(SERVICE_WAIT);
  }
}

void GameSession::Frames(int n) {
  for (int i = 0; i < n; ++i) Step();
}

void GameSession::RunFor(float seconds) {
  // The added half rounds to the nearest frame, as the cast alone would drop one whenever the
  // division lands just below a whole number: 0.5 s at 1/60 s gives about 30.5, so 30 frames.
  const int frames = static_cast<int>(seconds / _options.frameSeconds + 0.5f);
  Frames(frames);
}

bool GameSession::RunUntil(const std::function<bool()>& done, float seconds) {
  const int frames = static_cast<int>(seconds / _options.frameSeconds + 0.5f);
  for (int i = 0; i < frames; ++i) {
    // Tested before stepping, so a condition that already holds costs no frame; the test after the
    // loop covers the last frame, and is the only one when `seconds` is 0.
    if (done()) return true;
    Step();
  }
  return done();
}

void GameSession::Tap() {
  Input& input = _runtime->input();
  const glm::vec2 middle = input.screenSize() * glm::vec2(0.5f, 0.55f);
  input.PointerDown(middle);
  Step();
  // The release is given after the frame that saw the press, so the caller must step once more to
  // end the tap.
  input.PointerUp(middle);
}

void GameSession::TapAt(glm::vec2 screenPixel) {
  Input& input = _runtime->input();
  input.PointerDown(screenPixel);
  Step();
  input.PointerUp(screenPixel);
}

bool GameSession::Press(std::string_view control) {
  auto& ui = _runtime->Shared<UiSystem>();
  Button* button = ui.FindButton(control);
  if (button == nullptr) return false;
  // The press may destroy its own button during the frames below, so a handle is kept rather than
  // trusting the raw pointer; a button gone by then makes the result false.
  const Handle<Button> aimed = button->handle<Button>();
  const std::size_t before = ui.pressesDelivered();
  TapAt(ui.CentreOf(*button));
  // TapAt leaves the release pending, and this frame delivers it.
  Step();

  // A tap may reach it more than once only through a fault; what counts is that the last press was its own.
  return ui.pressesDelivered() > before && aimed.Get() != nullptr && ui.lastPressed() == aimed.Get();
}

bool GameSession::PressWhenShown(std::string_view control, float seconds) {
  auto& ui = _runtime->Shared<UiSystem>();
  const bool shown = RunUntil(
      [&] {
        // Looked up afresh on each test, since the control may appear, or be replaced, while
        // frames run.
        Button* button = ui.FindButton(control);
        if (button == nullptr || !button->IsFullyShown()) return false;
        // Nothing on its way out still over it, either.
        const std::vector<Button*> hits = ui.HitTest(ui.CentreOf(*button));
        return !hits.empty() && hits.front() == button;
      },
      seconds);
  return shown && Press(control);
}

void GameSession::Back() { _runtime->input().PressBack(); }

AdPanel* GameSession::adPanel() const {
  SceneObject* panel = _runtime->scene().Find("AdPanel");
  return panel != nullptr ? panel->GetComponent<AdPanel>() : nullptr;
}

void GameSession::FinishAd() {
  const float countdown = static_cast<float>(_runtime->Shared<LocalAdProvider>().rewardedCountdownSeconds);
  // Ends at once when no ad shows. Otherwise the limit is one second past the countdown, so a 5 s
  // countdown gets at most 6 s of frames.
  RunUntil([this] { return adPanel() == nullptr || !adPanel()->showing() || adCountdownDone(); }, countdown + 1.0f);
}

bool GameSession::adCountdownDone() const { return adPanel() != nullptr && adPanel()->countdownFinished(); }

void GameSession::CloseAd() { Press("AdClose"); }

bool GameSession::adShowing() const { return adPanel() != nullptr && adPanel()->showing(); }

GameLogic& GameSession::logic() { return *_scene.gameLogic; }
GameRenderer& GameSession::renderer() { return *_scene.gameRenderer; }
GameStorage& GameSession::storage() { return Singleton::Require<GameStorage>(); }
LocalAnalyticsSink& GameSession::analytics() { return _runtime->Shared<LocalAnalyticsSink>(); }

std::vector<std::string> GameSession::logLines() const { return _runtime->log().lines(); }

std::vector<std::string> GameSession::sounds() const {
  std::vector<std::string> names;
  if (auto* source = Singleton::Get<AudioSource>()) {
    for (const auto& played : source->played()) names.push_back(played.clip);
  }
  return names;
}

std::vector<std::int64_t> GameSession::pulses() const {
  return _runtime->Shared<Device>().recordingVibrator().pulses();
}

}  // namespace isle
