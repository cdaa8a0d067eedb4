#include "harness/GameSession.h"

#include <chrono>

#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "platform/AudioSource.h"
#include "platform/Device.h"
#include "platform/HeadlessAdPresenter.h"
#include "platform/LocalAdProvider.h"
#include "platform/LocalAnalyticsSink.h"
#include "platform/Log.h"
#include "platform/RecordingVibrator.h"
#include "platform/ui/UiSystem.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "ui/AdPanel.h"

namespace isle {

namespace {
// Returns as soon as the services are idle; the bound only matters on a starved machine.
constexpr std::chrono::milliseconds kServiceWait{3000};
}

GameSession::GameSession(Options options) : options_(std::move(options)) {
  runtime_ = std::make_unique<Runtime>(RuntimeConfig{.dataDir = options_.dataDir, .assetRoots = options_.assetRoots, .logToStderr = options_.logToStderr});
  if (options_.waitForServices) {
    // Without a window nothing is gained by waiting for the services in real time: let them answer at once
    // and wait for the answer after each frame, so that a run plays the same on any machine.
    auto& ads = runtime_->Shared<LocalAdProvider>();
    ads.initializeSeconds = 0.0f;
    options_.scene.adLoadSeconds = 0.0f;
  }
  if (options_.prepare) options_.prepare(*runtime_);
  runtime_->Shared<UiSystem>();
  scene_ = GameScene::Build(runtime_->scene(), options_.scene);
  runtime_->scene().FlushCreated();
}

GameSession::~GameSession() = default;

void GameSession::Step() { Step(options_.frameSeconds); }

void GameSession::Step(float realSeconds) {
  runtime_->Step(realSeconds);
  if (options_.waitForServices) {
    runtime_->Shared<LocalAdProvider>().WaitUntilIdle(kServiceWait);
    runtime_->Shared<LocalAnalyticsSink>().WaitUntilIdle(kServiceWait);
  }
}

void GameSession::Frames(int n) {
  for (int i = 0; i < n; ++i) Step();
}

void GameSession::RunFor(float seconds) {
  const int frames = static_cast<int>(seconds / options_.frameSeconds + 0.5f);
  Frames(frames);
}

bool GameSession::RunUntil(const std::function<bool()>& done, float seconds) {
  const int frames = static_cast<int>(seconds / options_.frameSeconds + 0.5f);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

void GameSession::Tap() {
  Input& input = runtime_->input();
  const glm::vec2 middle = input.screenSize() * glm::vec2(0.5f, 0.55f);
  input.PointerDown(middle);
  Step();
  input.PointerUp(middle);
}

bool GameSession::Press(std::string_view control) { return runtime_->Shared<UiSystem>().Press(control); }

void GameSession::Back() { runtime_->input().PressBack(); }

AdPanel* GameSession::adPanel() const {
  SceneObject* panel = runtime_->scene().Find("AdPanel");
  return panel != nullptr ? panel->GetComponent<AdPanel>() : nullptr;
}

void GameSession::FinishAd() {
  const float countdown = static_cast<float>(runtime_->Shared<LocalAdProvider>().rewardedCountdownSeconds);
  RunUntil([this] { return adPanel() == nullptr || !adPanel()->showing() || adCountdownDone(); }, countdown + 1.0f);
}

bool GameSession::adCountdownDone() const { return adPanel() != nullptr && adPanel()->countdownFinished(); }

void GameSession::CloseAd() { Press("AdClose"); }

bool GameSession::adShowing() const { return adPanel() != nullptr && adPanel()->showing(); }

GameLogic& GameSession::logic() { return *scene_.gameLogic; }
GameRenderer& GameSession::renderer() { return *scene_.gameRenderer; }
GameStorage& GameSession::storage() { return Singleton::Require<GameStorage>(); }
LocalAnalyticsSink& GameSession::analytics() { return runtime_->Shared<LocalAnalyticsSink>(); }

std::vector<std::string> GameSession::logLines() const { return runtime_->log().lines(); }

std::vector<std::string> GameSession::sounds() const {
  std::vector<std::string> names;
  if (auto* source = Singleton::Get<AudioSource>()) {
    for (const auto& played : source->played()) names.push_back(played.clip);
  }
  return names;
}

std::vector<std::int64_t> GameSession::pulses() const {
  return runtime_->Shared<Device>().recordingVibrator().pulses();
}

}  // namespace isle
