#include "platform/device/Device.h"

#include <algorithm>

#include <SDL.h>

#include "platform/device/ControllerRumbleVibrator.h"
#include "platform/device/RecordingVibrator.h"

namespace isle {

namespace {

/// Live devices, oldest first. Tests may hold several runs at once; the newest is the current one.
std::vector<Device*>& LiveDevices() {
  static std::vector<Device*> devices;
  return devices;
}

std::uint64_t nextGeneration = 1;

}  // namespace

Device::Device(Runtime& /*runtime*/)
    : _generation(nextGeneration++), _recording(std::make_shared<RecordingVibrator>()) {
  LiveDevices().push_back(this);
}

Device::~Device() { std::erase(LiveDevices(), this); }

Device* Device::Current() {
  const auto& devices = LiveDevices();
  return devices.empty() ? nullptr : devices.back();
}

void Device::SetMode(Mode mode) { _mode = mode; }

std::shared_ptr<SystemVibrator> Device::GetSystemService(std::string_view name) {
  ++_nSystemServiceRequests;
  if (name != "vibrator") return nullptr;
  if (_mode == Mode::HEADLESS) return _recording;
  if (!_rumble) _rumble = std::make_shared<ControllerRumbleVibrator>();
  return _rumble;
}

void Device::OpenURL(const std::string& url) {
  _openedURLs.push_back(url);
  // The browser's answer is not ours to report: failures stay silent.
  if (_mode == Mode::WINDOW) SDL_OpenURL(url.c_str());
}

}  // namespace isle
