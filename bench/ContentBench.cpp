// Area loading as the game does it when play moves on to the next area: one shipped file read and parsed,
// and one random area generated from its index.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "content/ContentError.h"
#include "content/LevelLoader.h"
#include "content/Levels.h"
#include "platform/foundation/Random.h"
#include "platform/scene/Runtime.h"

namespace isle {
namespace {

/// A runtime on a throwaway data directory that reads the shipped assets through the default roots.
struct BenchRuntime {
  BenchRuntime()
      : dataDir(std::filesystem::temp_directory_path() / ("islestack-contentbench-" + std::to_string(::getpid()))),
        runtime(RuntimeConfig{.dataDir = dataDir, .logToStderr = false}),
        loader(runtime.scene().CreateObject("GameLogic").AddComponent<LevelLoader>()) {}
  ~BenchRuntime() {
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }

  std::filesystem::path dataDir;
  Runtime runtime;
  LevelLoader& loader;
};

void BM_GetAreaFromFile(benchmark::State& state) {
  BenchRuntime bench;
  try {
    bench.loader.GetArea(7);
  } catch (const ContentError& error) {
    state.SkipWithError(error.what());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(bench.loader.GetArea(7));
}
BENCHMARK(BM_GetAreaFromFile);

void BM_GetRandomArea(benchmark::State& state) {
  BenchRuntime bench;
  for (auto _ : state) benchmark::DoNotOptimize(bench.loader.GetArea(25));
}
BENCHMARK(BM_GetRandomArea);

void BM_GenerateRandomLevel(benchmark::State& state) {
  Random random;
  std::int32_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(Levels::GenerateRandomLevel(random, seed++, 4, 10, true));
}
BENCHMARK(BM_GenerateRandomLevel);

}  // namespace
}  // namespace isle

BENCHMARK_MAIN();
