#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace isle {

class RecordingVibrator;
class Runtime;
class SystemVibrator;

/// The device the game runs on, as the game's device services reach it: its system services (the vibrator)
/// and opening an address in the browser. One per run: runtime.Shared<Device>(). Whether it is the device of
/// a window or of a run without one is a setting, HEADLESS unless the window entry says otherwise before the
/// scene is built. Main loop only.
class Device {
 public:
  enum class Mode {
    HEADLESS,  ///< pulses are recorded, addresses are recorded only
    WINDOW,    ///< pulses rumble a game controller, addresses open in the browser
  };

  explicit Device(Runtime& runtime);
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device();

  /// The device of the newest run still going, or nullptr. Like a phone's current activity, it is what a
  /// static bridge to the system (AndroidVibrator) asks for services.
  static Device* Current();

  Mode mode() const { return _mode; }
  /// Chooses what the device talks to. Services handed out earlier keep talking to what they had.
  void SetMode(Mode mode);
  /// Tells runs apart: each device gets a new number, never reused within the process.
  std::uint64_t generation() const { return _generation; }

  /// The system service of that name: "vibrator" gives the vibrator of this run (recording when headless,
  /// controller rumble in the window); any other name gives nullptr. It lives as long as someone holds it.
  std::shared_ptr<SystemVibrator> GetSystemService(std::string_view name);
  /// GetSystemService calls so far, answered or not.
  int nSystemServiceRequests() const { return _nSystemServiceRequests; }
  /// The vibrator of runs without a window, with the pulses it received.
  const RecordingVibrator& recordingVibrator() const { return *_recording; }

  /// Opens `url` in the browser (in the window) and records it; the address is handed over unchecked and
  /// nothing is reported back.
  void OpenURL(const std::string& url);
  /// Every address opened so far, oldest first.
  const std::vector<std::string>& openedURLs() const { return _openedURLs; }

 private:
  Mode _mode = Mode::HEADLESS;
  std::uint64_t _generation;
  int _nSystemServiceRequests = 0;
  std::shared_ptr<RecordingVibrator> _recording;
  std::shared_ptr<SystemVibrator> _rumble;  ///< made on the first request in the window
  std::vector<std::string> _openedURLs;
};

}  // namespace isle
