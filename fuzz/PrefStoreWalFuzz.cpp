#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzRuntime.h"
#include "StoreKeys.h"
#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"

// The preference store on a sound file with any bytes as its WAL, as a kill or a bad disk may leave them:
// it opens (from the file and what of the WAL holds, from defaults after moving the pair aside, or in
// memory), reads and writes, and never crashes. The file is one the store itself wrote, caught with its WAL
// still unfolded; with ISLE_FUZZ_WRITE_SEED=FILE the target only writes that WAL to FILE, as the seed.

namespace {
std::string database;  // the file as it stood beside its WAL
std::string wal;

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path dir = isle::fuzz::ScratchDir() / "wal-seed";
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  std::filesystem::create_directories(dir, error);
  isle::Log log;
  log.SetStderrEnabled(false);
  {
    isle::PrefStore store(dir / "prefs.sqlite", log);
    int value = 3;
    for (const char* key : isle::fuzz::STORE_INT_KEYS) store.SetInt(key, value++);
    for (const char* key : isle::fuzz::STORE_FLOAT_KEYS) store.SetFloat(key, 0.25f);
    store.Flush();
    // Both halves now, before the close folds the WAL into the file.
    database = Read(dir / "prefs.sqlite");
    wal = Read(dir / "prefs.sqlite-wal");
  }
  if (database.empty() || wal.empty()) std::exit(1);
  if (const char* seed = std::getenv("ISLE_FUZZ_WRITE_SEED")) {
    std::ofstream(seed, std::ios::binary) << wal;
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace isle;
  const std::filesystem::path dir = fuzz::ScratchDir() / "store-wal";
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  fuzz::WriteInput(dir / "prefs.sqlite-wal", data, size);
  std::ofstream(dir / "prefs.sqlite", std::ios::binary) << database;
  static Log log;
  log.SetStderrEnabled(false);
  {
    PrefStore store(dir / "prefs.sqlite", log);
    fuzz::ReadEveryKeyAndWriteOne(store);
  }
  log.ClearLines();
  return 0;
}
