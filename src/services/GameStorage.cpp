#include "services/GameStorage.h"

#include "platform/scene/Runtime.h"
#include "platform/store/PrefStore.h"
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
constexpr const char* OPENED_GIFT = "openedGift";
}  // namespace

void GameStorage::OnCreate() {
  _prefs = &runtime().prefs();
  _soundManager = GetComponent<SoundManager>();
}

void GameStorage::OnStart() {
  // A muted game starts muted; nothing is written here.
  if (_soundManager != nullptr) _soundManager->SetEnabled(soundEnabled());
}

PrefStore::Batch GameStorage::BeginChange() { return _prefs->BeginBatch(); }

std::int32_t GameStorage::currentAreaIndex() const { return _prefs->GetInt(CURRENT_AREA, 0); }
void GameStorage::SetCurrentAreaIndex(std::int32_t value) { _prefs->SetInt(CURRENT_AREA, value); }
std::int32_t GameStorage::currentStageIndex() const { return _prefs->GetInt(CURRENT_STAGE, 0); }
void GameStorage::SetCurrentStageIndex(std::int32_t value) { _prefs->SetInt(CURRENT_STAGE, value); }
std::int32_t GameStorage::coins() const { return _prefs->GetInt(COINS, 0); }
void GameStorage::SetCoins(std::int32_t value) { _prefs->SetInt(COINS, value); }

Color GameStorage::baseColor() const {
  return {_prefs->GetFloat(BASE_COLOR_R, 1.0f), _prefs->GetFloat(BASE_COLOR_G, 1.0f),
          _prefs->GetFloat(BASE_COLOR_B, 1.0f), 1.0f};
}

void GameStorage::SetBaseColor(const Color& value) {
  _prefs->SetFloat(BASE_COLOR_R, value.r);
  _prefs->SetFloat(BASE_COLOR_G, value.g);
  _prefs->SetFloat(BASE_COLOR_B, value.b);
}

std::int32_t GameStorage::nIslandUpgrades() const { return _prefs->GetInt(N_ISLAND_UPGRADES, 0); }
void GameStorage::SetNIslandUpgrades(std::int32_t value) { _prefs->SetInt(N_ISLAND_UPGRADES, value); }

bool GameStorage::soundEnabled() const { return GetBool(SOUND_ENABLED, true); }
void GameStorage::SetSoundEnabled(bool value) {
  if (_soundManager != nullptr) _soundManager->SetEnabled(value);
  SetBool(SOUND_ENABLED, value);
}
bool GameStorage::vibrationEnabled() const { return GetBool(VIBRATION_ENABLED, true); }
void GameStorage::SetVibrationEnabled(bool value) { SetBool(VIBRATION_ENABLED, value); }
bool GameStorage::highQuality() const { return GetBool(HIGH_QUALITY, true); }
void GameStorage::SetHighQuality(bool value) { SetBool(HIGH_QUALITY, value); }
std::int32_t GameStorage::openedGift() const { return _prefs->GetInt(OPENED_GIFT, 0); }
void GameStorage::SetOpenedGift(std::int32_t value) { _prefs->SetInt(OPENED_GIFT, value); }
bool GameStorage::wasGameRated() const { return GetBool(GAME_RATED, false); }
void GameStorage::SetWasGameRated(bool value) { SetBool(GAME_RATED, value); }

bool GameStorage::GetBool(const char* key, bool defaultValue) const {
  return _prefs->GetInt(key, defaultValue ? 1 : 0) == 1;
}

void GameStorage::SetBool(const char* key, bool value) { _prefs->SetInt(key, value ? 1 : 0); }

}  // namespace isle
