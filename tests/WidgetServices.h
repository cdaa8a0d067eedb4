#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TestRuntime.h"
#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/AudioSource.h"
#include "platform/Device.h"
#include "platform/LocalAdProvider.h"
#include "platform/LocalAnalyticsSink.h"
#include "platform/RecordingVibrator.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "services/Vibrator.h"

namespace isle::test {

/// The services object of the widget tests, built as the scene builds it, on the run's local ad provider and
/// analytics sink set to answer at once. Once constructed, analytics is initialised and a rewarded ad is
/// loaded, so what a widget reports is really sent and what it asks of the ads really plays.
struct WidgetServices {
  explicit WidgetServices(TestRuntime& test)
      : t(test),
        analytics(PrepareAnalytics(test.runtime)),
        ads(PrepareAds(test.runtime)),
        object(Build(test.runtime.scene())),
        gs(*object.GetComponent<GameStorage>()),
        sound(*object.GetComponent<SoundManager>()),
        audio(*object.GetComponent<AudioSource>()),
        business(*object.GetComponent<Business>()),
        advertising(*object.GetComponent<Advertising>()),
        device(test.runtime.Shared<Device>()) {
    sound.buttonClickClip = std::make_shared<AudioClip>(AudioClip{.name = "click"});
    sound.giftOpenClip = std::make_shared<AudioClip>(AudioClip{.name = "giftOpen"});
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
  Device& device;

 private:
  static LocalAnalyticsSink& PrepareAnalytics(Runtime& runtime) {
    auto& sink = runtime.Shared<LocalAnalyticsSink>();
    sink.initializeSeconds = 0.0f;
    return sink;
  }
  static LocalAdProvider& PrepareAds(Runtime& runtime) {
    auto& provider = runtime.Shared<LocalAdProvider>();
    provider.loadSeconds = 0.0f;
    provider.initializeSeconds = 0.0f;
    return provider;
  }
  static SceneObject& Build(Scene& scene) {
    SceneObject& services = scene.CreateObject("Services");
    services.AddComponent<Singleton>();
    services.AddComponent<AudioSource>();
    services.AddComponent<SoundManager>();
    services.AddComponent<GameStorage>();
    services.AddComponent<Vibrator>();
    services.AddComponent<Advertising>();
    services.AddComponent<Business>();
    return services;
  }
};

}  // namespace isle::test
