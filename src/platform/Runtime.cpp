/*
 * Builds the services of one run and drives them frame by frame. Step advances the clock first,
 * then lets starts, hooks, physics, updates, delayed calls and tweens act, and releases destroyed
 * objects and clears input edges after them. LoadScene replaces everything but the persistent
 * objects.
 */
#include "platform/Runtime.h"

#include <SDL.h>

#include "platform/DataDirLock.h"
#include "platform/Log.h"
#include "platform/PhysicsScene.h"
#include "platform/PrefStore.h"

namespace isle {

namespace {
std::vector<std::filesystem::path> RootsOrDefault(std::vector<std::filesystem::path> roots) {
  return roots.empty() ? Resources::DefaultRoots() : roots;
}
}  // namespace

std::filesystem::path Runtime::DefaultDataDir() {
  char* path = SDL_GetPrefPath("Islestack", "Islestack");
  if (path == nullptr) return std::filesystem::current_path() / "data";
  std::filesystem::path result(path);
  // SDL allocated the string, so SDL has to free it; result holds its own copy.
  SDL_free(path);
  return result;
}

Runtime::Runtime(RuntimeConfig config)
    : dataDir_(config.dataDir.empty() ? DefaultDataDir() : config.dataDir),
      resources_(RootsOrDefault(std::move(config.assetRoots))),
      lock_(std::make_unique<DataDirLock>(dataDir_)),
      log_(std::make_unique<Log>(dataDir_)) {
  log_->SetStderrEnabled(config.logToStderr);
  if (!lock_->reason().empty())
    log_->Warn("Data directory not locked against other copies of the game: " + lock_->reason());
  prefs_ = std::make_unique<PrefStore>(dataDir_ / "prefs.sqlite", *log_);
  physics_ = std::make_unique<PhysicsScene>();
  scene_ = std::make_unique<Scene>(*this);
}

Runtime::~Runtime() {
  // The scene goes first: its components may still reach the services below while they are torn down.
  scene_.reset();
  shared_.clear();
}

void Runtime::Step(float realSeconds) {
  clock_.Advance(realSeconds);
  scene_->RunStarts();
  for (std::size_t i = 0; i < frameStartHooks_.size(); ++i) {
    auto hook = frameStartHooks_[i];  // a copy: a hook may add hooks while it runs
    hook();
  }
  physics_->Step(clock_.deltaTime());
  scene_->RunUpdates();
  scheduler_.Tick(clock_);
  tweener_.Tick(clock_.deltaTime());
  // Scene::Destroy only marks and queues, so an object destroyed earlier in the frame stays in
  // memory until here.
  scene_->FlushDestroyed();
  input_.EndFrame();
  log_->FlushIfDue();
}

void Runtime::LoadScene(const std::function<void(Scene&)>& build) {
  scene_->DestroyAllButPersistent();
  build(*scene_);
  // Components still pending after build get their OnCreate here; OnStart waits for RunStarts in
  // Step.
  scene_->FlushCreated();
}

}  // namespace isle
