// The preference store on any bytes as its file: it opens (from the file, from defaults after moving it
// aside, or in memory), reads and writes, and never crashes. With ISLE_FUZZ_WRITE_SEED=FILE the target
// only writes a real store with every key of the game to FILE, as the seed to start from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "FuzzRuntime.h"
#include "StoreKeys.h"
#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seed = std::getenv("ISLE_FUZZ_WRITE_SEED")) {
    isle::Log log;
    bool persistent = false;
    {
      isle::PrefStore store(seed, log);
      int value = 3;
      for (const char* key : isle::fuzz::STORE_INT_KEYS) store.SetInt(key, value++ % 2 == 0 ? value : 1);
      for (const char* key : isle::fuzz::STORE_FLOAT_KEYS) store.SetFloat(key, 0.25f);
      persistent = store.IsPersistent();
    }  // closed: everything is in the one file
    std::exit(persistent ? 0 : 1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace isle;
  const std::filesystem::path dir = fuzz::ScratchDir() / "store";
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  fuzz::WriteInput(dir / "prefs.sqlite", data, size);
  static Log log;
  log.SetStderrEnabled(false);
  {
    PrefStore store(dir / "prefs.sqlite", log);
    fuzz::ReadEveryKeyAndWriteOne(store);
  }
  log.ClearLines();
  return 0;
}
