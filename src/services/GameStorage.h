#pragma once

#include <cstdint>

#include "platform/foundation/Color.h"
#include "platform/scene/TimedBehaviour.h"
#include "platform/store/PrefStore.h"

namespace isle {

class SoundManager;

/// The player's progress and settings, read from and written to the preference store at every use: it
/// keeps no copy, so a write is seen by the next read from anywhere. Booleans are stored as 1 and 0 and
/// read as true only when the stored value is exactly 1.
class GameStorage : public TimedBehaviour {
 public:
  /// Writes made while the returned scope lives reach the lasting store as one change: after a kill or a
  /// power cut the file holds all of them or none. For every step of play that changes several values
  /// together (a stage completed with its bonus, the move to the next area, a purchase).
  [[nodiscard]] PrefStore::Batch BeginChange();

  /// 0-based area being played ("currentArea"); no upper bound.
  std::int32_t currentAreaIndex() const;
  void SetCurrentAreaIndex(std::int32_t value);
  /// 0-based stage within the area ("currentStage"), 0 to STAGES_PER_AREA.
  std::int32_t currentStageIndex() const;
  void SetCurrentStageIndex(std::int32_t value);
  /// The coin balance ("coins"); stored unchanged, callers check their own bounds.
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
  /// The coins of the area's gift as they were shown when it was opened, its x5 included once the ad paid
  /// ("openedGift"); 0 while no gift is open. Kept until the gift is collected, in the change that pays it,
  /// so the amount a player saw is the amount a later collect pays, and reopening never draws again.
  std::int32_t openedGift() const;
  void SetOpenedGift(std::int32_t value);
  /// "gameRated": the player accepted the rating prompt.
  bool wasGameRated() const;
  void SetWasGameRated(bool value);

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  bool GetBool(const char* key, bool defaultValue) const;
  void SetBool(const char* key, bool value);

  PrefStore* _prefs = nullptr;
  SoundManager* _soundManager = nullptr;
};

}  // namespace isle
