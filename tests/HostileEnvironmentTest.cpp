#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "BotRun.h"
#include "ChildProcess.h"
#include "ScratchMount.h"
#include "TestRuntime.h"
#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"

// The real game on a data directory that fights back: a full disk, a read-only directory, file and mount,
// a directory where the store file belongs. The game plays every time; a save that can be read is read and
// never moved aside; what cannot be written stays in memory. As root, permissions do not bind root itself,
// so those cases run the game as the unprivileged user "nobody"; the disk and mount cases need root.
namespace isle {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr uid_t NOBODY = 65534;
constexpr std::int32_t AREA = 2, STAGE = 1, COINS = 500;

bool IsRoot() { return ::geteuid() == 0; }

class HostileEnvironmentTest : public testing::Test {
 protected:
  /// A save part-way through the game, as an earlier run left it.
  static void WriteSave(const fs::path& dataDir) {
    fs::create_directories(dataDir);
    Log log;
    log.SetStderrEnabled(false);
    PrefStore store(dataDir / "prefs.sqlite", log);
    ASSERT_TRUE(store.IsPersistent());
    store.SetInt("currentArea", AREA);
    store.SetInt("currentStage", STAGE);
    store.SetInt("coins", COINS);
  }
  /// The bot plays one stage on `dataDir`.
  std::unique_ptr<test::ChildProcess> Play(const fs::path& dataDir, std::optional<uid_t> uid = std::nullopt) {
    test::ChildProcess::Options options;
    options.args = {"--headless", "--autoplay", "--stages", "1", "--data-dir", dataDir.string()};
    options.outputDir = dir.path() / ("out" + std::to_string(nRuns++));
    options.env = {{"ISLE_ASSETS", ""}};
    options.uid = uid;
    if (uid) options.program = CopyForAnyone();
    auto game = std::make_unique<test::ChildProcess>(options);
    game->Wait();
    return game;
  }
  /// The game played, and from the stored position: the save was read.
  static void ExpectPlayedFromTheSave(test::ChildProcess& game) {
    EXPECT_EQ(game.ExitCode(), 0) << game.Stdout() << game.Stderr();
    EXPECT_THAT(game.Stdout(), HasSubstr("area " + std::to_string(AREA) + " stage " + std::to_string(STAGE) + ":"))
        << game.Stdout();
  }
  static std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  /// The game with its assets in the test's directory, which any user can reach: the build tree may sit
  /// where "nobody" cannot go (root's home).
  fs::path CopyForAnyone() const {
    const fs::path bin = dir.path() / "bin";
    if (!fs::exists(bin / "islestack")) {
      fs::create_directories(bin);
      std::error_code linkError;
      fs::create_hard_link(ISLE_GAME_BINARY, bin / "islestack", linkError);
      if (linkError) fs::copy_file(ISLE_GAME_BINARY, bin / "islestack");
      fs::copy(ISLE_SOURCE_ASSETS, bin / "assets", fs::copy_options::recursive);
    }
    return bin / "islestack";
  }
  /// The ids of the user that plays, and makes `path` that user's.
  std::optional<uid_t> Player(const fs::path& path) const {
    if (!IsRoot()) return std::nullopt;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      (void)::chown(entry.path().c_str(), NOBODY, NOBODY);
    }
    (void)::chown(path.c_str(), NOBODY, NOBODY);
    return NOBODY;
  }

  test::TempDir dir;
  int nRuns = 0;
};

TEST_F(HostileEnvironmentTest, AFullDiskStillReadsTheSaveAndPlays) {
  if (!IsRoot()) GTEST_SKIP() << "a small disk of its own needs root (a tmpfs mount)";
  const fs::path disk = dir.path() / "disk";
  test::ScratchMount small(disk, 512 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here: " << small.error();
  const fs::path data = disk / "data";
  WriteSave(data);
  small.Fill();
  auto game = Play(data);
  ExpectPlayedFromTheSave(*game);
  EXPECT_TRUE(fs::is_regular_file(data / "prefs.sqlite"))
      << "the save was moved aside: " << testing::PrintToString(Names(data));
  for (const auto& name : Names(data)) EXPECT_EQ(name.find(".damaged"), std::string::npos) << name;
}

TEST_F(HostileEnvironmentTest, AReadOnlyMountIsReadAndLeftUnchanged) {
  if (!IsRoot()) GTEST_SKIP() << "a read-only mount needs root";
  const fs::path disk = dir.path() / "disk";
  test::ScratchMount small(disk, 1024 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here: " << small.error();
  const fs::path data = disk / "data";
  WriteSave(data);
  const std::string save = test::ChildProcess::Read(data / "prefs.sqlite");
  ASSERT_TRUE(small.RemountReadOnly()) << std::strerror(errno);
  auto game = Play(data);
  ExpectPlayedFromTheSave(*game);
  EXPECT_EQ(test::ChildProcess::Read(data / "prefs.sqlite"), save);
  EXPECT_THAT(game->Stderr(), testing::Not(HasSubstr("damaged")));
}

TEST_F(HostileEnvironmentTest, AReadOnlyDirectoryIsReadAndLeftUnchanged) {
  const fs::path data = dir.path() / "data";
  WriteSave(data);
  const auto player = Player(data);
  const auto before = Names(data);
  const std::string save = test::ChildProcess::Read(data / "prefs.sqlite");
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  auto game = Play(data, player);
  fs::permissions(data, fs::perms::owner_all);
  ExpectPlayedFromTheSave(*game);
  EXPECT_EQ(Names(data), before);
  EXPECT_EQ(test::ChildProcess::Read(data / "prefs.sqlite"), save);
}

TEST_F(HostileEnvironmentTest, AReadOnlyStoreFileIsReadAndLeftUnchanged) {
  const fs::path data = dir.path() / "data";
  WriteSave(data);
  const auto player = Player(data);
  const std::string save = test::ChildProcess::Read(data / "prefs.sqlite");
  fs::permissions(data / "prefs.sqlite", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto game = Play(data, player);
  ExpectPlayedFromTheSave(*game);
  EXPECT_EQ(test::ChildProcess::Read(data / "prefs.sqlite"), save);
  for (const auto& name : Names(data)) EXPECT_EQ(name.find(".damaged"), std::string::npos) << name;
  EXPECT_THAT(test::ChildProcess::Read(data / "islestack.log"),
              HasSubstr("is read-only; changes are kept in memory only"));
}

TEST_F(HostileEnvironmentTest, ADirectoryWhereTheStoreFileBelongsIsLeftAloneAndTheGamePlays) {
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / "prefs.sqlite");
  std::ofstream(data / "prefs.sqlite" / "keep.txt") << "mine";
  auto game = Play(data);
  EXPECT_EQ(game->ExitCode(), 0) << game->Stderr();
  EXPECT_THAT(game->Stdout(), HasSubstr("area 0 stage 0:"));
  EXPECT_EQ(test::ChildProcess::Read(data / "prefs.sqlite" / "keep.txt"), "mine");
  EXPECT_THAT(test::ChildProcess::Read(data / "islestack.log"),
              HasSubstr("is not a file; keeping preferences in memory only"));
}

/// The stage the game has stored as the next one, as (area, stage).
std::pair<std::int32_t, std::int32_t> StoredPosition(const fs::path& dataDir) {
  Log log;
  log.SetStderrEnabled(false);
  PrefStore store(dataDir / "prefs.sqlite", log);
  return {store.GetInt("currentArea", 0), store.GetInt("currentStage", 0)};
}

// A phone with little free storage: every stage played is in the store when the game ends, while the log
// and the analytics file get what room the save leaves them.
TEST_F(HostileEnvironmentTest, ASmallDiskStoresEveryStagePlayed) {
  if (!IsRoot()) GTEST_SKIP() << "a small disk of its own needs root (a tmpfs mount)";
  for (const auto& [kib, stages] : {std::pair{64, 6}, std::pair{96, 12}}) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    const fs::path disk = dir.path() / ("disk" + std::to_string(kib));
    test::ScratchMount small(disk, static_cast<std::size_t>(kib) * 1024);
    if (!small.mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here: " << small.error();
    test::ChildProcess game(test::BotGame(disk, dir.path() / ("out" + std::to_string(nRuns++)), stages));
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    const auto [area, stage] = test::LastStageReported(game.Stdout());
    ASSERT_GE(area, 0) << game.Stdout();
    EXPECT_EQ(StoredPosition(disk), std::make_pair(area, stage + 1)) << game.Stdout();
  }
}

// Saves that fail (here the WAL's index cannot be made: a directory holds its name) are said once, on
// stderr as well as in the log, and the run does not end as if all went well.
TEST_F(HostileEnvironmentTest, SavesThatFailAreSaidOnceAndFailTheRun) {
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / "prefs.sqlite-shm");
  test::ChildProcess::Options options;
  options.args = {"--headless", "--autoplay", "--stages", "2", "--data-dir", data.string()};
  options.outputDir = dir.path() / "out";
  options.env = {{"ISLE_ASSETS", ""}};
  test::ChildProcess game(options);
  EXPECT_EQ(game.ExitCode(), 1) << game.Stderr();
  const std::string err = game.Stderr();
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(err, "could not be saved to " + (data / "prefs.sqlite").string() + ":"), 1u) << err;
  EXPECT_THAT(err, HasSubstr("islestack: progress of this run could not be saved"));
  EXPECT_EQ(count(test::ChildProcess::Read(data / "islestack.log"), "could not be saved to"), 1u);
}

// Nothing in the data directory is followed through a link, and a file shared with another name is never
// written through: what the link or the second name leads to stays as it was.
TEST_F(HostileEnvironmentTest, NothingInTheDataDirectoryIsWrittenThroughALink) {
  struct Case {
    const char* file;
    bool symbolic;
    int exitCode;
    const char* said;  // in the log or on stderr
  };
  const std::vector<Case> cases = {
      {"islestack.lock", true, 3, "islestack.lock is a symbolic link, which the game does not follow"},
      {"islestack.log", true, 0, "islestack.log is a symbolic link, which the game does not follow"},
      {"analytics.jsonl", true, 0, "analytics.jsonl is a symbolic link, which the game does not follow"},
      {"prefs.sqlite", true, 0, "prefs.sqlite is a symbolic link, which the game does not follow"},
      {"prefs.sqlite-wal", true, 0, "prefs.sqlite-wal is a symbolic link, which the game does not follow"},
      {"islestack.lock", false, 0, ""},
      {"islestack.log", false, 0, "islestack.log has other hard links"},
      {"analytics.jsonl", false, 0, "analytics.jsonl has other hard links"},
      {"prefs.sqlite", false, 0, "prefs.sqlite has 2 hard links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.symbolic ? " as a symbolic link" : " as a hard link"));
    const fs::path data = dir.path() / ("data" + std::to_string(nRuns));
    const fs::path precious = dir.path() / ("precious" + std::to_string(nRuns));
    fs::create_directories(data);
    std::ofstream(precious) << "precious\n";
    if (c.symbolic) {
      fs::create_symlink(precious, data / c.file);
    } else {
      fs::create_hard_link(precious, data / c.file);
    }
    auto game = Play(data);
    EXPECT_EQ(game->ExitCode(), c.exitCode) << game->Stderr();
    EXPECT_EQ(test::ChildProcess::Read(precious), "precious\n");
    const std::string said = game->Stderr() + test::ChildProcess::Read(data / "islestack.log");
    EXPECT_THAT(said, HasSubstr(c.said));
  }
}

// Where the lock cannot be taken (flock fails with ENOLCK, as on some network file systems), a second copy
// could play and write unseen: the game refuses that directory as it refuses one in use, before writing.
TEST_F(HostileEnvironmentTest, ADirectoryThatCannotBeLockedIsNotPlayedOn) {
  const fs::path data = dir.path() / "data";
  WriteSave(data);
  const std::string save = test::ChildProcess::Read(data / "prefs.sqlite");
  test::ChildProcess::Options options;
  options.args = {"--headless", "--autoplay", "--stages", "1", "--data-dir", data.string()};
  options.outputDir = dir.path() / "out";
  // The sanitizer build's runtime must come first among the libraries; the preloaded one is harmless.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env = {{"ISLE_ASSETS", ""},
                 {"LD_PRELOAD", ISLE_NO_LOCKS_LIBRARY},
                 {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"}};
  test::ChildProcess game(options);
  EXPECT_EQ(game.ExitCode(), 3) << game.Stdout() << game.Stderr();
  EXPECT_THAT(game.Stderr(), HasSubstr("cannot be locked against other copies of the game"));
  EXPECT_THAT(game.Stderr(), HasSubstr(std::strerror(ENOLCK)));
  EXPECT_THAT(game.Stdout(), testing::Not(HasSubstr("area ")));
  EXPECT_EQ(test::ChildProcess::Read(data / "prefs.sqlite"), save);
}

}  // namespace
}  // namespace isle
