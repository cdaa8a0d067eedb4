#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScratchMount.h"
#include "TestRuntime.h"
#include "platform/os/DataDirLock.h"
#include "platform/os/Log.h"
#include "platform/scene/Runtime.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(DataDirLockTest, ASecondHolderIsToldWhoHasTheDirectory) {
  test::TempDir dir;
  DataDirLock first(dir.path());
  ASSERT_TRUE(first.held());
  try {
    DataDirLock second(dir.path());
    FAIL() << "a second lock was granted";
  } catch (const DataDirLock::InUse& error) {
    EXPECT_EQ(std::string(error.what()),
              "the data directory " + dir.path().string() + " is in use by another copy of the game (process " +
                  std::to_string(::getpid()) +
                  "); this copy does not start, so that the two cannot overwrite each other's progress");
  }
}

TEST(DataDirLockTest, TheDirectoryIsFreeOnceTheHolderIsGone) {
  test::TempDir dir;
  { DataDirLock first(dir.path()); }
  DataDirLock next(dir.path());
  EXPECT_TRUE(next.held());
}

TEST(DataDirLockTest, ACopyOnADirectoryInUseWritesNothingThere) {
  test::TempDir dir;
  DataDirLock holder(dir.path());
  EXPECT_THROW(Runtime(RuntimeConfig{dir.path(), {ISLE_SOURCE_ASSETS}, false}), DataDirLock::InUse);
  EXPECT_THAT(Entries(dir.path()), testing::ElementsAre(DataDirLock::FILE_NAME));
}

TEST(DataDirLockTest, AStaleLockFileDoesNotKeepTheGameOut) {
  // The file a crashed copy leaves behind is only a file; the lock was the kernel's and went with it.
  test::TempDir dir;
  std::ofstream(dir.path() / DataDirLock::FILE_NAME) << "999999\n";
  Runtime runtime(RuntimeConfig{dir.path(), {ISLE_SOURCE_ASSETS}, false});
  EXPECT_TRUE(runtime.log().lines().empty());
}

TEST(DataDirLockTest, AReadOnlyDirectoryStillLocksWithAnOldLockFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens any file for writing";
  test::TempDir dir;
  { DataDirLock first(dir.path()); }
  fs::permissions(dir.path() / DataDirLock::FILE_NAME, fs::perms::owner_read);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    DataDirLock first(dir.path());
    EXPECT_TRUE(first.held());
    EXPECT_THROW(DataDirLock second(dir.path()), DataDirLock::InUse);
  }
  fs::permissions(dir.path(), fs::perms::owner_all);
}

TEST(DataDirLockTest, AReadOnlyMountNeedsNoLockAndSaysNothing) {
  if (const std::string why = test::ScratchMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  test::ScratchMount mount(dir.path() / "mnt", 64 * 1024);
  if (!mount.mounted()) GTEST_SKIP() << "no scratch tmpfs could be mounted: " << mount.error();
  ASSERT_TRUE(mount.RemountReadOnly());
  DataDirLock lock(mount.path());
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(lock.reason(), "");
}

}  // namespace
}  // namespace isle
