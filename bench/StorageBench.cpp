// Costs of the game's persistent storage: a preference read (the game flow reads a setting every frame), a
// durable preference write (each Set commits and syncs before it returns).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Log.h"
#include "platform/PrefStore.h"

namespace {

namespace fs = std::filesystem;

// Removed last, after the store in it has closed.
struct ScratchDir {
  ScratchDir() : path(fs::temp_directory_path() / ("islestack-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(path);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// The store's file lives on the temp directory's disk, so the write figure is that disk's sync time.
class ScratchStore {
 public:
  ScratchStore() : store(dir.path / "prefs.sqlite", log) {
    log.SetStderrEnabled(false);
    // The keys a real install holds, so the lookup runs on a map of the real size.
    for (const char* key : {"currentArea", "currentStage", "coins", "nIslandUpgrades", "soundEnabled",
                            "vibrationEnabled", "highQuality", "gameRated"}) {
      store.SetInt(key, 1);
    }
    for (const char* key : {"baseColor_r", "baseColor_g", "baseColor_b"}) store.SetFloat(key, 1.0f);
  }

  isle::PrefStore& prefs() { return store; }

 private:
  ScratchDir dir;
  isle::Log log;
  isle::PrefStore store;
};

void BM_PrefRead(benchmark::State& state) {
  ScratchStore scratch;
  for (auto _ : state) benchmark::DoNotOptimize(scratch.prefs().GetInt("highQuality", 1));
}
BENCHMARK(BM_PrefRead);

void BM_PrefReadMissingKey(benchmark::State& state) {
  ScratchStore scratch;
  for (auto _ : state) benchmark::DoNotOptimize(scratch.prefs().GetFloat("neverWritten", 1.0f));
}
BENCHMARK(BM_PrefReadMissingKey);

void BM_PrefWriteDurable(benchmark::State& state) {
  ScratchStore scratch;
  std::int32_t coins = 0;
  for (auto _ : state) scratch.prefs().SetInt("coins", ++coins);
}
BENCHMARK(BM_PrefWriteDurable)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------------------
// Area load: the benchmark of loading an area file goes here. Not written yet; it belongs with the area
// loader.
// ---------------------------------------------------------------------------------------------------------

}  // namespace

BENCHMARK_MAIN();
