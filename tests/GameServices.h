#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "TestRuntime.h"
#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/device/RecordingVibrator.h"
#include "platform/services/LocalAdProvider.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "scene/GameScene.h"
#include "scene/ServicesBuilder.h"
#include "services/GameStorage.h"
#include "services/QualityManager.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "services/Vibrator.h"

namespace isle::test {

/// The game's own services object (ServicesBuilder, exactly as the scene builds it) on the run's local ad
/// provider and analytics sink, set to answer at once. Once started, analytics is initialised and an ad of
/// each kind is loaded, so what a component reports is really sent and what it asks of the ads really plays.
struct GameServices {
  /// Ads that load at once and succeed.
  static GameSceneSettings Instant() { return {.adsLoad = true, .adLoadSeconds = 0.0f}; }

  /// The game's services object alone, for a test that runs its own runtime or loads a scene.
  static SceneObject& Build(Scene& scene, const GameSceneSettings& settings = Instant()) {
    return ServicesBuilder::Build(scene, settings);
  }

  /// `start` false: built but not yet stepped, so a test can change the services before they start.
  explicit GameServices(TestRuntime& test, GameSceneSettings settings = Instant(), bool start = true)
      : t(test),
        analytics(PrepareAnalytics(test.runtime)),
        ads(PrepareAds(test.runtime)),
        object(ServicesBuilder::Build(test.runtime.scene(), settings)),
        gs(*object.GetComponent<GameStorage>()),
        sound(*object.GetComponent<SoundManager>()),
        audio(*object.GetComponent<AudioSource>()),
        business(*object.GetComponent<Business>()),
        advertising(*object.GetComponent<Advertising>()),
        vibrator(*object.GetComponent<Vibrator>()),
        quality(*object.GetComponent<QualityManager>()),
        device(test.runtime.Shared<Device>()) {
    if (start) Start();
  }

  /// The first frame (the services' start steps), then what their workers report.
  void Start() {
    t.Frames(1);
    Settle();
  }
  /// Lets the services' workers finish and delivers what they produced.
  void Settle() {
    analytics.WaitUntilIdle();
    ads.WaitUntilIdle();
    t.Frames(1);
  }

  /// How often the clip has been played so far.
  int nPlayed(std::string_view clip) const {
    int n = 0;
    for (const AudioSource::Played& played : audio.played()) n += played.clip == clip;
    return n;
  }
  /// The events of that name sent so far.
  std::vector<LocalAnalyticsSink::Event> Events(std::string_view name) const {
    std::vector<LocalAnalyticsSink::Event> found;
    for (const auto& event : analytics.events()) {
      if (event.name == name) found.push_back(event);
    }
    return found;
  }
  /// The vibration pulses so far, in milliseconds.
  const std::vector<std::int64_t>& pulses() const { return device.recordingVibrator().pulses(); }

  TestRuntime& t;
  LocalAnalyticsSink& analytics;
  LocalAdProvider& ads;
  SceneObject& object;
  GameStorage& gs;
  SoundManager& sound;
  AudioSource& audio;
  Business& business;
  Advertising& advertising;
  Vibrator& vibrator;
  QualityManager& quality;
  Device& device;

 private:
  static LocalAnalyticsSink& PrepareAnalytics(Runtime& runtime) {
    auto& sink = runtime.Shared<LocalAnalyticsSink>();
    sink.initializeSeconds = 0.0f;
    return sink;
  }
  static LocalAdProvider& PrepareAds(Runtime& runtime) {
    auto& provider = runtime.Shared<LocalAdProvider>();
    provider.initializeSeconds = 0.0f;
    return provider;
  }
};

}  // namespace isle::test
