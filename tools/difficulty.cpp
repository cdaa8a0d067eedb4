// The difficulty report: the bot plays every stage of the chosen areas on its own, each from a fresh store set
// to that stage, once per seed (a seed is one player), in parallel worker processes, and the report tells
// how often each stage and each area is cleared at the first try, with 95 % Wilson intervals, how many
// objects were lost and stages restarted, and which kinds were lost on what.
//
// Usage: difficulty [--model person|expert] [--areas FIRST-LAST] [--seeds N] [--seed-base B] [--skill S]
//                   [--quick] [--jobs J] [--out DIR] [--events-out EVENTS]
// Defaults: the person model, areas 0-24, 16 seeds (players B+1..B+N, B = 0), skill 0.5, 4 jobs (at most one
// per core), DIR = difficulty-report. The person model aims from what the stack shows with a player's own
// timing (harness/PersonModel); the expert tries every spot in a copy of the physics first.
// --quick ends each play at its first loss: the first-try rates are the same, drops and restarts are not
// measured. --events-out keeps each player's analytics events as the game wrote them, one file a seed
// (EVENTS/player-SEED.jsonl), for --from-events.
// Writes DIR/report.md, DIR/curve.png (when gnuplot is installed) and DIR/runs.tsv (one line per play).
//
// The real players' curve: difficulty --from-events FILES... [--compare REPORT]
// reads analytics files that players' games wrote (one player a file; harness/PlayerEvents) and prints the
// same per-stage and per-area first-try table with intervals, with REPORT's (a model report's directory or
// its runs.tsv) beside it. Lines it cannot trust are counted and listed on stderr with file and line.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "content/Constants.h"
#include "content/LevelLoader.h"
#include "core/GameLogic.h"
#include "harness/AutoPlayer.h"
#include "harness/GameSession.h"
#include "harness/PlayerEvents.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "platform/store/PrefStore.h"

using namespace isle;
namespace fs = std::filesystem;

namespace {

// A stage the bot has not finished in this much game time counts as not cleared (the bot skips long before).
constexpr float STAGE_LIMIT_SECONDS = 900.0f;

struct Options {
  AutoPlayer::Model model = AutoPlayer::Model::PERSON;
  int seedBase = 0;
  int firstArea = 0;
  int lastArea = 24;
  int nSeeds = 16;
  float skill = 0.5f;
  bool quick = false;  // end each play at its first loss: first-try rates only, at a fraction of the time
  int nJobs = 4;
  fs::path out = "difficulty-report";
  fs::path eventsOut;  // when set: each player's analytics events, one file a seed, as a game would write them
};

struct Play {
  int area = 0;
  int stage = 0;
  int seed = 0;
  int nObjects = 0;
  bool cleared = false;
  bool firstTry = false;
  bool skipped = false;
  int nDrops = 0;
  int nRestarts = 0;
  std::vector<int> kinds;  // the stage's objects, in the order offered
  struct Lost {
    int kind;
    int support;   // the kind it was aimed onto; -1: the island
    int position;  // its place in the stage
    int touched;   // the kind it touched first; -1: the island, -2: nothing (straight into the water)
  };
  std::vector<Lost> lost;
};

// hardware_concurrency may return 0 when the count is unknown; the lower bound of 1 still leaves
// one worker.
int MaxJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--areas" && hasValue) {
      const std::string v = argv[++i];
      const auto dash = v.find('-');
      o.firstArea = std::atoi(v.substr(0, dash).c_str());
      o.lastArea = dash == std::string::npos ? o.firstArea : std::atoi(v.substr(dash + 1).c_str());
    } else if (arg == "--seeds" && hasValue) {
      o.nSeeds = std::atoi(argv[++i]);
    } else if (arg == "--events-out" && hasValue) {
      o.eventsOut = argv[++i];
    } else if (arg == "--quick") {
      o.quick = true;
    } else if (arg == "--seed-base" && hasValue) {
      o.seedBase = std::atoi(argv[++i]);
    } else if (arg == "--model" && hasValue) {
      const std::string v = argv[++i];
      if (v == "person") {
        o.model = AutoPlayer::Model::PERSON;
      } else if (v == "expert") {
        o.model = AutoPlayer::Model::EXPERT;
      } else {
        return false;
      }
    } else if (arg == "--skill" && hasValue) {
      o.skill = std::strtof(argv[++i], nullptr);
    } else if (arg == "--jobs" && hasValue) {
      o.nJobs = std::atoi(argv[++i]);
    } else if (arg == "--out" && hasValue) {
      o.out = argv[++i];
    } else {
      return false;
    }
  }
  o.nJobs = std::clamp(o.nJobs, 1, MaxJobs());
  return o.firstArea >= 0 && o.lastArea >= o.firstArea && o.nSeeds > 0 && o.seedBase >= 0 &&
         o.seedBase <= 1000000000 - o.nSeeds && o.skill >= 0.0f && o.skill <= 1.0f;
}

Play PlayOne(const Options& o, int area, int stage, int seed, const fs::path& scratch) {
  Play play;
  play.area = area;
  play.stage = stage;
  play.seed = seed;
  fs::remove_all(scratch);
  {
    // A player coming back to a save at this stage: the game starts on the stored stage, so what it reports
    // (its "Start Level" among it) is what a player's game would write.
    GameSession::Options options = GameSession::Options::In(scratch);
    options.prepare = [area, stage](Runtime& runtime) {
      runtime.prefs().SetInt("currentArea", area);
      runtime.prefs().SetInt("currentStage", stage);
    };
    GameSession game(options);
    game.Frames(4);
    play.nObjects = static_cast<int>(game.logic().currentStage().size());
    for (const Constants::ObjectType kind : game.logic().currentStage()) play.kinds.push_back(static_cast<int>(kind));
    AutoPlayer bot(game, seed, o.skill, o.model);
    if (o.quick) {
      const float until = game.runtime().clock().time() + STAGE_LIMIT_SECONDS;
      while (bot.results().empty() && bot.failures().empty() && game.runtime().clock().time() < until) bot.Step();
    } else {
      bot.Play(1, STAGE_LIMIT_SECONDS);
    }
    if (!bot.results().empty()) {
      const AutoPlayer::StageResult& r = bot.results().front();
      play.cleared = !r.skipped;
      play.skipped = r.skipped;
      play.firstTry = r.firstTry && !r.skipped;
      play.nDrops = r.nDrops;
      play.nRestarts = r.nRestarts;
    }
    if (!o.eventsOut.empty()) {
      game.analytics().WaitUntilIdle(std::chrono::seconds(5));
      const fs::path part = o.eventsOut / "parts" / std::to_string(seed);
      std::error_code ignored;
      fs::create_directories(part, ignored);
      fs::copy_file(scratch / "analytics.jsonl", part / (std::to_string(area) + "-" + std::to_string(stage)),
                    fs::copy_options::overwrite_existing, ignored);
    }
    for (const auto& f : bot.failures()) {
      play.lost.push_back({f.kind, f.support.value_or(-1), f.position, f.touchedNothing ? -2 : f.touched.value_or(-1)});
    }
  }
  fs::remove_all(scratch);
  return play;
}

std::string ToLine(const Play& p) {
  std::ostringstream line;
  line << p.area << '\t' << p.stage << '\t' << p.seed << '\t' << p.nObjects << '\t' << p.cleared << '\t' << p.firstTry
       << '\t' << p.skipped << '\t' << p.nDrops << '\t' << p.nRestarts << '\t';
  for (const int kind : p.kinds) line << kind << ',';
  line << '\t';
  for (const auto& [kind, support, position, touched] : p.lost)
    line << kind << ':' << support << ':' << position << ':' << touched << ',';
  return line.str();
}

bool FromLine(const std::string& text, Play& p) {
  std::istringstream line(text);
  std::string kinds;
  std::string lost;
  if (!(line >> p.area >> p.stage >> p.seed >> p.nObjects >> p.cleared >> p.firstTry >> p.skipped >> p.nDrops >>
        p.nRestarts >> kinds)) {
    return false;
  }
  line >> lost;
  std::istringstream kindList(kinds);
  for (std::string kind; std::getline(kindList, kind, ',');) p.kinds.push_back(std::atoi(kind.c_str()));
  std::istringstream pairs(lost);
  std::string item;
  while (std::getline(pairs, item, ',')) {
    int kind = 0, support = 0, position = 0, touched = -1;
    if (std::sscanf(item.c_str(), "%d:%d:%d:%d", &kind, &support, &position, &touched) >= 3)
      p.lost.push_back({kind, support, position, touched});
  }
  return true;
}

// Fractions from 0 to 1, turned into percentages only when printed.
struct Interval {
  double rate;
  double low;
  double high;
};

// The Wilson score interval at 95 %: sound at the small counts and the rates near 0 and 1 measured here.
Interval Wilson(int k, int n) {
  // No plays say nothing about the rate, so the interval is the whole range; this also avoids
  // dividing by zero.
  if (n == 0) return {0.0, 0.0, 1.0};
  constexpr double Z = 1.96;
  const double p = static_cast<double>(k) / n;
  const double z2n = Z * Z / n;
  const double centre = (p + z2n / 2.0) / (1.0 + z2n);
  // For 8 of 16, z2n is 0.24, the centre 0.5 and the half width 0.22, giving 28-72 %. For 16 of 16
  // the centre moves down to 0.90 and the half width is 0.10, giving 81-100 %, not a width of
  // zero.
  const double half = Z / (1.0 + z2n) * std::sqrt(p * (1.0 - p) / n + z2n / (4.0 * n));
  return {p, std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::string Percent(const Interval& i) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f %% (%.0f-%.0f)", 100.0 * i.rate, 100.0 * i.low, 100.0 * i.high);
  return text;
}

// A kind as the area files name it, so that the report reads like them; -1 is the island, -2 nothing.
std::string KindName(int kind) {
  if (kind == -2) return "nothing (water)";
  if (kind < 0) return "island";
  return std::string(LevelLoader::ObjectTypeFileName(static_cast<Constants::ObjectType>(kind)));
}

void RunWorker(const Options& o, int worker, const fs::path& file) {
  std::ofstream out(file);
  int index = 0;
  const fs::path scratch = fs::temp_directory_path() / ("islestack-difficulty-" + std::to_string(::getpid()));
  for (int area = o.firstArea; area <= o.lastArea; ++area) {
    for (int stage = 0; stage < Constants::STAGES_PER_AREA; ++stage) {
      for (int seed = o.seedBase + 1; seed <= o.seedBase + o.nSeeds; ++seed, ++index) {
        if (index % o.nJobs != worker) continue;
        out << ToLine(PlayOne(o, area, stage, seed, scratch)) << '\n' << std::flush;
      }
    }
  }
}

void WritePlot(const Options& o, const std::vector<std::pair<int, Interval>>& areas) {
  {
    std::ofstream data(o.out / "curve.dat");
    for (const auto& [area, i] : areas)
      data << area << ' ' << 100.0 * i.rate << ' ' << 100.0 * i.low << ' ' << 100.0 * i.high << '\n';
    std::ofstream script(o.out / "curve.gp");
    script << "set terminal png size 1000,520\n"
           << "set output 'curve.png'\n"
           << "set title 'First-try rate per area (" << AutoPlayer::ModelName(o.model) << " model at skill " << o.skill
           << ", " << o.nSeeds << " players, seeds " << o.seedBase + 1 << "-" << o.seedBase + o.nSeeds
           << ", 95 % Wilson intervals)'\n"
           << "set xlabel 'area'\nset ylabel 'area cleared at the first try (%)'\n"
           << "set yrange [0:105]\nset xrange [" << o.firstArea - 0.5 << ":" << o.lastArea + 0.5 << "]\n"
           << "set grid ytics\nset key bottom left\n"
           << "set object 1 rect from graph 0, first 40 to graph 1, first 70 fc rgb '#ddeeff' fs solid 0.5 noborder "
              "behind\n"
           << "set label 1 'goal for areas 20-24: 40-70 %' at graph 0.99, first 67 right textcolor rgb '#557799'\n"
           << "plot 'curve.dat' using 1:2:3:4 with yerrorbars lc rgb '#cc3311' pt 7 title 'first try',"
           << " '' using 1:2 with lines lc rgb '#cc3311' notitle\n";
  }
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(o.out.c_str()) != 0) _exit(127);
    execlp("gnuplot", "gnuplot", "curve.gp", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  if (child <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "difficulty: no plot: gnuplot did not run (scripts/setup installs it)\n");
  }
}

void WriteReport(const Options& o, const std::vector<Play>& plays) {
  std::map<std::pair<int, int>, std::vector<const Play*>> byStage;
  for (const Play& p : plays) byStage[{p.area, p.stage}].push_back(&p);
  std::ofstream md(o.out / "report.md");
  md << "# Difficulty report\n\n"
     << "Model: **" << AutoPlayer::ModelName(o.model) << "**, skill " << o.skill << "; seeds " << o.seedBase + 1 << "-"
     << o.seedBase + o.nSeeds << " (seed base " << o.seedBase << ")"
     << (o.quick ? "; quick: each play ended at its first loss, so drops and restarts are not measured" : "") << ".\n\n"
     << "The bot played every stage of areas " << o.firstArea << "-" << o.lastArea
     << " on its own, from a fresh store, once for each of " << o.nSeeds
     << " players (seeds). A stage counts at the first try when it is completed with no object lost, no restart "
        "and no skip; an area counts when the same player clears all three of its stages at the first try. Rates "
        "carry 95 % Wilson intervals (in parentheses).\n\n";
  md << "| area | objects | stage 0 | stage 1 | stage 2 | area first try | drops / stage | restarts / stage | skipped "
        "|\n"
     << "|---:|:---:|---:|---:|---:|---:|---:|---:|---:|\n";
  std::vector<std::pair<int, Interval>> curve;
  for (int area = o.firstArea; area <= o.lastArea; ++area) {
    std::string lengths;
    std::string stageCells;
    std::map<int, int> stagesFirstTry;  // seed -> stages cleared at the first try
    double drops = 0.0, restarts = 0.0;
    int nPlays = 0, skipped = 0;
    for (int stage = 0; stage < Constants::STAGES_PER_AREA; ++stage) {
      const auto& list = byStage[{area, stage}];
      int k = 0;
      for (const Play* p : list) {
        k += p->firstTry ? 1 : 0;
        stagesFirstTry[p->seed] += p->firstTry ? 1 : 0;
        drops += p->nDrops;
        restarts += p->nRestarts;
        skipped += p->skipped ? 1 : 0;
        ++nPlays;
      }
      lengths += (stage > 0 ? " / " : "") + std::to_string(list.empty() ? 0 : list.front()->nObjects);
      stageCells += Percent(Wilson(k, static_cast<int>(list.size()))) + " | ";
    }
    int areaK = 0;
    for (const auto& [seed, n] : stagesFirstTry) areaK += n == Constants::STAGES_PER_AREA ? 1 : 0;
    const Interval areaRate = Wilson(areaK, static_cast<int>(stagesFirstTry.size()));
    curve.emplace_back(area, areaRate);
    char tail[160];
    std::snprintf(tail, sizeof tail, "%.2f | %.2f | %d |", nPlays ? drops / nPlays : 0.0,
                  nPlays ? restarts / nPlays : 0.0, skipped);
    md << "| " << area << " | " << lengths << " | " << stageCells << "**" << Percent(areaRate) << "** | " << tail
       << "\n";
  }
  // Which kinds were lost, on what they landed (what they touched first), and separately where they had been
  // aimed: a statue set beside a raised statue and lost on the plank is a loss on the plank.
  const auto lossTable = [&md, &plays](const char* title, const char* column, auto key) {
    std::map<std::pair<int, int>, int> lost;
    for (const Play& p : plays) {
      for (const auto& l : p.lost) lost[{l.kind, key(l)}] += 1;
    }
    std::vector<std::pair<std::pair<int, int>, int>> ranked(lost.begin(), lost.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    md << "\n## " << title << "\n\n| kind lost | " << column << " | times |\n|---|---|---:|\n";
    for (std::size_t i = 0; i < ranked.size() && i < 25; ++i) {
      md << "| " << KindName(ranked[i].first.first) << " | " << KindName(ranked[i].first.second) << " | "
         << ranked[i].second << " |\n";
    }
  };
  lossTable("Lost objects: which kind, on what it landed", "touched first",
            [](const Play::Lost& l) { return l.touched; });
  lossTable("Lost objects: which kind, where it was aimed", "aimed onto",
            [](const Play::Lost& l) { return l.support; });
  // What each stage asks, in the names the area files use, so that a generated stage can be read and a
  // designed one found at a glance.
  md << "\n## Stages: what each one offers\n\n| stage | first try | objects in the order offered |\n|---|---:|---|\n";
  for (const auto& [key, list] : byStage) {
    if (list.empty()) continue;
    int k = 0;
    for (const Play* p : list) k += p->firstTry ? 1 : 0;
    std::string names;
    for (const int kind : list.front()->kinds) {
      if (!names.empty()) names += ' ';
      names += KindName(kind);
    }
    md << "| " << key.first << "." << key.second << " | " << Percent(Wilson(k, static_cast<int>(list.size()))) << " | "
       << names << " |\n";
  }
  md << "\n![First-try rate per area](curve.png)\n";
  WritePlot(o, curve);
}

// A model's plays, read back from a report's runs.tsv.
bool ReadRuns(fs::path path, std::vector<Play>& plays) {
  if (fs::is_directory(path)) path /= "runs.tsv";
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("area", 0) == 0) continue;
    Play p;
    if (FromLine(line, p)) plays.push_back(std::move(p));
  }
  return true;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

int FromEvents(const std::vector<std::string>& files, const std::string& compare) {
  std::vector<Play> model;
  if (!compare.empty() && !ReadRuns(compare, model)) {
    std::fprintf(stderr, "difficulty: %s: no runs.tsv to compare with\n", compare.c_str());
    return 2;
  }
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  PlayerEvents events;
  for (const std::string& file : files) events.ReadFile(file);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double cpu = CpuSeconds() - cpuStart;

  // The model's rates, keyed as the players' are.
  std::map<std::pair<int, int>, std::pair<int, int>> modelStages;  // first tries, plays
  std::map<int, std::map<int, int>> modelAreaSeeds;                // area -> seed -> stages at the first try
  for (const Play& p : model) {
    auto& [k, n] = modelStages[{p.area, p.stage}];
    k += p.firstTry ? 1 : 0;
    ++n;
    modelAreaSeeds[p.area][p.seed] += p.firstTry ? 1 : 0;
  }
  const bool side = !model.empty();
  std::printf("# Real players' curve\n\n");
  std::printf(
      "%lld files (players), %lld lines, %.1f MB read in %.2f s wall, %.2f s CPU (%.0f lines/s, %.1f MB/s); "
      "%lld stage events used, %lld other events, %lld lines skipped.\n\n",
      static_cast<long long>(events.nFiles()), static_cast<long long>(events.nLines()),
      static_cast<double>(events.nBytes()) / 1e6, wall, cpu,
      wall > 0.0 ? static_cast<double>(events.nLines()) / wall : 0.0,
      wall > 0.0 ? static_cast<double>(events.nBytes()) / 1e6 / wall : 0.0,
      static_cast<long long>(events.nEventsUsed()), static_cast<long long>(events.nOtherEvents()),
      static_cast<long long>(events.nProblems()));
  if (side) std::printf("Beside them: the model report %s (%zu plays).\n\n", compare.c_str(), model.size());
  std::printf("## Per stage\n\n| stage | started | completed | first try | skipped | drops / completion |%s\n",
              side ? " model first try | players - model |" : "");
  std::printf("|---|---:|---:|---:|---:|---:|%s\n", side ? "---:|---:|" : "");
  for (const auto& [key, t] : events.stages()) {
    const Interval real = Wilson(static_cast<int>(t.firstTry), static_cast<int>(t.started));
    std::printf("| %d.%d | %lld | %lld | %s | %lld | %.2f |", key.first, key.second, static_cast<long long>(t.started),
                static_cast<long long>(t.completed), Percent(real).c_str(), static_cast<long long>(t.skipped),
                t.completed ? static_cast<double>(t.drops) / static_cast<double>(t.completed) : 0.0);
    if (side) {
      const auto m = modelStages.find(key);
      if (m == modelStages.end()) {
        std::printf(" - | - |");
      } else {
        const Interval mi = Wilson(m->second.first, m->second.second);
        std::printf(" %s | %+.0f |", Percent(mi).c_str(), 100.0 * (real.rate - mi.rate));
      }
    }
    std::printf("\n");
  }
  std::printf("\n## Per area (players who started it)\n\n| area | started | completed | first try |%s\n",
              side ? " model first try | players - model |" : "");
  std::printf("|---:|---:|---:|---:|%s\n", side ? "---:|---:|" : "");
  for (const auto& [area, t] : events.areas()) {
    const Interval real = Wilson(static_cast<int>(t.firstTry), static_cast<int>(t.started));
    std::printf("| %d | %lld | %lld | **%s** |", area, static_cast<long long>(t.started),
                static_cast<long long>(t.completed), Percent(real).c_str());
    if (side) {
      const auto m = modelAreaSeeds.find(area);
      if (m == modelAreaSeeds.end()) {
        std::printf(" - | - |");
      } else {
        int k = 0;
        for (const auto& [seed, n] : m->second) k += n == Constants::STAGES_PER_AREA ? 1 : 0;
        const Interval mi = Wilson(k, static_cast<int>(m->second.size()));
        std::printf(" %s | %+.0f |", Percent(mi).c_str(), 100.0 * (real.rate - mi.rate));
      }
    }
    std::printf("\n");
  }
  for (const PlayerEvents::Problem& p : events.problems()) {
    std::fprintf(stderr, "difficulty: %s:%zu: skipped: %s\n", p.file.c_str(), p.line, p.reason.c_str());
  }
  if (events.nProblems() > static_cast<std::int64_t>(events.problems().size())) {
    std::fprintf(stderr, "difficulty: and %lld more lines skipped\n",
                 static_cast<long long>(events.nProblems() - static_cast<std::int64_t>(events.problems().size())));
  }
  return events.nFiles() > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--from-events") {
    std::vector<std::string> files;
    std::string compare;
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--compare" && i + 1 < argc) {
        compare = argv[++i];
      } else {
        files.push_back(arg);
      }
    }
    if (files.empty()) {
      std::fprintf(stderr, "usage: difficulty --from-events FILES... [--compare REPORT]\n");
      return 2;
    }
    return FromEvents(files, compare);
  }
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: difficulty [--model person|expert] [--areas FIRST-LAST] [--seeds N] [--seed-base B] "
                 "[--skill 0..1] [--quick] [--jobs 1..%d] [--out DIR] [--events-out DIR]\n"
                 "       difficulty --from-events FILES... [--compare REPORT]\n",
                 MaxJobs());
    return 2;
  }
  fs::create_directories(o.out);
  std::vector<pid_t> workers;
  for (int w = 0; w < o.nJobs; ++w) {
    const pid_t child = fork();
    if (child == 0) {
      RunWorker(o, w, o.out / ("worker" + std::to_string(w) + ".tsv"));
      _exit(0);
    }
    if (child < 0) {
      std::fprintf(stderr, "difficulty: could not start a worker\n");
      return 1;
    }
    workers.push_back(child);
  }
  bool allDone = true;
  for (pid_t child : workers) {
    int status = 0;
    waitpid(child, &status, 0);
    allDone = allDone && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::vector<Play> plays;
  std::ofstream runs(o.out / "runs.tsv");
  runs << "# model " << AutoPlayer::ModelName(o.model) << ", skill " << o.skill << ", seeds " << o.seedBase + 1 << "-"
       << o.seedBase + o.nSeeds << "\n"
       << "area\tstage\tseed\tobjects\tcleared\tfirst_try\tskipped\tdrops\trestarts\tkinds\t"
          "lost(kind:aimed:position:touched)\n";
  for (int w = 0; w < o.nJobs; ++w) {
    const fs::path file = o.out / ("worker" + std::to_string(w) + ".tsv");
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      Play p;
      if (FromLine(line, p)) {
        plays.push_back(p);
        runs << line << '\n';
      }
    }
    in.close();
    fs::remove(file);
  }
  std::sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) {
    return std::tie(a.area, a.stage, a.seed) < std::tie(b.area, b.stage, b.seed);
  });
  WriteReport(o, plays);
  if (!o.eventsOut.empty()) {
    // One file a player, their stages in the order played.
    for (int seed = o.seedBase + 1; seed <= o.seedBase + o.nSeeds; ++seed) {
      const fs::path parts = o.eventsOut / "parts" / std::to_string(seed);
      std::ofstream player(o.eventsOut / ("player-" + std::to_string(seed) + ".jsonl"), std::ios::binary);
      for (int area = o.firstArea; area <= o.lastArea; ++area) {
        for (int stage = 0; stage < Constants::STAGES_PER_AREA; ++stage) {
          std::ifstream part(parts / (std::to_string(area) + "-" + std::to_string(stage)), std::ios::binary);
          if (part) player << part.rdbuf();
        }
      }
    }
    fs::remove_all(o.eventsOut / "parts");
  }
  std::printf("%zu plays (%s model, seeds %d-%d); report in %s\n", plays.size(), AutoPlayer::ModelName(o.model),
              o.seedBase + 1, o.seedBase + o.nSeeds, (o.out / "report.md").c_str());
  return allDone ? 0 : 1;
}
