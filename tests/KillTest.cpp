#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "BotRun.h"
#include "ChildProcess.h"
#include "TestRuntime.h"
#include "content/Constants.h"
#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"

// The real game, killed with SIGKILL at random moments while the bot plays on one data directory, as a
// power cut or the system's out-of-memory killer would. After each kill the store must open as it is,
// hold only whole values, and never be behind what it had already committed.
// ISLE_KILLS sets the number of kills (50 by default) and ISLE_KILL_SEED the moments, for a longer run:
//   ISLE_KILLS=1000 build/debug/islestack_tests --gtest_filter='KillTest.*'
namespace isle {
namespace {

namespace fs = std::filesystem;

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

/// The stored position as one number that only grows while the bot plays: stage 3 is "area done, gift
/// pending", then the next area starts at stage 0.
std::int64_t Position(std::int32_t area, std::int32_t stage) {
  return static_cast<std::int64_t>(area) * (Constants::STAGES_PER_AREA + 1) + stage;
}

struct Stored {
  std::int32_t area = 0;
  std::int32_t stage = 0;
  std::int32_t coins = 0;
  std::int64_t position() const { return Position(area, stage); }
};

std::string IntegrityOf(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

/// The files in the data directory that the store moved aside as damaged.
std::vector<std::string> MovedAside(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".damaged") != std::string::npos) names.push_back(name);
  }
  return names;
}

/// Opens the store as the game does, checks that it opened cleanly and reads the progress.
Stored OpenAndRead(const fs::path& dataDir) {
  Log log;
  log.SetStderrEnabled(false);
  Stored stored;
  {
    PrefStore store(dataDir / "prefs.sqlite", log);
    EXPECT_TRUE(store.IsPersistent());
    stored.area = store.GetInt("currentArea", 0);
    stored.stage = store.GetInt("currentStage", 0);
    stored.coins = store.GetInt("coins", 0);
    // A torn or half-written value would show as a wrong kind or a value out of its range.
    EXPECT_GE(stored.area, 0);
    EXPECT_GE(stored.stage, 0);
    EXPECT_LE(stored.stage, Constants::STAGES_PER_AREA);
    EXPECT_GE(stored.coins, 0);
    for (const char* key : {"currentArea", "currentStage", "coins"}) {
      EXPECT_EQ(store.GetInt(key, -12345) == -12345, !store.HasKey(key)) << key << " holds a float";
    }
    // An opened gift's amount is kept only while its area's end waits, and it is an amount a gift can have.
    const std::int32_t opened = store.GetInt("openedGift", 0);
    if (opened != 0) {
      EXPECT_EQ(stored.stage, Constants::STAGES_PER_AREA) << "a gift is open outside an area's end";
      EXPECT_EQ(opened % 10, 0) << opened;
      EXPECT_GE(opened, Constants::MIN_GIFT_REWARD) << opened;
    }
    for (const char* key : {"soundEnabled", "vibrationEnabled", "highQuality"}) {
      if (store.HasKey(key)) {
        EXPECT_EQ(store.GetInt(key, 1) & ~1, 0) << key;
      }
    }
  }
  EXPECT_EQ(log.lines(), std::vector<std::string>{}) << "the store did not open cleanly";
  EXPECT_EQ(IntegrityOf(dataDir / "prefs.sqlite"), "ok");
  EXPECT_EQ(MovedAside(dataDir), std::vector<std::string>{});
  return stored;
}

TEST(KillTest, AKilledGameLosesNoCommittedProgressAndStartsCleanly) {
  const int nKills = EnvInt("ISLE_KILLS", 50);
  const auto seed = static_cast<std::uint32_t>(EnvInt(
      "ISLE_KILL_SEED", static_cast<int>(std::chrono::system_clock::now().time_since_epoch().count() & 0x7fffffff)));
  std::printf("kill test: %d kills, ISLE_KILL_SEED=%u\n", nKills, seed);
  std::mt19937 random(seed);
  // From inside the store's opening to well into play (a stage takes about 0.1 s in a debug build).
  std::uniform_int_distribution<int> delayMs(5, 1200);

  test::TempDir dir;
  const fs::path data = dir.path() / "data";
  Stored last;
  int nSurvived = 0, nStagesReported = 0;
  for (int kill = 0; kill < nKills && !HasFailure(); ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + " of seed " + std::to_string(seed));
    test::ChildProcess game(test::BotGame(data, dir.path() / "out", 100000, {"--seed", std::to_string(kill)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ASSERT_TRUE(game.Running()) << "the game ended before it was killed; its output:\n"
                                << game.Stdout() << "\nits errors:\n"
                                << game.Stderr();
    const int status = game.Kill(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status << game.Stderr();
    if (!fs::exists(data / "prefs.sqlite")) continue;  // killed before the store was made

    const Stored now = OpenAndRead(data);
    EXPECT_GE(now.position(), last.position()) << "progress went back from area " << last.area << " stage "
                                               << last.stage << " to area " << now.area << " stage " << now.stage;
    EXPECT_GE(now.coins, last.coins) << "coins went back";
    // Every stage the run reported was stored before the report. A writer thread may still be committing
    // the newest change when the kill comes, so the last report is allowed to be in flight.
    const auto stages = test::StagesReported(game.Stdout());
    nStagesReported += static_cast<int>(stages.size());
    if (stages.size() >= 2) {
      const auto& [area, stage] = stages[stages.size() - 2];
      EXPECT_GE(now.position(), Position(area, stage + 1))
          << "area " << area << " stage " << stage << " was reported done";
    }
    last = now;
    ++nSurvived;
  }
  std::printf("kill test: %d kills survived, %d stages reported, last stored area %d stage %d with %d coins\n",
              nSurvived, nStagesReported, last.area, last.stage, last.coins);

  // After all of that the game starts cleanly and plays on from where the store is.
  test::ChildProcess::Options options;
  options.args = {"--headless", "--autoplay", "--stages", "2", "--data-dir", data.string()};
  options.outputDir = dir.path() / "after";
  options.env = {{"ISLE_ASSETS", ""}};
  test::ChildProcess after(options);
  EXPECT_EQ(after.ExitCode(), 0) << after.Stdout() << after.Stderr();
  // Judged by the store, wherever the last kill left it: each stage completed and each gift taken moves the
  // stored position on by one, and the run plays two stages (taking any gift on the way).
  const Stored final = OpenAndRead(data);
  EXPECT_GE(final.position(), last.position() + 2) << after.Stdout();
}

/// Waits up to `timeout` for `done`.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// What a desktop session, the system or Ctrl-C sends before it ends the game: the game quits as when its
// window is closed, so the commits still waiting on the store's writer thread and the buffered log reach
// their files. The commits are kept waiting on purpose: another connection holds the file's write lock,
// as a slow disk would, while the bot completes stages.
TEST(KillTest, ASigtermOrSigintQuitsCleanlyAndKeepsWhatWasNotYetCommitted) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    test::ChildProcess game(test::BotGame(data, dir.path() / "out"));
    const auto nReported = [&] { return test::StagesReported(game.Stdout()).size(); };
    ASSERT_TRUE(WaitFor([&] { return nReported() >= 1; }, std::chrono::seconds(60))) << game.Stderr();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    const std::size_t lockedAt = nReported();
    // Stages completed from here on are in the game's memory and queue only.
    const bool played = WaitFor([&] { return nReported() >= lockedAt + 2; }, std::chrono::seconds(60));
    game.Signal(signal);
    // The game is on its way out, its writer still waiting for the lock; then the lock goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(played) << game.Stderr();

    const auto status = game.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "the game did not quit";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + signal)
        << "the game was ended by the signal instead of quitting; status " << *status;
    const auto stages = test::StagesReported(game.Stdout());
    ASSERT_GE(stages.size(), lockedAt + 2);
    const Stored stored = OpenAndRead(data);
    // Every stage reported before the quit was stored, the last one too.
    const auto& [area, stage] = stages.back();
    EXPECT_GE(stored.position(), Position(area, stage + 1)) << "area " << area << " stage " << stage;
    const std::string log = test::ChildProcess::Read(data / std::string(Log::FILE_NAME));
    EXPECT_NE(log.find(std::string("Quitting on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT")), std::string::npos)
        << "the log's last lines are in its file";
  }
}

}  // namespace
}  // namespace isle
