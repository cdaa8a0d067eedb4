// Costs of the game's persistent storage: a preference read (the game flow reads a setting every frame), what
// a preference write stalls the main thread (the commit itself runs on the store's writer thread), and the
// durable commit that thread does for each change. Area loading is measured in ContentBench.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"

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
  ScratchStore() : _store(_dir.path / "prefs.sqlite", _log) {
    _log.SetStderrEnabled(false);
    // The keys a real install holds, so the lookup runs on a map of the real size.
    for (const char* key : {"currentArea", "currentStage", "coins", "nIslandUpgrades", "soundEnabled",
                            "vibrationEnabled", "highQuality", "gameRated"}) {
      _store.SetInt(key, 1);
    }
    for (const char* key : {"baseColor_r", "baseColor_g", "baseColor_b"}) _store.SetFloat(key, 1.0f);
  }

  isle::PrefStore& prefs() { return _store; }

 private:
  ScratchDir _dir;
  isle::Log _log;
  isle::PrefStore _store;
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

// What the frame waits for: the write to memory and the hand-over to the writer thread.
void BM_PrefWriteStall(benchmark::State& state) {
  ScratchStore scratch;
  std::int32_t coins = 0;
  for (auto _ : state) scratch.prefs().SetInt("coins", ++coins);
  scratch.prefs().Flush();
}
BENCHMARK(BM_PrefWriteStall)->Unit(benchmark::kMicrosecond);

// One change written and synced to the disk, as the writer thread does it; this is what every write cost the
// main thread while commits ran there.
void BM_PrefWriteDurable(benchmark::State& state) {
  ScratchStore scratch;
  std::int32_t coins = 0;
  for (auto _ : state) {
    scratch.prefs().SetInt("coins", ++coins);
    scratch.prefs().Flush();
  }
}
BENCHMARK(BM_PrefWriteDurable)->Unit(benchmark::kMicrosecond);

double Percentile(std::vector<double> sorted, double fraction) {
  std::sort(sorted.begin(), sorted.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

// The stall of each write the way play makes them: a stage's change (stage index and bonus in one batch) now
// and then, while frames go on. Each write is timed on its own, so the tail shows, which a mean hides.
void PrintWriteStall() {
  ScratchStore scratch;
  isle::PrefStore& prefs = scratch.prefs();
  constexpr int N_WRITES = 2000;
  std::vector<double> stallMs;
  std::vector<double> durableMs;
  stallMs.reserve(N_WRITES);
  durableMs.reserve(N_WRITES / 10);
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (int i = 1; i <= N_WRITES; ++i) {
    const auto start = Clock::now();
    if (i % 2 == 0) {
      const auto batch = prefs.BeginBatch();
      prefs.SetInt("currentStage", i % 3);
      prefs.SetInt("coins", i);
    } else {
      prefs.SetInt("coins", i);
    }
    stallMs.push_back(ms(Clock::now() - start));
    if (i % 10 == 0) {
      // Now and then a write waits for its commit, as every write did when commits ran on the main thread.
      const auto durableStart = Clock::now();
      prefs.SetInt("currentArea", i);
      prefs.Flush();
      durableMs.push_back(ms(Clock::now() - durableStart));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));  // the rest of a frame
  }
  std::printf(
      "\nmain-thread stall per preference write (%d writes, goal p99 < 0.5 ms): p50 %.4f ms, p99 %.4f ms, "
      "max %.4f ms\n",
      N_WRITES, Percentile(stallMs, 0.5), Percentile(stallMs, 0.99), Percentile(stallMs, 1.0));
  std::printf(
      "durable commit of one change (the stall per write when commits ran on the main thread, %zu "
      "commits): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
      durableMs.size(), Percentile(durableMs, 0.5), Percentile(durableMs, 0.99), Percentile(durableMs, 1.0));
  // The lines scripts/bench puts in its table.
  std::printf("figure: durable write stall, p99: %.4f ms\n", Percentile(stallMs, 0.99));
  std::printf("figure: durable commit on the writer thread, p99: %.3f ms\n", Percentile(durableMs, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintWriteStall();
  return 0;
}
