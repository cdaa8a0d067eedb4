#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/device/Input.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Result.h"
#include "platform/os/Clock.h"
#include "platform/os/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Scheduler.h"
#include "platform/scene/Tweener.h"

namespace isle {

class DataDirLock;
class Log;
class PhysicsScene;
class PrefStore;

/// Settings of one run of the runtime.
struct RuntimeConfig {
  /// Where the preference store and the log file live. Empty: SDL's per-user preference path.
  std::filesystem::path dataDir{};
  /// Asset roots in lookup order. Empty: Resources::DefaultRoots().
  std::vector<std::filesystem::path> assetRoots{};
  /// Copy log lines to stderr.
  bool logToStderr = true;
};

/// Our small game runtime: the clock, the scene, delayed calls, value animations, the shared random
/// generator, resources, the log and the preference store, stepped one frame at a time.
/// The frame: created components → start steps → physics and its events → per-frame steps → delayed calls → value
/// animations → destructions. Headless runs step it with a fixed real frame time, so a run is reproducible.
class Runtime {
 public:
  /// A run on the data directory, taken for this run before anything is written there. A failure saying
  /// why when the per-user directory cannot be made, or when this copy must not play on the directory:
  /// another copy of the game holds it, or it cannot be locked (DataDirLock::Take).
  static Result<std::unique_ptr<Runtime>> Open(RuntimeConfig config = {});
  /// The same for tests, tools and benches on a directory made for them, where not getting it is a fault of
  /// their own set-up, not of the player's machine: throws std::logic_error with Open's reason.
  explicit Runtime(RuntimeConfig config = {});
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  /// Runs one frame that lasted `realSeconds` of real time.
  void Step(float realSeconds);
  /// Adds a step run in every frame after the start steps and before physics (the UI's input), in the order
  /// added. Kept until the runtime ends.
  void AddFrameStartHook(std::function<void()> hook) { _frameStartHooks.push_back(std::move(hook)); }
  /// Destroys every object that is not persistent and builds a new scene with `build`.
  void LoadScene(const std::function<void(Scene&)>& build);

  Input& input() { return _input; }
  Clock& clock() { return _clock; }
  const Clock& clock() const { return _clock; }
  Scene& scene() { return *_scene; }
  Scheduler& scheduler() { return _scheduler; }
  Tweener& tweener() { return _tweener; }
  Random& random() { return _random; }
  Resources& resources() { return _resources; }
  Log& log() { return *_log; }
  PrefStore& prefs() { return *_prefs; }
  PhysicsScene& physics() { return *_physics; }
  const std::filesystem::path& dataDir() const { return _dataDir; }

  /// The one T of this run, made on first use as T(*this) and kept until the runtime ends. For the game's
  /// shared objects that outlive scenes but are not scene components.
  template <class T>
  T& Shared() {
    auto& slot = _shared[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>(*this);
    return *static_cast<T*>(slot.get());
  }

  /// The data directory used when none is given: SDL's per-user preference path, or a failure with SDL's
  /// reason when it cannot be made; never some other directory in its place.
  static Result<std::filesystem::path> DefaultDataDir();

 private:
  /// The data directory of a run, taken.
  struct TakenDir {
    std::filesystem::path path;
    std::unique_ptr<DataDirLock> lock;
  };
  static Result<TakenDir> Take(const std::filesystem::path& given);
  static TakenDir TakeOrThrow(const std::filesystem::path& given);
  Runtime(TakenDir dir, RuntimeConfig&& config);

  std::filesystem::path _dataDir;
  Clock _clock;
  Input _input;
  Random _random;
  Resources _resources;
  std::unique_ptr<DataDirLock> _lock;  ///< before everything that writes into the data directory
  std::unique_ptr<Log> _log;
  std::unique_ptr<PrefStore> _prefs;
  std::unique_ptr<PhysicsScene> _physics;
  Scheduler _scheduler{_clock};
  Tweener _tweener;
  std::unique_ptr<Scene> _scene;
  std::unordered_map<std::type_index, std::shared_ptr<void>> _shared;
  std::vector<std::function<void()>> _frameStartHooks;
};

}  // namespace isle
