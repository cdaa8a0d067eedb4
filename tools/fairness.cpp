// Drops every kind onto each support at rising offsets from its centre, with the game's own templates and
// physics, and prints the largest offset at which the drop still stands (counted at rest, level within 5
// degrees, and the support still in place) as a markdown table, then every drop that was counted at rest
// leaning more than that: a piece left tilted makes the next drop luck. Usage: fairness [STEP]   (offset
// step, default 0.1)
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/DropTrial.h"
#include "harness/GameSession.h"
#include "scene/ObjectCatalog.h"

using namespace isle;

namespace {
// Leaning more than this, a piece at rest is not standing: what comes next lands on a slope.
constexpr float STANDING_DEGREES = 5.0f;
}  // namespace

int main(int argc, char** argv) {
  const float step = argc > 1 ? std::strtof(argv[1], nullptr) : 0.1f;
  if (!(step > 0.0f)) {
    std::fprintf(stderr, "usage: fairness [STEP]\n");
    return 2;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("islestack-fairness-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  int failures = 0;
  std::vector<std::string> tilted;
  {
    GameSession game(GameSession::Options::In(dir));
    game.Frames(2);
    const auto& supports = DropTrial::Supports();
    std::printf(
        "Largest offset from the support's centre at which a drop stands, level within %.0f degrees "
        "(\"-\": not even centred).\n\n",
        static_cast<double>(STANDING_DEGREES));
    std::printf("| kind |");
    for (const auto& s : supports) std::printf(" %s (top %.2f) |", s.name, static_cast<double>(s.halfTop));
    std::printf("\n|---|");
    for (std::size_t i = 0; i < supports.size(); ++i) std::printf("---:|");
    std::printf("\n");
    for (const ObjectDef& def : ObjectCatalog::All()) {
      std::printf("| %s |", std::string(Constants::ObjectTypeName(def.type)).c_str());
      for (const auto& support : supports) {
        float largest = -1.0f;
        int misses = 0;  // offsets past the first miss, to stop once the drops keep failing
        for (float offset = 0.0f; offset <= support.halfTop + 1.0f + 1e-4f && misses < 3; offset += step) {
          const DropTrial::Result r = DropTrial::Run(game, support, def.type, offset, 6.0f);
          const bool rests = r.stayed && r.countedAtRest && r.supportStayed;
          const bool stays = rests && r.tiltAtEnd <= STANDING_DEGREES;
          if (rests && !stays) {
            char line[160];
            std::snprintf(line, sizeof line, "| %s | %s | %.1f | %.1f |",
                          std::string(Constants::ObjectTypeName(def.type)).c_str(), support.name,
                          static_cast<double>(offset), static_cast<double>(r.tiltAtEnd));
            tilted.emplace_back(line);
          }
          if (stays) {
            largest = offset;
            misses = 0;
          } else {
            ++misses;
          }
        }
        if (largest < 0.0f) {
          std::printf(" - |");
          ++failures;
        } else {
          std::printf(" %.1f |", static_cast<double>(largest));
        }
        std::fflush(stdout);
      }
      std::printf("\n");
    }
  }
  std::filesystem::remove_all(dir);
  std::printf("\n%d kind/support pairs where not even a centred drop stands\n", failures);
  std::printf("\nDrops counted at rest but leaning more than %.0f degrees (not standing):\n\n",
              static_cast<double>(STANDING_DEGREES));
  std::printf("| kind | support | offset | tilt (degrees) |\n|---|---|---:|---:|\n");
  for (const std::string& line : tilted) std::printf("%s\n", line.c_str());
  std::printf("\n%zu tilted rests\n", tilted.size());
  return 0;
}
