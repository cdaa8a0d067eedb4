#include "platform/scene/Runtime.h"

#include <stdexcept>
#include <string>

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

std::filesystem::path Runtime::DefaultDataDir(std::string* why) {
  char* path = SDL_GetPrefPath("Islestack", "Islestack");
  if (path == nullptr) {
    if (why != nullptr) *why = SDL_GetError();
    return {};
  }
  std::filesystem::path result(path);
  SDL_free(path);
  return result;
}

namespace {
std::filesystem::path DataDirOrDefault(const std::filesystem::path& given) {
  if (!given.empty()) return given;
  std::string why;
  std::filesystem::path path = Runtime::DefaultDataDir(&why);
  if (path.empty()) throw std::runtime_error("the per-user preference directory could not be made: " + why);
  return path;
}
}  // namespace

Runtime::Runtime(RuntimeConfig config)
    : _dataDir(DataDirOrDefault(config.dataDir)),
      _resources(RootsOrDefault(std::move(config.assetRoots))),
      _lock(std::make_unique<DataDirLock>(_dataDir)),
      _log(std::make_unique<Log>(_dataDir)) {
  _log->SetStderrEnabled(config.logToStderr);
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
  for (std::size_t i = 0; i < _frameStartHooks.size(); ++i) {
    auto hook = _frameStartHooks[i];  // a copy: a hook may add hooks while it runs
    hook();
  }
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
