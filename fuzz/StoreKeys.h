#pragma once

#include <cstdlib>

#include "platform/store/PrefStore.h"

namespace isle::fuzz {

// Every key the game keeps, so a fuzzed store is read the way the game reads it.
constexpr const char* STORE_INT_KEYS[] = {"currentArea",  "currentStage",     "coins",       "nIslandUpgrades",
                                          "soundEnabled", "vibrationEnabled", "highQuality", "gameRated"};
constexpr const char* STORE_FLOAT_KEYS[] = {"baseColor_r", "baseColor_g", "baseColor_b"};

/// Reads every key, writes one and aborts unless the write reads back, persistent or not.
inline void ReadEveryKeyAndWriteOne(PrefStore& store) {
  for (const char* key : STORE_INT_KEYS) (void)store.GetInt(key, 0);
  for (const char* key : STORE_FLOAT_KEYS) (void)store.GetFloat(key, 1.0f);
  store.SetInt("coins", 7);
  store.Flush();
  if (store.GetInt("coins", 0) != 7) std::abort();
}

}  // namespace isle::fuzz
