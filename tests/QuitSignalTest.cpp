#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "BotRun.h"
#include "ChildProcess.h"
#include "TestRuntime.h"
#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"

// Every signal that ends a game asks it to quit: the game ends as when its window is closed, with its
// exit flush, whichever signal it is and however many of them arrive together.
namespace isle {
namespace {

namespace fs = std::filesystem;

TEST(QuitSignalTest, EverySignalThatEndsAGameQuitsItCleanly) {
  struct Case {
    const char* name;
    int signal;
    int nSent;  // a few milliseconds apart, as `timeout` or a terminal's group sends them
  };
  for (const Case& c : {Case{"SIGHUP", SIGHUP, 1}, Case{"SIGQUIT", SIGQUIT, 1}, Case{"SIGTERM", SIGTERM, 2},
                        Case{"SIGINT", SIGINT, 3}}) {
    SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(c.nSent));
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    test::ChildProcess game(test::BotGame(data, dir.path() / "out"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The stage lines are flushed as each stage ends, so they can be watched.
    while (test::LastStageReported(game.Stdout()).first < 0 && game.Running() &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(test::LastStageReported(game.Stdout()).first, 0) << game.Stderr();
    for (int i = 0; i < c.nSent; ++i) {
      game.Signal(c.signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto status = game.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "the game did not quit";
    ASSERT_TRUE(WIFEXITED(*status)) << "the game was ended by the signal instead of quitting; status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 128 + c.signal);
    const std::string log = test::ChildProcess::Read(data / std::string(Log::FILE_NAME));
    EXPECT_THAT(log, testing::HasSubstr(std::string("Quitting on ") + c.name));
    // The last stage reported is in the store.
    const auto [area, stage] = test::LastStageReported(game.Stdout());
    Log quiet;
    quiet.SetStderrEnabled(false);
    PrefStore store(data / "prefs.sqlite", quiet);
    const auto stored = std::make_pair(store.GetInt("currentArea", 0), store.GetInt("currentStage", 0));
    EXPECT_GE(stored, std::make_pair(area, stage + 1));
  }
}

}  // namespace
}  // namespace isle
