// Which journal the preference store should keep, by what a stage's commit costs the flash: the bytes the
// commit hands to the file system (write() calls, from /proc/self/io), the most disk the store's files take
// at once, and the time. One commit is what a completed stage writes: three keys in one transaction, each
// synced (synchronous = FULL). The store keeps a WAL folded back every PrefStore::WAL_CHECKPOINT_PAGES pages.
// Run: build/release/StoreJournalBench

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store/PrefStore.h"

namespace {

namespace fs = std::filesystem;

std::int64_t BytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return 0;
}

std::int64_t DiskUse(const fs::path& dir) {
  std::int64_t total = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    total += static_cast<std::int64_t>((entry.file_size() + 4095) / 4096 * 4096);
  }
  return total;
}

// mode: the journal_mode; checkpointPages: wal_autocheckpoint (0: SQLite's default), -1: a checkpoint that
// truncates the WAL after every commit.
void Commits(benchmark::State& state, const char* mode, int checkpointPages) {
  const fs::path dir = fs::temp_directory_path() / ("islestack-journal-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  sqlite3* db = nullptr;
  sqlite3_open((dir / "prefs.sqlite").c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, (std::string("PRAGMA journal_mode = ") + mode).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  if (checkpointPages > 0) {
    sqlite3_exec(db, ("PRAGMA wal_autocheckpoint = " + std::to_string(checkpointPages)).c_str(), nullptr, nullptr,
                 nullptr);
  }
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs VALUES (?1, 'int', ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     -1, &upsert, nullptr);
  const std::int64_t before = BytesWritten();
  std::int64_t peak = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const char* key : {"currentArea", "currentStage", "coins"}) {
      sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
      sqlite3_bind_int64(upsert, 2, n);
      sqlite3_step(upsert);
      sqlite3_reset(upsert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (checkpointPages < 0) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    ++n;
    state.PauseTiming();
    peak = std::max(peak, DiskUse(dir));
    state.ResumeTiming();
  }
  state.counters["bytes_per_commit"] = static_cast<double>(BytesWritten() - before) / static_cast<double>(n);
  state.counters["peak_disk_bytes"] = static_cast<double>(peak);
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  fs::remove_all(dir);
}

BENCHMARK_CAPTURE(Commits, wal_default_checkpoint, "wal", 0)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Commits, wal_store_checkpoint, "wal", isle::PrefStore::WAL_CHECKPOINT_PAGES)
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Commits, wal_truncated_every_commit, "wal", -1)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Commits, rollback_persist, "persist", 0)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Commits, rollback_truncate, "truncate", 0)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Commits, rollback_delete, "delete", 0)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
