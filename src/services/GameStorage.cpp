/*
 * Keeps the player's progress and settings in the preference store and hands them out as typed
 * values. OnCreate must run before any accessor, since it fetches the store pointer they all use;
 * OnStart then applies the saved sound setting. Getters for numbers and colours pass through
 * checked reads that turn an unusable stored value into a usable one and log it through
 * ReportOnce, without rewriting the store. Setters write the value as given, with no range check.
 */
#include "services/GameStorage.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/os/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PrefStore.h"
#include "services/SoundManager.h"

namespace isle {

namespace {
// These names are the saved format: after a rename, the old value is no longer found and the
// getter returns its default.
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
  _prefs = &runtime().prefs();
  // May be null, so each use checks it first.
  _soundManager = GetComponent<SoundManager>();
}

void GameStorage::OnStart() {
  // A muted game starts muted; nothing is written here.
  if (_soundManager != nullptr) _soundManager->SetEnabled(soundEnabled());
}

PrefStore::Batch GameStorage::BeginChange() { return _prefs->BeginBatch(); }

std::int32_t GameStorage::currentAreaIndex() const {
  // Past any area a player can reach, the index would only replay its last area, and below 0 there is no
  // area: either way play starts over.
  const std::int32_t area =
      GetChecked(CURRENT_AREA, 0, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  // GetChecked was given the full integer range, so nothing was clamped to the area limits yet. A
  // bad index goes to 0 and not to the nearest limit: both -3 and MAX_AREA_INDEX + 1 read as 0.
  if (area >= 0 && area <= MAX_AREA_INDEX) return area;
  // An absent key reads as 0 and has returned above, so the key holds a value here. If that value
  // is a float, GetChecked has already reported it and this second message is dropped.
  ReportOnce(CURRENT_AREA, *_prefs->Get(CURRENT_AREA),
             fmt::format("holds {}, outside 0 to {}; it reads as 0", area, MAX_AREA_INDEX));
  return 0;
}
void GameStorage::SetCurrentAreaIndex(std::int32_t value) { _prefs->SetInt(CURRENT_AREA, value); }
std::int32_t GameStorage::currentStageIndex() const {
  // Any whole number: the game flow reads one past the area's end as the next area, below 0 as its start.
  return GetChecked(CURRENT_STAGE, 0, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max());
}
void GameStorage::SetCurrentStageIndex(std::int32_t value) { _prefs->SetInt(CURRENT_STAGE, value); }
std::int32_t GameStorage::coins() const { return GetChecked(COINS, 0, 0, MAX_COINS); }
void GameStorage::SetCoins(std::int32_t value) { _prefs->SetInt(COINS, value); }

// Each channel is checked by itself, so one bad channel leaves the other two as saved. With
// nothing stored the colour is white; alpha is not stored and reads as 1.
Color GameStorage::baseColor() const {
  return {GetCheckedFloat(BASE_COLOR_R, 1.0f, 0.0f, 1.0f), GetCheckedFloat(BASE_COLOR_G, 1.0f, 0.0f, 1.0f),
          GetCheckedFloat(BASE_COLOR_B, 1.0f, 0.0f, 1.0f), 1.0f};
}

void GameStorage::SetBaseColor(const Color& value) {
  _prefs->SetFloat(BASE_COLOR_R, value.r);
  _prefs->SetFloat(BASE_COLOR_G, value.g);
  _prefs->SetFloat(BASE_COLOR_B, value.b);
}

std::int32_t GameStorage::nIslandUpgrades() const { return GetChecked(N_ISLAND_UPGRADES, 0, 0, MAX_ISLAND_UPGRADES); }
void GameStorage::SetNIslandUpgrades(std::int32_t value) { _prefs->SetInt(N_ISLAND_UPGRADES, value); }

bool GameStorage::soundEnabled() const { return GetBool(SOUND_ENABLED, true); }
void GameStorage::SetSoundEnabled(bool value) {
  // The sound manager is switched at once, so the change is heard without waiting for the next
  // start.
  if (_soundManager != nullptr) _soundManager->SetEnabled(value);
  SetBool(SOUND_ENABLED, value);
}
bool GameStorage::vibrationEnabled() const { return GetBool(VIBRATION_ENABLED, true); }
void GameStorage::SetVibrationEnabled(bool value) { SetBool(VIBRATION_ENABLED, value); }
bool GameStorage::highQuality() const { return GetBool(HIGH_QUALITY, true); }
void GameStorage::SetHighQuality(bool value) { SetBool(HIGH_QUALITY, value); }
bool GameStorage::wasGameRated() const { return GetBool(GAME_RATED, false); }
void GameStorage::SetWasGameRated(bool value) { SetBool(GAME_RATED, value); }

bool GameStorage::GetBool(const char* key, bool defaultValue) const {
  const auto stored = _prefs->Get(key);
  if (!stored) return defaultValue;
  // Only 1 means on; any other whole number reads as off, whatever the default is. The default
  // serves an absent key or a float.
  if (const auto* value = std::get_if<std::int32_t>(&*stored)) return *value == 1;
  ReportOnce(key, *stored,
             fmt::format("holds the float {}, not 1 or 0; it reads as {}", std::get<float>(*stored),
                         defaultValue ? "on" : "off"));
  return defaultValue;
}

// Reads a whole number and keeps it within min and max, both included. An absent key gives the
// default without a report. For coins, a stored -5 reads as 0 and is reported.
std::int32_t GameStorage::GetChecked(const char* key, std::int32_t defaultValue, std::int32_t min,
                                     std::int32_t max) const {
  const auto stored = _prefs->Get(key);
  if (!stored) return defaultValue;
  if (const auto* value = std::get_if<std::int32_t>(&*stored)) {
    if (*value >= min && *value <= max) return *value;
    const std::int32_t clamped = *value < min ? min : max;
    ReportOnce(key, *stored, fmt::format("holds {}, outside {} to {}; it reads as {}", *value, min, max, clamped));
    return clamped;
  }
  // A whole number written as a float (by hand, or by another tool) still says where the player was.
  const float value = std::get<float>(*stored);
  // NaN and the infinities have no whole part to recover, so they read as the default and not as a
  // limit.
  if (!std::isfinite(value)) {
    ReportOnce(key, *stored,
               fmt::format("holds the float {}, not a whole number; it reads as {}", value, defaultValue));
    return defaultValue;
  }
  // Truncated towards zero as a double, which holds every 32-bit integer exactly. The limits are
  // compared before the cast, because casting an out-of-range value is undefined. So 12.7 reads as
  // 12, and 3e9 reads as max.
  const double whole = std::trunc(static_cast<double>(value));
  const std::int32_t read = whole < min ? min : whole > max ? max : static_cast<std::int32_t>(whole);
  ReportOnce(key, *stored, fmt::format("holds the float {}, not a whole number; it reads as {}", value, read));
  return read;
}

float GameStorage::GetCheckedFloat(const char* key, float defaultValue, float min, float max) const {
  const auto stored = _prefs->Get(key);
  if (!stored) return defaultValue;
  if (const auto* value = std::get_if<float>(&*stored)) {
    if (*value >= min && *value <= max) return *value;
    // NaN fails both comparisons above and so arrives here, where it takes the default. Infinities
    // go to the nearer limit.
    const float read = std::isnan(*value) ? defaultValue : *value < min ? min : max;
    ReportOnce(key, *stored, fmt::format("holds {}, outside {} to {}; it reads as {}", *value, min, max, read));
    return read;
  }
  const std::int32_t value = std::get<std::int32_t>(*stored);
  // Fits the 0 to 1 range that the colour channels pass: 0 reads as 0, 1 as 1 and 255 as 1.
  const float read = value <= 0 ? min : max;
  ReportOnce(key, *stored, fmt::format("holds the whole number {}, not a float; it reads as {}", value, read));
  return read;
}

// Remembers the last reported value for each key, so a getter called every frame logs a bad value
// once. A different bad value under the same key is logged again.
void GameStorage::ReportOnce(const char* key, const PrefStore::Value& stored, const std::string& fault) const {
  const auto it = _reported.find(key);
  // NaN never equals itself: compared by its bits, so a NaN read every frame is still reported once.
  const auto same = [](const PrefStore::Value& a, const PrefStore::Value& b) {
    // The same number stored as another type counts as a different value. Past this check both
    // hold the same type, so reading b as a float below cannot throw.
    if (a.index() != b.index()) return false;
    if (const auto* fa = std::get_if<float>(&a)) {
      const float fb = std::get<float>(b);
      return *fa == fb || (std::isnan(*fa) && std::isnan(fb));
    }
    return a == b;
  };
  if (it != _reported.end() && same(it->second, stored)) return;
  _reported.insert_or_assign(key, stored);
  runtime().log().Warn(fmt::format("Stored preference {} {}", key, fault));
}

// Written as 1 or 0, the form GetBool reads back.
void GameStorage::SetBool(const char* key, bool value) { _prefs->SetInt(key, value ? 1 : 0); }

}  // namespace isle
