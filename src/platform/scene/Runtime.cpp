/*
 * Owns the services of a running game, brings them up in order of need and drives them once per
 * frame. The data directory is settled and locked first, since the log and the preferences live in
 * it, and the scene is made last, when the services it can reach exist. Open reports a directory
 * failure as a result, while the public constructor throws it.
 */
#include "platform/scene/Runtime.h"

#include <stdexcept>
#include <string>
#include <utility>

#include <SDL.h>

#include "platform/os/DataDirLock.h"
#include "platform/os/Log.h"
#include "platform/scene/PhysicsScene.h"
#include "platform/store/PrefStore.h"

namespace isle {

namespace {
std::vector<std::filesystem::path> RootsOrDefault(std::vector<std::filesystem::path> roots) {
  return roots.empty() ? Resources::DefaultRoots() : roots;
}
}  // namespace

Result<std::filesystem::path> Runtime::DefaultDataDir() {
  char* path = SDL_GetPrefPath("Islestack", "Islestack");
  if (path == nullptr) return Fail(SDL_GetError());
  std::filesystem::path result(path);
  // SDL allocated the string, so it is freed with SDL_free, after the path has copied it.
  SDL_free(path);
  return result;
}

Result<Runtime::TakenDir> Runtime::Take(const std::filesystem::path& given) {
  std::filesystem::path path = given;
  if (path.empty()) {
    auto made = DefaultDataDir();
    if (!made) return Fail("the per-user preference directory could not be made: " + made.error());
    path = std::move(*made);
  }
  auto lock = DataDirLock::Take(path);
  if (!lock) return Fail(lock.error());
  // Path and lock travel together, so the constructor receives a directory already locked.
  return TakenDir{std::move(path), std::move(*lock)};
}

Runtime::TakenDir Runtime::TakeOrThrow(const std::filesystem::path& given) {
  auto taken = Take(given);
  if (!taken) throw std::logic_error(taken.error());
  return std::move(*taken);
}

Result<std::unique_ptr<Runtime>> Runtime::Open(RuntimeConfig config) {
  auto taken = Take(config.dataDir);
  if (!taken) return Fail(taken.error());
  return std::unique_ptr<Runtime>(new Runtime(std::move(*taken), std::move(config)));
}

Runtime::Runtime(RuntimeConfig config) : Runtime(TakeOrThrow(config.dataDir), std::move(config)) {}

Runtime::Runtime(TakenDir dir, RuntimeConfig&& config)
    : _dataDir(std::move(dir.path)),
      _resources(RootsOrDefault(std::move(config.assetRoots))),
      _lock(std::move(dir.lock)),
      _log(std::make_unique<Log>(_dataDir)) {
  _log->SetStderrEnabled(config.logToStderr);
  // A lock can be returned with a reason why it does not hold; the game then runs on with a
  // warning.
  if (!_lock->reason().empty())
    _log->Warn("Data directory not locked against other copies of the game: " + _lock->reason());
  _prefs = std::make_unique<PrefStore>(_dataDir / "prefs.sqlite", *_log);
  _physics = std::make_unique<PhysicsScene>();
  _scene = std::make_unique<Scene>(*this);
}

Runtime::~Runtime() {
  // The scene goes first: its components may still reach the services below while they are torn down.
  _scene.reset();
  _shared.clear();
}

void Runtime::Step(float realSeconds) {
  _clock.Advance(realSeconds);
  _scene->RunStarts();
  // The size is read on each pass, so a hook appended by another hook still runs this frame.
  for (std::size_t i = 0; i < _frameStartHooks.size(); ++i) {
    auto hook = _frameStartHooks[i];  // a copy: a hook may add hooks while it runs
    hook();
  }
  // Physics runs before the updates, so OnUpdate sees this frame's simulated poses; destroyed
  // objects are flushed only after updates, scheduler and tweens have run.
  _physics->Step(_clock.deltaTime());
  _scene->RunUpdates();
  _scheduler.Tick();
  _tweener.Tick(_clock.deltaTime());
  _scene->FlushDestroyed();
  _input.EndFrame();
  _log->FlushIfDue();
}

void Runtime::LoadScene(const std::function<void(Scene&)>& build) {
  _scene->DestroyAllButPersistent();
  build(*_scene);
  _scene->FlushCreated();
}

}  // namespace isle
