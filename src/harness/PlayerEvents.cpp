/*
 * Turns one player's event log into counts added to the stage and area totals. ReadFile first goes
 * through the lines: each is parsed, sorted by event name and checked, and what passes updates
 * `_stages` at once. Which stages this player has started and completed is kept in two containers
 * local to the call, so repeats within a file count once while the totals grow from call to call.
 * Only after the last line are the areas worked out from those containers, because an area's
 * result depends on all of its stages. Lines that fail a check go through Note and reading carries
 * on.
 */
#include "harness/PlayerEvents.h"

#include <array>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "content/Constants.h"

namespace isle {

namespace {

using Json = nlohmann::json;

// Events the game sends that carry nothing about a stage's difficulty.
constexpr std::array<std::string_view, 6> OTHER_EVENTS = {
    "Buy Shop Item", "Game rated", "Multiply gift reward", "Open Review Dialog", "Show Menu", "Show Shop",
};

// Finds parameter `name` in an event's "params" array.
const Json* Param(const Json& params, std::string_view name) {
  // The first entry with a matching name decides, even when it has no "value": the result is then
  // null, as for a missing parameter. The pointer leads into `params`, so it is valid only while
  // the parsed event lives.
  for (const Json& p : params) {
    if (!p.is_object()) continue;
    const auto n = p.find("name");
    if (n != p.end() && n->is_string() && n->get_ref<const std::string&>() == name) {
      const auto v = p.find("value");
      return v == p.end() ? nullptr : &*v;
    }
  }
  return nullptr;
}

// A whole number that fits an int32 and is not negative; none otherwise (a float, a string, a bool).
std::optional<std::int32_t> Count(const Json* v) {
  // An unsigned number beyond the int64 range turns negative in the conversion and is refused with
  // the negatives: 18446744073709551615 becomes -1.
  if (v == nullptr || !v->is_number_integer()) return std::nullopt;
  const std::int64_t n = v->get<std::int64_t>();
  if (n < 0 || n > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(n);
}

struct Completion {
  bool firstTry = false;
};

}  // namespace

void PlayerEvents::Note(const std::filesystem::path& file, std::size_t line, std::string reason) {
  // Counted before the cap is checked, so the total stays exact once the list is full.
  ++_nProblems;
  if (_problems.size() < MAX_KEPT_PROBLEMS) _problems.push_back({file.string(), line, std::move(reason)});
}

bool PlayerEvents::ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Note(file, 0, "cannot be opened");
    return false;
  }
  ++_nFiles;
  std::set<std::pair<std::int32_t, std::int32_t>> started;
  std::map<std::pair<std::int32_t, std::int32_t>, Completion> completed;
  std::string text;
  std::size_t lineNumber = 0;
  while (std::getline(in, text)) {
    ++lineNumber;
    ++_nLines;
    // The 1 stands for the newline that getline removes; a carriage return is still in the text
    // here and is counted too.
    _nBytes += static_cast<std::int64_t>(text.size()) + 1;
    // The file is opened in binary mode, so CRLF endings leave a carriage return behind. Without
    // this, a blank line would hold one character and be reported as bad JSON.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) continue;
    if (text.size() > MAX_LINE_BYTES) {
      Note(file, lineNumber, "line too long");
      continue;
    }
    // With exceptions turned off, a parse failure comes back as a discarded value, which the next
    // check catches.
    const Json event = Json::parse(text, nullptr, false);
    if (event.is_discarded() || !event.is_object()) {
      Note(file, lineNumber, "not a JSON object (a torn line?)");
      continue;
    }
    if (event.contains("activateApp")) {
      ++_nOther;
      continue;
    }
    const auto name = event.find("name");
    if (name == event.end() || !name->is_string()) {
      Note(file, lineNumber, "no event name");
      continue;
    }
    const std::string& n = name->get_ref<const std::string&>();
    const bool start = n == "Start Level";
    const bool complete = n == "Complete Level";
    if (!start && !complete) {
      bool known = false;
      for (std::string_view other : OTHER_EVENTS) known = known || other == n;
      if (known) {
        ++_nOther;
      } else {
        Note(file, lineNumber, "unknown event \"" + n.substr(0, 80) + "\"");
      }
      continue;
    }
    const auto params = event.find("params");
    if (params == event.end() || !params->is_array()) {
      Note(file, lineNumber, n + " without a params array");
      continue;
    }
    const std::optional<std::int32_t> area = Count(Param(*params, "Area"));
    const std::optional<std::int32_t> stage = Count(Param(*params, "Stage"));
    // Stages are numbered from 0 within their area, so STAGES_PER_AREA itself is already out of
    // range. The area has no upper limit beyond int32.
    if (!area || !stage || *stage >= Constants::STAGES_PER_AREA) {
      Note(file, lineNumber,
           n + " without a whole Area and a Stage below " + std::to_string(Constants::STAGES_PER_AREA));
      continue;
    }
    const std::pair<std::int32_t, std::int32_t> key{*area, *stage};
    if (start) {
      ++_nUsed;
      // A stage may be started many times in one file; insert reports true only for the first, so
      // the player is tallied once while each event still counts as used.
      if (started.insert(key).second) ++_stages[key].started;
      continue;
    }
    const std::optional<std::int32_t> drops = Count(Param(*params, "nDrops"));
    const std::optional<std::int32_t> restarts = Count(Param(*params, "nRestarts"));
    const Json* skipped = Param(*params, "Skipped Level");
    if (!drops || !restarts || skipped == nullptr || !skipped->is_boolean()) {
      Note(file, lineNumber, "Complete Level without whole nDrops and nRestarts and a true/false Skipped Level");
      continue;
    }
    // Counted before the check for repeats: a second completion of a stage is a used event, though
    // it changes no tally.
    ++_nUsed;
    // A stage counts once per player, at its first completion.
    if (completed.count(key) != 0) continue;
    const bool wasSkipped = skipped->get<bool>();
    // With nDrops 0 and nRestarts 1 this is false. A later clean completion cannot make it true,
    // as repeats never get this far.
    completed[key].firstTry = !wasSkipped && *drops == 0 && *restarts == 0;
    StageTally& tally = _stages[key];
    // A completion whose start fell before the file began (a rotated file) still started the stage.
    if (started.insert(key).second) ++tally.started;
    ++tally.completed;
    tally.firstTry += completed[key].firstTry ? 1 : 0;
    tally.skipped += wasSkipped ? 1 : 0;
    tally.drops += *drops;
    tally.restarts += *restarts;
  }
  // getline ends the loop at the end of the file and on a read error alike; only eof tells them
  // apart. After an error, what was read before it is still tallied.
  if (!in.eof()) Note(file, lineNumber, "read failed");
  std::map<std::int32_t, std::pair<int, int>> perArea;  // stages completed, of them at the first try
  // `completed` has one entry per stage, so the first number counts distinct stages and reaches
  // STAGES_PER_AREA only when the whole area is done.
  for (const auto& [key, c] : completed) {
    auto& [n, first] = perArea[key.first];
    ++n;
    first += c.firstTry ? 1 : 0;
  }
  std::set<std::int32_t> areasStarted;
  // The loop above also puts completed stages into `started`, so a first stage seen only at its
  // completion starts its area as well.
  for (const auto& [area, stage] : started) {
    if (stage == 0) areasStarted.insert(area);
  }
  for (const auto& [area, counts] : perArea) {
    if (counts.first == Constants::STAGES_PER_AREA) areasStarted.insert(area);
  }
  for (const std::int32_t area : areasStarted) {
    AreaTally& tally = _areas[area];
    ++tally.started;
    const auto counts = perArea.find(area);
    // With one stage of the area missing, the player counts as having started it and nothing more.
    if (counts == perArea.end() || counts->second.first != Constants::STAGES_PER_AREA) continue;
    ++tally.completed;
    tally.firstTry += counts->second.second == Constants::STAGES_PER_AREA ? 1 : 0;
  }
  return true;
}

}  // namespace isle
