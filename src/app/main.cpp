#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include "app/CommandLine.h"
#include "app/ScratchDataDir.h"
#include "app/StartRefusal.h"
#include "app/WindowApp.h"
#include "content/ContentValidator.h"
#include "harness/AutoPlayer.h"
#include "harness/GameSession.h"
#include "harness/Monkey.h"
#include "platform/os/Log.h"
#include "platform/os/QuitSignal.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PrefStore.h"

namespace {

// Items that passed ahead of a fault are still listed on stdout, because the validator fills
// checked up to the point where it stops. The fault itself goes to stderr.
int ValidateContent(isle::Runtime& runtime) {
  const auto result = isle::ContentValidator::Validate(runtime);
  for (const auto& line : result.checked) std::printf("ok  %s\n", line.c_str());
  if (result.fault) {
    std::fprintf(stderr, "islestack: %s\n", result.fault->c_str());
    return 1;
  }
  std::printf("content is valid: %zu items checked\n", result.checked.size());
  return 0;
}

/// Makes the data directory when missing; a failure with the reason when it cannot be used at all. A directory that
/// exists but is read-only is usable: the store is read and changes stay in memory.
isle::Result<void> PrepareDataDir(const std::filesystem::path& dir) {
  if (dir.empty()) return isle::Fail("no directory could be made for this run");
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return isle::Fail(error.message());
  if (!std::filesystem::is_directory(dir, error)) return isle::Fail("it is not a directory");
  return {};
}

/// A quit asked by a signal ends the headless loops as the close of the window ends its loop; the game
/// then closes as usual, so the store commits what is pending and the log is written out.
void NoteQuit(isle::GameSession& game) {
  if (const int signal = isle::QuitSignal::Received()) {
    game.runtime().log().Write(fmt::format("Quitting on {}", isle::QuitSignal::Name(signal)));
  }
}

int RunMonkey(const isle::CommandLine& line, const std::filesystem::path& dataDir) {
  const auto options = isle::GameSession::Options::In(dataDir);
  auto first = isle::GameSession::Open(options);
  if (!first) return isle::RefuseToStart(first.error(), false);
  isle::Monkey monkey(std::move(*first), options, line.seed.value_or(1));
  const auto wallStart = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  const auto& s = monkey.Run(static_cast<float>(line.seconds));
  NoteQuit(monkey.game());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  if (s.broken) {
    std::printf("monkey: invariant broken: %s (seed %d, game time %.2f s)\n", s.broken->c_str(), s.seed,
                static_cast<double>(s.brokenAt));
    std::printf("monkey: %s\n", s.Describe().c_str());
    return 1;
  }
  std::printf("monkey: %s, none broken (%.1f s wall, %.1f s CPU)\n", s.Describe().c_str(), wall, cpu);
  return 0;
}

int PlayHeadless(const isle::CommandLine& line, isle::GameSession& game);

/// A run that played on while its saves failed must not end as if all went well: the player's shell or
/// the tool that started it learns that the progress shown was not kept.
int SavedOrFailed(isle::GameSession& game, int status) {
  isle::PrefStore& prefs = game.runtime().prefs();
  prefs.Flush();
  if (!prefs.HasUnsavedChanges()) return status;
  std::fprintf(stderr, "islestack: progress of this run could not be saved to %s (%llu failed commits)\n",
               prefs.path().c_str(), static_cast<unsigned long long>(prefs.nFailedCommits()));
  return status == 0 ? 1 : status;
}

int RunHeadless(const isle::CommandLine& line, const std::filesystem::path& dataDir) {
  if (line.monkey) return RunMonkey(line, dataDir);
  auto game = isle::GameSession::Open(isle::GameSession::Options::In(dataDir));
  if (!game) return isle::RefuseToStart(game.error(), false);
  return SavedOrFailed(**game, PlayHeadless(line, **game));
}

int PlayHeadless(const isle::CommandLine& line, isle::GameSession& game) {
  if (!line.autoplay) {
    const int frames = line.frames > 0 ? line.frames : 600;
    int ran = 0;
    for (; ran < frames && isle::QuitSignal::Received() == 0; ++ran) game.Step();
    NoteQuit(game);
    std::printf("ran %d frames headless (%.2f s of game time)\n", ran,
                static_cast<double>(game.runtime().clock().time()));
    return 0;
  }
  isle::AutoPlayer bot(game, line.seed.value_or(1));
  const auto wallStart = std::chrono::steady_clock::now();
  // Every stage is well within ten minutes of game time, even with restarts.
  constexpr float SECONDS_PER_STAGE = 600.0f;
  std::size_t printed = 0;
  std::size_t giftsPrinted = 0;
  int firstTries = 0, drops = 0, restarts = 0, skips = 0;
  while (bot.results().size() < static_cast<std::size_t>(line.stages)) {
    const std::size_t before = bot.results().size();
    bot.Play(1, SECONDS_PER_STAGE);
    if (isle::QuitSignal::Received() != 0) break;
    if (bot.results().size() == before) {
      std::printf("the bot could not finish a stage within %.0f s of game time\n",
                  static_cast<double>(SECONDS_PER_STAGE));
      break;
    }
    for (; giftsPrinted < bot.gifts().size(); ++giftsPrinted) {
      const auto& g = bot.gifts()[giftsPrinted];
      std::printf("area %d gift: %d coins\n", g.area, g.coins);
      std::fflush(stdout);
    }
    for (; printed < bot.results().size(); ++printed) {
      const auto& r = bot.results()[printed];
      firstTries += r.firstTry ? 1 : 0;
      drops += r.nDrops;
      restarts += r.nRestarts;
      skips += r.skipped ? 1 : 0;
      std::printf("area %d stage %d: %d objects, %d drops, %d restarts, %.1f s%s\n", r.area, r.stage, r.nObjects,
                  r.nDrops, r.nRestarts, static_cast<double>(r.gameSeconds),
                  r.firstTry ? ", first try" : (r.skipped ? ", skipped" : ""));
      std::fflush(stdout);
    }
  }
  NoteQuit(game);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double gameSeconds = static_cast<double>(game.runtime().clock().time());
  std::printf(
      "summary: %zu stages, %d first tries, %d skipped, %d drops, %d restarts, %.1f s of game time in %.1f s "
      "(%.1fx)\n",
      bot.results().size(), firstTries, skips, drops, restarts, gameSeconds, wall, wall > 0 ? gameSeconds / wall : 0.0);
  return bot.results().size() == static_cast<std::size_t>(line.stages) ? 0 : 1;
}

int Run(const isle::CommandLine& line, const std::filesystem::path& dataDir) {
  if (line.validateContent) {
    auto runtime = isle::Runtime::Open(isle::RuntimeConfig{.dataDir = dataDir, .logToStderr = true});
    if (!runtime) return isle::RefuseToStart(runtime.error(), false);
    return ValidateContent(**runtime);
  }
  if (line.headless) return RunHeadless(line, dataDir);
  return isle::WindowApp::Run(line, dataDir);
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = isle::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    std::fprintf(stderr, "islestack: %s\n\n%s", parsed.error().c_str(), isle::CommandLine::Usage());
    return 2;
  }
  const isle::CommandLine& line = *parsed;
  if (line.help) {
    std::fputs(isle::CommandLine::Usage(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  isle::Log::FlushOnCrash();
  isle::QuitSignal::Install();
  // Only the window plays on the player's own save by default.
  const bool ownStore = !line.validateContent && !line.headless;
  std::optional<isle::ScratchDataDir> scratch;
  std::filesystem::path dataDir = line.dataDir;
  if (dataDir.empty()) {
    if (ownStore) {
      auto made = isle::Runtime::DefaultDataDir();
      if (!made) {
        // Never some other directory in its place: the player would find their progress gone next time.
        const std::string message = "islestack: the per-user preference directory could not be made (" + made.error() +
                                    "); use --data-dir DIR to keep progress elsewhere";
        std::fprintf(stderr, "%s\n", message.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Islestack", message.c_str(), nullptr);
        return 1;
      }
      dataDir = std::move(*made);
    } else {
      dataDir = scratch.emplace().path();
    }
  }
  if (const auto prepared = PrepareDataDir(dataDir); !prepared) {
    std::fprintf(stderr, "islestack: cannot use the data directory %s: %s\n", dataDir.c_str(),
                 prepared.error().c_str());
    return 1;
  }
  int status = Run(line, dataDir);
  // Lines that did not reach stdout (a full disk, a closed pipe) are a failed run, not a quiet one.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "islestack: the output could not be written: %s\n", std::strerror(errno));
    if (status == 0) status = 1;
  }
  // The shell's way of saying that a signal cut the run short, once everything is written out.
  if (const int signal = isle::QuitSignal::Received()) return 128 + signal;
  return status;
}
