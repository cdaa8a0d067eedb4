/*
 * Checks that a data directory serves one running copy of the game at a time and what a refused
 * copy is told. DataDirLock::Take gives either a lock object, which keeps the claim for as long as
 * it lives, or an error text. Runtime takes the same lock: Open hands the error back, while the
 * constructor throws. The last tests cover directories that cannot be written.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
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

// Gives bare file names in whatever order the directory yields them, which is enough to compare
// with a single expected entry.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(DataDirLockTest, ASecondHolderIsToldWhoHasTheDirectory) {
  test::TempDir dir;
  const auto first = DataDirLock::Take(dir.path());
  ASSERT_TRUE(first && (*first)->held());
  // Both takes come from this one process and the second is still refused, so the id in the
  // message is the test's own.
  const auto second = DataDirLock::Take(dir.path());
  ASSERT_FALSE(second) << "a second lock was granted";
  EXPECT_EQ(second.error(), "the data directory " + dir.path().string() +
                                " is in use by another copy of the game (process " + std::to_string(::getpid()) +
                                "); this copy does not start, so that the two cannot overwrite each other's progress");
}

TEST(DataDirLockTest, TheDirectoryIsFreeOnceTheHolderIsGone) {
  test::TempDir dir;
  // The result is a temporary that is gone after this statement, and the lock with it.
  ASSERT_TRUE(DataDirLock::Take(dir.path()));
  const auto next = DataDirLock::Take(dir.path());
  ASSERT_TRUE(next) << next.error();
  EXPECT_TRUE((*next)->held());
}

TEST(DataDirLockTest, ACopyOnADirectoryInUseWritesNothingThere) {
  test::TempDir dir;
  const auto holder = DataDirLock::Take(dir.path());
  ASSERT_TRUE(holder);
  const auto second = Runtime::Open(RuntimeConfig{dir.path(), {ISLE_SOURCE_ASSETS}, false});
  ASSERT_FALSE(second);
  EXPECT_THAT(second.error(), testing::HasSubstr("is in use by another copy of the game"));
  // The refusal has to come before the runtime creates any file of its own; the one entry is the
  // holder's lock file.
  EXPECT_THAT(Entries(dir.path()), testing::ElementsAre(DataDirLock::FILE_NAME));
  // Tests and tools build on a directory of their own: taking a held one is their own fault, said loudly.
  EXPECT_THROW(Runtime(RuntimeConfig{dir.path(), {ISLE_SOURCE_ASSETS}, false}), std::logic_error);
}

TEST(DataDirLockTest, AStaleLockFileDoesNotKeepTheGameOut) {
  // The file a crashed copy leaves behind is only a file; the lock was the kernel's and went with it.
  test::TempDir dir;
  // The file names a process but nobody holds its lock, so the runtime starts and logs nothing
  // about it.
  std::ofstream(dir.path() / DataDirLock::FILE_NAME) << "999999\n";
  Runtime runtime(RuntimeConfig{dir.path(), {ISLE_SOURCE_ASSETS}, false});
  EXPECT_TRUE(runtime.log().lines().empty());
}

TEST(DataDirLockTest, AReadOnlyDirectoryStillLocksWithAnOldLockFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens any file for writing";
  test::TempDir dir;
  // Leaves the lock file behind while the directory can still be written; after the permission
  // changes it could neither be created nor opened for writing. The directory keeps its execute
  // bit because the file cannot be reached without it.
  ASSERT_TRUE(DataDirLock::Take(dir.path()));
  fs::permissions(dir.path() / DataDirLock::FILE_NAME, fs::perms::owner_read);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    const auto first = DataDirLock::Take(dir.path());
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE((*first)->held());
    const auto second = DataDirLock::Take(dir.path());
    ASSERT_FALSE(second);
    EXPECT_THAT(second.error(), testing::HasSubstr("is in use by another copy of the game"));
  }
  // Entries can be deleted only from a writable directory, so the permissions are given back
  // before the temporary directory goes.
  fs::permissions(dir.path(), fs::perms::owner_all);
}

TEST(DataDirLockTest, AReadOnlyMountNeedsNoLockAndSaysNothing) {
  if (const std::string why = test::ScratchMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  test::ScratchMount mount(dir.path() / "mnt", 64 * 1024);
  if (!mount.mounted()) GTEST_SKIP() << "no scratch tmpfs could be mounted: " << mount.error();
  ASSERT_TRUE(mount.RemountReadOnly());
  // Nothing has put a lock file on this mount, and none can be created now. Take still succeeds,
  // with held() false and an empty reason, so success alone does not mean that a lock is held.
  const auto lock = DataDirLock::Take(mount.path());
  ASSERT_TRUE(lock) << lock.error();
  EXPECT_FALSE((*lock)->held());
  EXPECT_EQ((*lock)->reason(), "");
}

}  // namespace
}  // namespace isle
