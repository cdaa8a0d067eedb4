#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestRuntime.h"
#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"

// The `islestack` program's own diagnostics, run as a player's shell runs it.
namespace isle {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class ProgramTest : public testing::Test {
 protected:
  /// The program with a home of its own (so no test can reach a real player's save), drawing offscreen.
  test::ChildProcess::Options Run(std::vector<std::string> args) {
    test::ChildProcess::Options options;
    options.args = std::move(args);
    options.outputDir = dir.path() / ("run" + std::to_string(nRuns++));
    options.env = {{"HOME", home().string()},        {"XDG_DATA_HOME", (home() / "share").string()},
                   {"TMPDIR", scratch().string()},   {"ISLE_ASSETS", ""},
                   {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
                   {"LP_NUM_THREADS", "2"}};
    fs::create_directories(home() / "share");
    fs::create_directories(scratch());
    return options;
  }
  fs::path home() const { return dir.path() / "home"; }
  fs::path scratch() const { return dir.path() / "tmp"; }
  /// Every file under `root` with its contents, to see that nothing there changed.
  static std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      files[fs::relative(entry.path(), root).string()] =
          entry.is_regular_file() ? test::ChildProcess::Read(entry.path()) : "<dir>";
    }
    return files;
  }

  test::TempDir dir;
  int nRuns = 0;
};

TEST_F(ProgramTest, AnUncreatableDataDirectoryStopsEveryModeWithAMessage) {
  std::ofstream(dir.path() / "file") << "a file where a directory should be";
  const std::string dataDir = (dir.path() / "file" / "data").string();
  const std::vector<std::vector<std::string>> modes = {{"--headless", "--frames", "5"},
                                                       {"--headless", "--autoplay", "--stages", "1"},
                                                       {"--validate-content"},
                                                       {"--frames", "1"}};
  for (auto args : modes) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    args.insert(args.end(), {"--data-dir", dataDir});
    test::ChildProcess game(Run(args));
    EXPECT_EQ(game.ExitCode(), 1) << game.Stderr();
    EXPECT_THAT(game.Stderr(), HasSubstr("islestack: cannot use the data directory " + dataDir + ": "));
  }
}

TEST_F(ProgramTest, AScreenshotThatCannotBeSavedIsAFailure) {
  const fs::path good = dir.path() / "menu.png";
  test::ChildProcess saved(
      Run({"--frames", "2", "--screenshot", good.string(), "--data-dir", (dir.path() / "d").string()}));
  const int savedExit = saved.ExitCode();
  if (savedExit != 0 && saved.Stderr().find("cannot open the window") != std::string::npos) {
    GTEST_SKIP() << "no offscreen window here: " << saved.Stderr();
  }
  EXPECT_EQ(savedExit, 0) << saved.Stderr();
  EXPECT_TRUE(fs::is_regular_file(good));

  const fs::path bad = dir.path() / "missing" / "menu.png";
  test::ChildProcess failed(
      Run({"--frames", "2", "--screenshot", bad.string(), "--data-dir", (dir.path() / "d").string()}));
  EXPECT_EQ(failed.ExitCode(), 1);
  EXPECT_THAT(failed.Stderr(), HasSubstr("Screenshot not saved: "));
  EXPECT_THAT(failed.Stderr(), HasSubstr("islestack: the screenshot " + bad.string() + " was not saved"));

  // Without a window there is nothing to take a picture of.
  test::ChildProcess headless(Run({"--headless", "--screenshot", good.string()}));
  EXPECT_EQ(headless.ExitCode(), 2);
  EXPECT_THAT(headless.Stderr(), HasSubstr("--screenshot needs the window"));
}

TEST_F(ProgramTest, HeadlessRunsAndTheContentCheckNeverTouchThePlayersOwnStore) {
  // The player's data directory, as the window finds it, with a save in it and a file that looks damaged.
  const fs::path own = home() / "share" / "Islestack" / "Islestack";
  fs::create_directories(own);
  std::ofstream(own / "prefs.sqlite") << "not a store: the content check must not move it aside";
  std::ofstream(own / "islestack.log") << "the player's log\n";
  const auto before = Snapshot(home());

  // The README's examples, as printed.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--headless", "--autoplay", "--stages", "1"}, {"--headless", "--frames", "60"}, {"--validate-content"}}) {
    SCOPED_TRACE(args.back());
    test::ChildProcess game(Run(args));
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    EXPECT_EQ(Snapshot(home()), before);
    // The fresh store of the run is gone with it.
    EXPECT_TRUE(fs::is_empty(scratch())) << fs::directory_iterator(scratch())->path();
  }
}

TEST_F(ProgramTest, TheBotStartedAtAWaitingGiftReportsTheGiftAndThenTheStagesItPlays) {
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  {
    Log log;
    log.SetStderrEnabled(false);
    PrefStore store(data / "prefs.sqlite", log);
    store.SetInt("currentArea", 7);
    store.SetInt("currentStage", 3);  // area 7 done, its gift not yet taken
  }
  test::ChildProcess game(Run({"--headless", "--autoplay", "--stages", "1", "--data-dir", data.string()}));
  ASSERT_EQ(game.ExitCode(), 0) << game.Stdout() << game.Stderr();
  const std::string out = game.Stdout();
  EXPECT_THAT(out, testing::ContainsRegex("area 7 gift: [0-9]+ coins\n"));
  EXPECT_THAT(out, testing::Not(HasSubstr("area 7 stage"))) << "a stage line for a stage never played";
  EXPECT_THAT(out, HasSubstr("area 8 stage 0: "));
  EXPECT_THAT(out, HasSubstr("summary: 1 stages"));
  Log log;
  log.SetStderrEnabled(false);
  PrefStore store(data / "prefs.sqlite", log);
  EXPECT_EQ(store.GetInt("currentArea", -1), 8) << "the gift was taken";
  EXPECT_EQ(store.GetInt("currentStage", -1), 1);
}

TEST_F(ProgramTest, HeadlessWithAnUnopenableLogFileWritesItsLinesToStderr) {
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / "islestack.log");  // a directory where the log file belongs
  test::ChildProcess game(Run({"--headless", "--frames", "30", "--data-dir", data.string()}));
  EXPECT_EQ(game.ExitCode(), 0);
  const std::string err = game.Stderr();
  EXPECT_THAT(err, HasSubstr("Log file " + (data / "islestack.log").string() +
                             " could not be opened; logging to stderr only\n"));
  EXPECT_THAT(err, HasSubstr("Setting progress to 0 / 0\n"));  // and the lines after it
}

TEST_F(ProgramTest, TheContentCheckReadsTheTreeTheGameRunsFrom) {
  // An installed game: the binary with its assets beside it, one area file missing.
  const fs::path bin = dir.path() / "install" / "bin";
  fs::create_directories(bin);
  std::error_code linkError;
  fs::create_hard_link(ISLE_GAME_BINARY, bin / "islestack", linkError);
  if (linkError) fs::copy_file(ISLE_GAME_BINARY, bin / "islestack");
  fs::copy(ISLE_SOURCE_ASSETS, bin / "assets", fs::copy_options::recursive);
  const fs::path area = bin / "assets" / "Areas" / "Area7.json";
  ASSERT_TRUE(fs::is_regular_file(area));
  fs::rename(area, dir.path() / "Area7.json");

  auto options = Run({"--validate-content"});
  options.program = bin / "islestack";
  test::ChildProcess incomplete(options);
  EXPECT_EQ(incomplete.ExitCode(), 1);
  EXPECT_THAT(incomplete.Stderr(), HasSubstr("Areas/Area7 could not be loaded"));

  fs::rename(dir.path() / "Area7.json", area);
  options.outputDir = dir.path() / "complete";
  test::ChildProcess complete(options);
  EXPECT_EQ(complete.ExitCode(), 0) << complete.Stderr();
  EXPECT_THAT(complete.Stdout(), HasSubstr("content is valid"));
}

}  // namespace
}  // namespace isle
