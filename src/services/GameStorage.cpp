#include "services/GameStorage.h"

#include "platform/PrefStore.h"
#include "platform/Runtime.h"
#include "services/SoundManager.h"

namespace isle {

namespace {
constexpr const char* CURRENT_AREA = "currentArea";
constexpr const char* CURRENT_STAGE = "currentStage";
constexpr const char* COINS = "coins";
constexpr const char* BASE_COLOR_R = "baseColor_r";
constexpr const char* BASE_COLOR_G = "baseColor_g";
constexpr const char* BASE_COLOR_B = "baseColor_b";
constexpr const char* N_ISLAND_UPGRADES = "nIslandUpgrades";
constexpr const char* SOUND_ENABLED = "soundEnabled";
constexpr const char* VIBRATION_ENABLED = "vibrationEnabled";
constexpr const char* HIGH_QUALITY = "highQuality";
constexpr const char* GAME_RATED = "gameRated";
}  // namespace

void GameStorage::OnCreate() {
  prefs = &runtime().prefs();
  soundManager = GetComponent<SoundManager>();
}

void GameStorage::OnStart() {
  // A muted game starts muted; nothing is written here.
  if (soundManager != nullptr) soundManager->SetEnabled(soundEnabled());
}

PrefStore::Batch GameStorage::BeginChange() { return prefs->BeginBatch(); }

std::int32_t GameStorage::currentAreaIndex() const { return prefs->GetInt(CURRENT_AREA, 0); }
void GameStorage::SetCurrentAreaIndex(std::int32_t value) { prefs->SetInt(CURRENT_AREA, value); }
std::int32_t GameStorage::currentStageIndex() const { return prefs->GetInt(CURRENT_STAGE, 0); }
void GameStorage::SetCurrentStageIndex(std::int32_t value) { prefs->SetInt(CURRENT_STAGE, value); }
std::int32_t GameStorage::coins() const { return prefs->GetInt(COINS, 0); }
void GameStorage::SetCoins(std::int32_t value) { prefs->SetInt(COINS, value); }

Color GameStorage::baseColor() const {
  return {prefs->GetFloat(BASE_COLOR_R, 1.0f), prefs->GetFloat(BASE_COLOR_G, 1.0f),
          prefs->GetFloat(BASE_COLOR_B, 1.0f), 1.0f};
}

void GameStorage::SetBaseColor(const Color& value) {
  prefs->SetFloat(BASE_COLOR_R, value.r);
  prefs->SetFloat(BASE_COLOR_G, value.g);
  prefs->SetFloat(BASE_COLOR_B, value.b);
}

std::int32_t GameStorage::nIslandUpgrades() const { return prefs->GetInt(N_ISLAND_UPGRADES, 0); }
void GameStorage::SetNIslandUpgrades(std::int32_t value) { prefs->SetInt(N_ISLAND_UPGRADES, value); }

bool GameStorage::soundEnabled() const { return GetBool(SOUND_ENABLED, true); }
void GameStorage::SetSoundEnabled(bool value) {
  if (soundManager != nullptr) soundManager->SetEnabled(value);
  SetBool(SOUND_ENABLED, value);
}
bool GameStorage::vibrationEnabled() const { return GetBool(VIBRATION_ENABLED, true); }
void GameStorage::SetVibrationEnabled(bool value) { SetBool(VIBRATION_ENABLED, value); }
bool GameStorage::highQuality() const { return GetBool(HIGH_QUALITY, true); }
void GameStorage::SetHighQuality(bool value) { SetBool(HIGH_QUALITY, value); }
bool GameStorage::wasGameRated() const { return GetBool(GAME_RATED, false); }
void GameStorage::SetWasGameRated(bool value) { SetBool(GAME_RATED, value); }

bool GameStorage::GetBool(const char* key, bool defaultValue) const {
  return prefs->GetInt(key, defaultValue ? 1 : 0) == 1;
}

void GameStorage::SetBool(const char* key, bool value) { prefs->SetInt(key, value ? 1 : 0); }

}  // namespace isle
