#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/foundation/Color.h"
#include "platform/scene/TimedBehaviour.h"
#include "platform/store/PrefStore.h"

namespace isle {

class SoundManager;

/// The player's progress and settings, read from and written to the preference store at every use: it
/// keeps no copy, so a write is seen by the next read from anywhere. Booleans are stored as 1 and 0 and
/// read as true only when the stored value is exactly 1.
///
/// A stored value is checked as it is read, because a hand-edited or damaged file may hold anything: a
/// number outside what the game can use is clamped into range, a float where a whole number belongs is
/// taken whole, a value of the wrong kind reads as the default. Each such value is logged once, naming its
/// key, however often it is read; the file keeps it until the game writes that key again.
class GameStorage : public TimedBehaviour {
 public:
  /// The most coins a balance holds: far beyond any play, and far enough below the 32-bit limit that
  /// rewards added to it cannot overflow.
  static constexpr std::int32_t MAX_COINS = 1'000'000'000;
  /// The highest area index read: areas from 25 on are random without end, but the index must leave room
  /// to move on. No player gets near it; a higher stored index starts over at area 0.
  static constexpr std::int32_t MAX_AREA_INDEX = 1'000'000'000;
  /// Island upgrades a player can own: one per step of the shop's price table (a test holds the two equal).
  static constexpr std::int32_t MAX_ISLAND_UPGRADES = 14;

  /// Writes made while the returned scope lives reach the lasting store as one change: after a kill or a
  /// power cut the file holds all of them or none. For every step of play that changes several values
  /// together (a stage completed with its bonus, the move to the next area, a purchase).
  [[nodiscard]] PrefStore::Batch BeginChange();

  /// 0-based area being played ("currentArea"), up to MAX_AREA_INDEX.
  std::int32_t currentAreaIndex() const;
  void SetCurrentAreaIndex(std::int32_t value);
  /// 0-based stage within the area ("currentStage"), 0 to STAGES_PER_AREA.
  std::int32_t currentStageIndex() const;
  void SetCurrentStageIndex(std::int32_t value);
  /// The coin balance ("coins"), read within 0..MAX_COINS; stored as given.
  std::int32_t coins() const;
  void SetCoins(std::int32_t value);
  /// The bought base colour ("baseColor_r/_g/_b"), white when never bought; alpha is always 1.
  Color baseColor() const;
  void SetBaseColor(const Color& value);
  /// Island upgrades owned ("nIslandUpgrades"), 0 to 14.
  std::int32_t nIslandUpgrades() const;
  void SetNIslandUpgrades(std::int32_t value);
  /// "soundEnabled", on by default. Writing applies the volume to the sound manager first.
  bool soundEnabled() const;
  void SetSoundEnabled(bool value);
  /// "vibrationEnabled", on by default.
  bool vibrationEnabled() const;
  void SetVibrationEnabled(bool value);
  /// "highQuality", on by default; written only by the quality manager.
  bool highQuality() const;
  void SetHighQuality(bool value);
  /// "gameRated": the player accepted the rating prompt.
  bool wasGameRated() const;
  void SetWasGameRated(bool value);

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  bool GetBool(const char* key, bool defaultValue) const;
  /// The int under `key` within [min, max]; `defaultValue` when none is stored.
  std::int32_t GetChecked(const char* key, std::int32_t defaultValue, std::int32_t min, std::int32_t max) const;
  float GetCheckedFloat(const char* key, float defaultValue, float min, float max) const;
  /// Logs `fault` for `key` unless this very stored value was already reported.
  void ReportOnce(const char* key, const PrefStore::Value& stored, const std::string& fault) const;
  void SetBool(const char* key, bool value);

  PrefStore* _prefs = nullptr;
  /// The stored value last reported per key, so a value read every frame is reported once.
  mutable std::map<std::string, PrefStore::Value, std::less<>> _reported;
  SoundManager* _soundManager = nullptr;
};

}  // namespace isle
