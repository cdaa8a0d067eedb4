#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace isle {

/// The real players' curve: reads the analytics files that players' games wrote (one JSON event a line) and
/// tallies, per stage and per area, how many players cleared it at the first try. Files are read one line
/// at a time and trusted in nothing: a torn line, a value of the wrong type or an event the game never sends
/// is counted and skipped, with its file and line.
///
/// A player is one file. A stage counts for every player who started it ("Start Level"), and at the first
/// try for one whose first "Complete Level" of it was neither skipped nor needed a drop or a restart: a
/// player who gave up on a stage never completes it, and counting only completions would leave out the very
/// players the stage lost. An area counts for every player who started its first stage or completed all of
/// its stages, at the first try for one who completed all of them at the first try.
class PlayerEvents {
 public:
  struct StageTally {
    std::int64_t started = 0;    ///< players who started it
    std::int64_t completed = 0;  ///< players who completed it
    std::int64_t firstTry = 0;
    std::int64_t skipped = 0;
    std::int64_t drops = 0;  ///< summed over the completions counted
    std::int64_t restarts = 0;
  };
  struct AreaTally {
    std::int64_t started = 0;    ///< players who started its first stage or completed every stage of it
    std::int64_t completed = 0;  ///< players who completed every stage of it
    std::int64_t firstTry = 0;   ///< of those, players who cleared every stage at the first try
  };
  struct Problem {
    std::string file;
    std::size_t line = 0;  ///< from 1; 0 for the file as a whole
    std::string reason;
  };

  /// Reads one player's file. Returns false when the file cannot be opened at all (noted as a problem).
  bool ReadFile(const std::filesystem::path& file);

  const std::map<std::pair<std::int32_t, std::int32_t>, StageTally>& stages() const { return _stages; }
  const std::map<std::int32_t, AreaTally>& areas() const { return _areas; }
  /// The first problems found, in order; `nProblems` counts them all.
  const std::vector<Problem>& problems() const { return _problems; }
  std::int64_t nProblems() const { return _nProblems; }
  std::int64_t nFiles() const { return _nFiles; }
  std::int64_t nLines() const { return _nLines; }
  std::int64_t nBytes() const { return _nBytes; }
  std::int64_t nEventsUsed() const { return _nUsed; }
  /// Events the game sends that say nothing about difficulty (the shop, the menu, ratings).
  std::int64_t nOtherEvents() const { return _nOther; }

  /// How many problems are kept with their file and line; the rest are only counted.
  static constexpr std::size_t MAX_KEPT_PROBLEMS = 1000;
  /// A line longer than this is not an event the game wrote.
  static constexpr std::size_t MAX_LINE_BYTES = 64 * 1024;

 private:
  void Note(const std::filesystem::path& file, std::size_t line, std::string reason);

  std::map<std::pair<std::int32_t, std::int32_t>, StageTally> _stages;
  std::map<std::int32_t, AreaTally> _areas;
  std::vector<Problem> _problems;
  std::int64_t _nProblems = 0;
  std::int64_t _nFiles = 0;
  std::int64_t _nLines = 0;
  std::int64_t _nBytes = 0;
  std::int64_t _nUsed = 0;
  std::int64_t _nOther = 0;
};

}  // namespace isle
