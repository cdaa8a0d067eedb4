/*
 * Checks that the preference store keeps ints and floats in a SQLite file through reopening,
 * damage, full or read-only disks, foreign files and concurrent use. A test usually prepares the
 * file at the fixture's path, opens a store on it, and then compares three things: the values the
 * store returns, the bytes left on disk and the exact log lines. Writes go to memory at once and
 * reach the file later, so a test has to flush or close the store before it looks at the file,
 * unless commits run on the caller. Helpers that use SQLite directly play the part of another
 * program, and byte copies taken while a connection is open play the part of a killed run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "ScratchMount.h"
#include "TestRuntime.h"
#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error, which is why some tests first assert that the result is not empty.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are there for the next open.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a file the way another program would, outside the store.
void ExecSql(const fs::path& path, const std::string& sql) {
  // The error text is copied before it is freed, and the connection is closed before the result is
  // asserted, so a failing statement leaves no open handle behind. A failed assertion returns from
  // this helper only, not from the test that called it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives the first column of the first row as text. A failed open, a failed prepare and a query
// without rows all give an empty string.
std::string QueryText(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      // The text belongs to the statement and goes away when it is finalized, so it is copied into
      // the result first.
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

// OpenStore and DamagedFiles both work from the current path, so a test that assigns another path
// before opening moves all of the fixture's helpers there.
class PrefStoreTest : public testing::Test {
 protected:
  // Many tests provoke failures on purpose. Their messages stay out of the test output but can
  // still be read from log.lines().
  PrefStoreTest() { log.SetStderrEnabled(false); }

  // Makes a new store at each call, so a test can hold two on one file. Reopening to prove that a
  // value was saved requires the earlier store to be flushed or closed first.
  std::unique_ptr<PrefStore> OpenStore() { return std::make_unique<PrefStore>(path, log); }

  /// The moved-aside store files beside the store (without their side files), sorted.
  std::vector<fs::path> DamagedFiles() const {
    std::vector<fs::path> found;
    // Looks in the directory that holds the path and not in the temporary root, because some tests
    // place the store in a subdirectory or on a mount.
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
      if (IsDamagedName(entry.path().filename().string())) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  /// "prefs.sqlite.damaged-YYYYMMDD-HHMMSS", perhaps followed by "-<counter>".
  static bool IsDamagedName(std::string_view name) {
    // The parser eats the name from the left: each successful step removes what it matched, so the
    // steps must run in the order of the format.
    const std::string_view prefix = "prefs.sqlite.damaged-";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    // Checks all n characters before removing any, so a failed match leaves the name as it was.
    const auto digits = [&](std::size_t n) {
      if (name.size() < n) return false;
      for (std::size_t i = 0; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
      }
      name.remove_prefix(n);
      return true;
    };
    const auto dash = [&] {
      if (!name.starts_with('-')) return false;
      name.remove_prefix(1);
      return true;
    };
    // The short circuit keeps the order: eight digits, a dash, six digits. An empty rest is then a
    // full match.
    if (!digits(8) || !dash() || !digits(6)) return false;
    if (name.empty()) return true;
    // A rest of "-2" passes, while "-wal" fails at the digits and a lone "-" at the empty check.
    // This is what keeps side files out of the list.
    return dash() && !name.empty() && digits(name.size());
  }

  // Must be declared before path, whose initializer uses it. It is also destroyed after path and
  // log.
  test::TempDir dir;
  fs::path path = dir.path() / "prefs.sqlite";
  Log log;
};

// Reading defaults stores nothing: HasKey is still false after GetInt. Opening alone already
// creates the file, sets WAL mode and stamps the schema version.
TEST_F(PrefStoreTest, FreshStoreGivesTheCallersDefaults) {
  auto store = OpenStore();
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("coins", 0), 0);
  EXPECT_EQ(store->GetInt("soundEnabled", 1), 1);
  EXPECT_EQ(store->GetFloat("baseColor_r", 1.0f), 1.0f);
  EXPECT_FALSE(store->HasKey("coins"));
  EXPECT_TRUE(fs::is_regular_file(path));
  // WAL mode is recorded in the database file, so a second connection reports it too.
  EXPECT_EQ(QueryText(path, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(QueryText(path, "PRAGMA user_version"), std::to_string(PrefStore::SCHEMA_VERSION));
  EXPECT_TRUE(log.lines().empty());
}

// A getter of the wrong kind gives the caller's default and does not convert. HasKey does not ask
// for the kind.
TEST_F(PrefStoreTest, IntsAndFloatsAreSeparateKinds) {
  {
    auto store = OpenStore();
    store->SetInt("asInt", 7);
    store->SetFloat("asFloat", 0.25f);
    store->SetInt("changesKind", 3);
    // A key holds one value of one kind. The float replaces the int, so GetInt falls back to its
    // default afterwards.
    store->SetFloat("changesKind", 4.5f);

    EXPECT_EQ(store->GetFloat("asInt", -1.0f), -1.0f);
    EXPECT_EQ(store->GetInt("asFloat", -1), -1);
    EXPECT_TRUE(store->HasKey("asInt"));
    EXPECT_TRUE(store->HasKey("asFloat"));
    EXPECT_EQ(store->GetInt("changesKind", -1), -1);
    EXPECT_EQ(store->GetFloat("changesKind", -1.0f), 4.5f);
  }
  // The kind is stored with the value, not guessed from it when the file is read again.
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("asInt", -1), 7);
  EXPECT_EQ(reopened->GetFloat("asInt", -1.0f), -1.0f);
  EXPECT_EQ(reopened->GetFloat("asFloat", -1.0f), 0.25f);
  EXPECT_EQ(reopened->GetInt("asFloat", -1), -1);
  EXPECT_EQ(reopened->GetInt("changesKind", -1), -1);
  EXPECT_EQ(reopened->GetFloat("changesKind", -1.0f), 4.5f);
}

// The keys differ only in case, or are empty, or hold spaces or UTF-8 text. Distinct values 1 to 6
// show at once if two keys fall together.
TEST_F(PrefStoreTest, KeysAreCaseSensitiveAndTakenAsTheyAre) {
  const std::vector<std::pair<std::string, int32_t>> keys = {{"coins", 1}, {"Coins", 2},           {"COINS", 3},
                                                             {"", 4},      {"key with spaces", 5}, {"ünïcode", 6}};
  {
    auto store = OpenStore();
    for (const auto& [key, value] : keys) store->SetInt(key, value);
  }
  auto reopened = OpenStore();
  for (const auto& [key, value] : keys) EXPECT_EQ(reopened->GetInt(key, 0), value) << '"' << key << '"';
  // A trailing space makes another key, so nothing is trimmed.
  EXPECT_FALSE(reopened->HasKey("coins "));
}

// Covers the ends of the int range and floats that a conversion through text or an integer could
// change, such as the smallest denormal and the infinities.
TEST_F(PrefStoreTest, ValuesSurviveReopeningBitForBit) {
  const std::vector<int32_t> ints = {
      0, 1, -1, 2, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  const std::vector<float> floats = {0.0f,
                                     -0.0f,
                                     0.1f,
                                     1.0f,  // integral floats must come back as floats, not ints
                                     -123456.75f,
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN()};
  {
    auto store = OpenStore();
    for (std::size_t i = 0; i < ints.size(); ++i) store->SetInt("int" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < floats.size(); ++i) store->SetFloat("float" + std::to_string(i), floats[i]);
  }
  auto reopened = OpenStore();
  for (std::size_t i = 0; i < ints.size(); ++i) {
    // The default 42 is not among the stored ints, so a lost value cannot pass for a read one.
    EXPECT_EQ(reopened->GetInt("int" + std::to_string(i), 42), ints[i]);
  }
  for (std::size_t i = 0; i < floats.size(); ++i) {
    const float read = reopened->GetFloat("float" + std::to_string(i), 42.0f);
    // NaN is unequal to itself, so it gets its own check, which accepts any NaN.
    if (std::isnan(floats[i])) {
      EXPECT_TRUE(std::isnan(read)) << i;
    } else {
      // Comparing bits tells -0.0 from 0.0, which == treats as equal.
      EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(floats[i])) << floats[i];
    }
  }
  EXPECT_TRUE(log.lines().empty());
}

// The writer stays open throughout, so the flush alone has to bring the values to the file. Of two
// writes to one key, the later one, 300, must win.
TEST_F(PrefStoreTest, AFlushedWriteIsInTheFileBeforeTheWriterCloses) {
  auto writer = OpenStore();
  writer->SetInt("coins", 250);
  writer->SetFloat("baseColor_g", 0.5f);
  writer->SetInt("coins", 300);
  writer->Flush();

  auto reader = OpenStore();
  EXPECT_EQ(reader->GetInt("coins", 0), 300);
  EXPECT_EQ(reader->GetFloat("baseColor_g", 1.0f), 0.5f);
}

// A store must write only the keys that changed and not its whole view of the file. Otherwise the
// first store, which opened before "coins" existed, would erase it.
TEST_F(PrefStoreTest, TwoCopiesOnOneFileKeepEachOthersKeys) {
  {
    auto first = OpenStore();
    auto second = OpenStore();
    first->SetInt("currentArea", 3);
    second->SetInt("coins", 120);
    // `first` never saw "coins"; its next write must not take the key away again.
    first->SetInt("currentStage", 2);
    second->SetFloat("baseColor_r", 0.75f);
    first->SetInt("currentArea", 4);
  }
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("currentArea", 0), 4);
  EXPECT_EQ(reopened->GetInt("currentStage", 0), 2);
  EXPECT_EQ(reopened->GetInt("coins", 0), 120);
  EXPECT_EQ(reopened->GetFloat("baseColor_r", 1.0f), 0.75f);
}

// Files that are not a store of ours, each as another program or a broken disk could leave it.
struct DamagedCase {
  // Also becomes the test's name through the generator below, so it must be unique within the
  // suite and hold only characters GoogleTest allows.
  const char* name;
  std::string (*make)(const fs::path& path);  // writes the file, returns the bytes expected in the moved copy
};

// GoogleTest finds this by argument lookup and uses it in its messages. Without it the parameter
// would be printed as raw bytes.
void PrintTo(const DamagedCase& damage, std::ostream* out) { *out << damage.name; }

// The fixed seed gives the same 8192 bytes in each run, so a failure can be repeated.
std::string RandomBytes(const fs::path& path) {
  std::mt19937 generator(1234);
  std::string bytes(8192, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  WriteBytes(path, bytes);
  return bytes;
}

std::string TextFile(const fs::path& path) {
  const std::string text = "coins=100\ncurrentArea=3\n";
  WriteBytes(path, text);
  return text;
}

// A sound SQLite database that lacks the prefs table. Being readable by SQLite must not be enough
// for the store to adopt it.
std::string ForeignDatabase(const fs::path& path) {
  ExecSql(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
  return ReadBytes(path);
}

// The version written here has to equal the store's own schema version. With another number the
// file would count as a store from another version, which is left in place and not moved.
std::string WrongColumns(const fs::path& path) {
  // Our version number, but not our table: a half-finished migration or a hand-made file.
  ExecSql(path, "CREATE TABLE prefs (key TEXT, value); PRAGMA user_version = 1;");
  return ReadBytes(path);
}

// A store as the game leaves it when it quits: progress in the file, no journal beside it.
void WriteClosedStore(const fs::path& path) {
  // A separate log keeps this preparation out of the fixture's log, whose lines the tests compare
  // exactly. It is declared before the store, so it outlives it.
  Log quiet;
  quiet.SetStderrEnabled(false);
  PrefStore store(path, quiet);
  store.SetInt("currentArea", 2);
  store.SetInt("currentStage", 1);
  store.SetInt("coins", 99);
}

// Overwrites bytes 4096 to 8191, the second page, and leaves the first page with the database
// header intact. A check of the header alone would accept this file.
std::string CorruptTablePage(const fs::path& path) {
  WriteClosedStore(path);
  std::string bytes = ReadBytes(path);
  const std::size_t pageSize = 4096;
  EXPECT_GE(bytes.size(), 2 * pageSize);
  std::fill(bytes.begin() + pageSize, bytes.begin() + 2 * pageSize, '\xff');
  WriteBytes(path, bytes);
  return bytes;
}

// A copy cut short, as an interrupted transfer or a full backup disk leaves it; SQLite would read the
// missing bytes as zeros, and the last page holds the values.
std::string ShortByOneByte(const fs::path& path) {
  WriteClosedStore(path);
  std::string bytes = ReadBytes(path);
  bytes.pop_back();
  WriteBytes(path, bytes);
  return bytes;
}

// The rest is still a whole number of pages, so the size looks regular by itself. The page count
// in the header is what no longer agrees.
std::string ShortByOnePage(const fs::path& path) {
  WriteClosedStore(path);
  std::string bytes = ReadBytes(path);
  bytes.resize(bytes.size() - 4096);
  WriteBytes(path, bytes);
  return bytes;
}

// The SQLite database header is 100 bytes long, so the file identifies itself correctly but not
// even its first page is complete.
std::string HeaderOnly(const fs::path& path) {
  WriteClosedStore(path);
  std::string bytes = ReadBytes(path).substr(0, 100);
  WriteBytes(path, bytes);
  return bytes;
}

class DamagedPrefStoreTest : public PrefStoreTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPrefStoreTest, IsMovedAsideAndTheStoreStartsFromDefaults) {
  // The case creates the file before the store opens and returns the bytes that the moved copy
  // must match.
  const std::string original = GetParam().make(path);

  auto store = OpenStore();
  const auto moved = DamagedFiles();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadBytes(moved[0]), original);
  // Comparing the whole list also proves that nothing else was logged.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Preference store " + path.string() + " was damaged and moved to " +
                                                  moved[0].string() + "; starting from defaults"});

  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("coins", 0), 0);
  EXPECT_FALSE(store->HasKey("coins"));
  store->SetInt("coins", 5);
  // Closing commits the queued change, so the next open really reads it from the file.
  store.reset();

  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("coins", 0), 5);
  // Still one line: the replacement is a sound store, and opening it reports nothing more. The
  // moved copy is not touched again either.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(ReadBytes(moved[0]), original);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPrefStoreTest,
    testing::Values(DamagedCase{"RandomBytes", RandomBytes}, DamagedCase{"TextFile", TextFile},
                    DamagedCase{"ForeignDatabase", ForeignDatabase}, DamagedCase{"WrongColumns", WrongColumns},
                    DamagedCase{"CorruptTablePage", CorruptTablePage}, DamagedCase{"ShortByOneByte", ShortByOneByte},
                    DamagedCase{"ShortByOnePage", ShortByOnePage}, DamagedCase{"HeaderOnly", HeaderOnly}),
    [](const testing::TestParamInfo<DamagedCase>& param) { return std::string(param.param.name); });

// A player who goes back to an older build keeps the newer build's save: read, never written, never moved.
TEST_F(PrefStoreTest, AStoreFromAnotherVersionIsReadAndNeverWritten) {
  // Covers the next version, a distant one and a negative one.
  for (const int version : {2, 99, -1}) {
    SCOPED_TRACE(version);
    // Each round needs an empty directory. With the file of the round before, the store below
    // would open as one from another version and could not save its values.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    log.ClearLines();
    {
      PrefStore store(path, log);
      store.SetInt("coins", 99);
      store.SetInt("currentArea", 3);
    }
    ExecSql(path, "PRAGMA user_version = " + std::to_string(version) + ";");
    // Taken after the version was changed from outside, because these are the bytes that the store
    // must leave alone.
    const std::string bytes = ReadBytes(path);
    log.ClearLines();
    {
      // The inner scope closes the store before the bytes are compared, so a write made on closing
      // would be seen as well.
      auto store = OpenStore();
      EXPECT_FALSE(store->IsPersistent());
      EXPECT_EQ(store->GetInt("coins", 0), 99);
      EXPECT_EQ(store->GetInt("currentArea", 0), 3);
      store->SetInt("coins", 5);
      // The change is visible in memory for this run although the file will not receive it.
      EXPECT_EQ(store->GetInt("coins", 0), 5);
    }
    EXPECT_TRUE(DamagedFiles().empty());
    EXPECT_EQ(ReadBytes(path), bytes);
    ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
    // Versions 2 and 99 are reported as "a newer" version, and -1 as "another".
    EXPECT_THAT(log.lines()[0], testing::HasSubstr(fmt::format("comes from {} version of the game (store version {}",
                                                               version > 1 ? "a newer" : "another", version)));
  }
}

// The store's own file and its side files are never followed through a link, and one shared with another
// name or another user is read but never written.
TEST_F(PrefStoreTest, LinkedOrForeignFilesAreNeverWrittenThrough) {
  // Link targets live in their own directory, so the cleanup between cases and the search for
  // moved files do not touch them.
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path target = elsewhere / "prefs.sqlite";
  {
    PrefStore store(target, log);
    store.SetInt("coins", 99);
  }
  const std::string bytes = ReadBytes(target);
  struct Case {
    const char* name;
    // Puts the files of the case in place at the fixture's path, after the cleanup and before the
    // store opens.
    std::function<void()> make;
    bool read;  // the values are read, though never written
  };
  const std::vector<Case> cases = {
      {"a symlinked store", [&] { fs::create_symlink(target, path); }, false},
      {"a symlinked WAL",
       [&] {
         fs::copy_file(target, path);
         // The WAL name points at an unrelated file. If the store or SQLite followed the link, the
         // content of "precious" would change.
         fs::create_symlink(elsewhere / "precious", path.string() + "-wal");
       },
       false},
      {"a hard-linked store", [&] { fs::create_hard_link(target, path); }, true},
      {"a hard-linked store with a symlinked WAL",
       [&] {
         // A hard link alone still allows reading, as the case above shows. The linked WAL makes
         // the difference, so here the values must not be read.
         fs::create_hard_link(target, path);
         fs::create_symlink(elsewhere / "precious", path.string() + "-wal");
       },
       false},
      {"another user's store",
       [&] {
         fs::copy_file(target, path);
         if (::chown(path.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "giving a file away needs root";
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left. Removing a symbolic link removes the link and not its
    // target, and a missing name is no error.
    for (const auto& suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix);
    std::ofstream(elsewhere / "precious") << "precious";
    log.ClearLines();
    c.make();
    {
      auto store = OpenStore();
      EXPECT_FALSE(store->IsPersistent());
      // The default 0 stands for a store that was not read, and 99 for one that was.
      EXPECT_EQ(store->GetInt("coins", 0), c.read ? 99 : 0);
      store->SetInt("coins", 5);
    }
    // Checked after the store has closed with a changed value, so neither the write nor the close
    // may have reached the target through a link.
    EXPECT_EQ(ReadBytes(target), bytes);
    EXPECT_EQ(ReadBytes(elsewhere / "precious"), "precious");
    EXPECT_TRUE(DamagedFiles().empty());
    ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
    // The wording depends on the case, so any one of the three reasons is accepted. The count
    // above makes sure that just one line was logged.
    EXPECT_THAT(log.lines()[0],
                testing::AnyOf(testing::HasSubstr("symbolic link, which the game does not follow"),
                               testing::HasSubstr("hard links"), testing::HasSubstr("belongs to another user")));
  }
}

// A WAL belongs to its database file. The side files take the moved file's new name plus their own
// suffix, so the set stays together and the fresh store does not meet stale ones.
TEST_F(PrefStoreTest, SideFilesOfADamagedStoreMoveAlong) {
  WriteBytes(path, "not a database at all");
  WriteBytes(path.string() + "-wal", "stale wal");
  WriteBytes(path.string() + "-shm", "stale shm");

  auto store = OpenStore();
  const auto moved = DamagedFiles();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadBytes(moved[0]), "not a database at all");
  EXPECT_EQ(ReadBytes(moved[0].string() + "-wal"), "stale wal");
  EXPECT_EQ(ReadBytes(moved[0].string() + "-shm"), "stale shm");

  store->SetInt("coins", 8);
  store.reset();
  // The temporary store lives until the end of the statement, long enough to read the value.
  EXPECT_EQ(OpenStore()->GetInt("coins", 0), 8);
}

TEST_F(PrefStoreTest, AForeignDatabaseIsMovedWithItsWalUnmerged) {
  // Another program's WAL database, copied while it was open: its last rows exist only in the WAL. Closing
  // it the ordinary way would fold the WAL into the file and delete it.
  const fs::path source = dir.path() / "source.db";
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(source.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA journal_mode = WAL; CREATE TABLE scores (points INTEGER);"
                         "INSERT INTO scores VALUES (1), (2), (3);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Both files are copied while the writer is still open. Closing the last connection first would
  // merge the WAL into the file and leave no WAL to copy.
  fs::copy_file(source, path);
  fs::copy_file(source.string() + "-wal", path.string() + "-wal");
  sqlite3_close(writer);
  const std::string mainBytes = ReadBytes(path);
  const std::string walBytes = ReadBytes(path.string() + "-wal");
  // An unreadable or missing WAL would read as empty, and the comparison below would then prove
  // nothing.
  ASSERT_FALSE(walBytes.empty());

  auto store = OpenStore();
  ASSERT_EQ(log.lines().size(), 1u);
  const auto moved = DamagedFiles();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadBytes(moved[0]), mainBytes);
  EXPECT_EQ(ReadBytes(moved[0].string() + "-wal"), walBytes);
  // The rows 1, 2 and 3 add up to 6 only if SQLite accepts the moved WAL beside the moved file.
  // This must follow the byte comparisons, because opening and closing the database here can
  // itself merge the WAL.
  EXPECT_EQ(QueryText(moved[0], "SELECT sum(points) FROM scores"), "6");
}

// The store as a kill leaves it: its last commit only in the WAL, and `sql` run on it as that commit.
void WriteKilledStore(const fs::path& path, int nKeys, const std::string& sql) {
  // Built under another name beside the target, so the target path gets only the copied pair and
  // no open connection.
  const fs::path source = path.parent_path() / "source.sqlite";
  {
    Log quiet;
    quiet.SetStderrEnabled(false);
    PrefStore store(source, quiet);
    // Closing this store at the end of the scope puts these values into the main file, so only the
    // SQL below is left for the WAL.
    store.SetInt("currentArea", 2);
    store.SetInt("currentStage", 1);
    for (int i = 0; i < nKeys; ++i) store.SetInt(fmt::format("key{:04}", i), i);
  }
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(source.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, ("PRAGMA journal_mode = WAL;" + sql).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // The copies have to be made before the writer closes, since closing folds the last commit into
  // the source file. The index file is not copied.
  fs::copy_file(source, path);
  fs::copy_file(source.string() + "-wal", path.string() + "-wal");
  sqlite3_close(writer);
  fs::remove(source);
}

TEST_F(PrefStoreTest, AFileShortOfAPageItsWalHoldsIsNoDamage) {
  // The update rewrites the page that holds the values, so the WAL carries a full copy of that
  // page. The byte cut off below can therefore be replaced from the WAL.
  WriteKilledStore(path, 0, "UPDATE prefs SET value = 5 WHERE key = 'currentArea';");
  std::string bytes = ReadBytes(path);
  bytes.pop_back();
  WriteBytes(path, bytes);

  auto store = OpenStore();
  EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
  EXPECT_TRUE(DamagedFiles().empty());
  // 5 is the value from the WAL and 1 the one stored before it, so the page came back whole and
  // not only the changed row.
  EXPECT_EQ(store->GetInt("currentArea", 0), 5);
  EXPECT_EQ(store->GetInt("currentStage", 0), 1);
}

TEST_F(PrefStoreTest, AFileShortOfBytesNoJournalHoldsIsDamageEvenWithAWal) {
  // The commit in the WAL touches the header page only; the cut takes the end of the table's page.
  WriteKilledStore(path, 0, "PRAGMA user_version = 1;");
  std::string bytes = ReadBytes(path);
  // Makes sure the cut falls in the table's page and not in the header page, which the WAL does
  // hold.
  ASSERT_GE(bytes.size(), 2u * 4096);
  bytes.pop_back();  // a page of values SQLite's own check passes with a zero at its end
  WriteBytes(path, bytes);

  auto store = OpenStore();
  // Unlike in the test above, no WAL page covers the cut, so the presence of a WAL must not excuse
  // the short file.
  EXPECT_EQ(DamagedFiles().size(), 1u);
  EXPECT_FALSE(store->HasKey("currentArea"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], testing::HasSubstr(" was damaged and moved to "));
}

TEST_F(PrefStoreTest, ASecondDamageNeverOverwritesTheFirstMovedCopy) {
  // Both in the same second, most likely, so the second copy needs another name.
  WriteBytes(path, "first damage");
  // Opens and closes at once. That moves the damaged file away and leaves a fresh store in its
  // place.
  OpenStore().reset();
  // The fresh store and its side files have to go, so that the second damaged file stands alone at
  // the path.
  fs::remove(path);
  fs::remove(path.string() + "-wal");
  fs::remove(path.string() + "-shm");
  WriteBytes(path, "second damage");
  OpenStore().reset();

  std::vector<std::string> contents;
  for (const auto& moved : DamagedFiles()) contents.push_back(ReadBytes(moved));
  // The order is left open because only the survival of both contents matters, not which name each
  // one got.
  EXPECT_THAT(contents, testing::UnorderedElementsAre("first damage", "second damage"));
  EXPECT_EQ(log.lines().size(), 2u);
}

// A file of zero bytes is a valid empty database to SQLite, so it is filled in place and neither
// moved nor reported.
TEST_F(PrefStoreTest, AnEmptyFileIsAFreshStore) {
  WriteBytes(path, "");
  auto store = OpenStore();
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_TRUE(DamagedFiles().empty());
  EXPECT_TRUE(log.lines().empty());
}

// Where no file can be used at all, the game still runs, with its settings for this run only.
void ExpectWorksInMemory(PrefStore& store) {
  EXPECT_FALSE(store.IsPersistent());
  // The default 3 comes back because nothing could be read. After the writes below, the same call
  // has to give 10.
  EXPECT_EQ(store.GetInt("coins", 3), 3);
  store.SetInt("coins", 10);
  store.SetFloat("baseColor_b", 0.5f);
  EXPECT_EQ(store.GetInt("coins", 3), 10);
  EXPECT_EQ(store.GetFloat("baseColor_b", 1.0f), 0.5f);
}

// The store must neither move nor empty a directory that has taken its name. The file inside shows
// whether it was touched.
TEST_F(PrefStoreTest, ADirectoryWhereTheFileBelongsIsLeftAlone) {
  fs::create_directory(path);
  WriteBytes(path / "keep.txt", "mine");

  auto store = OpenStore();
  ExpectWorksInMemory(*store);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Preference store " + path.string() +
                                                  " is not a file; keeping preferences in memory only"});
  EXPECT_EQ(ReadBytes(path / "keep.txt"), "mine");
  EXPECT_TRUE(DamagedFiles().empty());
}

TEST_F(PrefStoreTest, AFileThatCannotBeCreatedLeavesTheStoreInMemory) {
  // A regular file where the data directory should be stops even root from creating the store.
  WriteBytes(dir.path() / "notADirectory", "x");
  // Opened directly and not through OpenStore, since the path differs from the fixture's.
  PrefStore store(dir.path() / "notADirectory" / "prefs.sqlite", log);
  ExpectWorksInMemory(store);
  ASSERT_EQ(log.lines().size(), 1u);
  // The start and end are checked separately because the reason between the brackets comes from
  // the system and may differ.
  EXPECT_THAT(log.lines()[0],
              testing::StartsWith("Preference store " + (dir.path() / "notADirectory" / "prefs.sqlite").string() +
                                  " could not be opened ("));
  EXPECT_THAT(log.lines()[0], testing::EndsWith("); keeping preferences in memory only"));
}

TEST_F(PrefStoreTest, AReadOnlyDirectoryLeavesTheStoreInMemory) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  const fs::path locked = dir.path() / "locked";
  fs::create_directory(locked);
  // Read and search permission without write permission: the directory can be entered, but no file
  // can be created in it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  {
    PrefStore store(locked / "prefs.sqlite", log);
    ExpectWorksInMemory(store);
    EXPECT_EQ(log.lines().size(), 1u);
  }
  // Comes after the store has closed, and gives the permissions back so that the temporary
  // directory can be removed.
  fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(PrefStoreTest, AWriteProtectedStoreIsReadAndChangesStayInMemory) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into write-protected files";
  // The temporary store closes at the end of this statement, so 42 is in the file before write
  // permission is taken away.
  OpenStore()->SetInt("coins", 42);
  fs::permissions(path, fs::perms::owner_read);
  const std::string bytes = ReadBytes(path);

  auto store = OpenStore();
  EXPECT_FALSE(store->IsPersistent());
  // A file that cannot be written is still read, in contrast to the cases that work from memory
  // alone.
  EXPECT_EQ(store->GetInt("coins", 0), 42);
  store->SetInt("coins", 7);
  EXPECT_EQ(store->GetInt("coins", 0), 7);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Preference store " + path.string() +
                                                  " is read-only; changes are kept in memory only"});
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_TRUE(DamagedFiles().empty());
}

TEST_F(PrefStoreTest, AnUnreadableFileIsLeftWhereItIs) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  WriteClosedStore(path);
  // Has to be read before the permissions go, because afterwards this helper would return an empty
  // string.
  const std::string bytes = ReadBytes(path);
  fs::permissions(path, fs::perms::none);

  auto store = OpenStore();
  ExpectWorksInMemory(*store);
  EXPECT_TRUE(DamagedFiles().empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], testing::StartsWith("Preference store " + path.string() + " could not be read ("));
  // Restored first, so that the comparison reads the real bytes.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(PrefStoreTest, AReadOnlyDirectoryStillGivesTheSave) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  const fs::path locked = dir.path() / "locked";
  fs::create_directory(locked);
  // Moves the fixture's path, so that OpenStore and DamagedFiles work in the locked directory.
  path = locked / "prefs.sqlite";
  WriteClosedStore(path);
  // The file itself stays writable. Only the directory is locked, which stops SQLite from creating
  // the side files that WAL mode needs.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  {
    auto store = OpenStore();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("currentArea", 0), 2);
    EXPECT_EQ(store->GetInt("coins", 0), 99);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Preference store " + path.string() +
                                                    " is read-only; changes are kept in memory only"});
  }
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(DamagedFiles().empty());
}

// The file systems only root can make: a full one and one mounted read-only.
class MountedPrefStoreTest : public PrefStoreTest {
 protected:
  void SetUp() override {
    // Skips instead of failing where mounts are not possible. The path is set last, once the mount
    // is known to be there.
    if (const std::string why = test::ScratchMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    mount = std::make_unique<test::ScratchMount>(dir.path() / "mnt", 256 * 1024);
    if (!mount->mounted()) GTEST_SKIP() << "no scratch tmpfs could be mounted: " << mount->error();
    path = mount->path() / "prefs.sqlite";
  }

  // The expected numbers are those WriteClosedStore writes, so the two must be changed together.
  void ExpectTheSave(PrefStore& store) {
    EXPECT_EQ(store.GetInt("currentArea", 0), 2);
    EXPECT_EQ(store.GetInt("currentStage", 0), 1);
    EXPECT_EQ(store.GetInt("coins", 0), 99);
  }

  // As a member of the derived class it is destroyed before the fixture's temporary directory,
  // which contains the mount point.
  std::unique_ptr<test::ScratchMount> mount;
};

TEST_F(MountedPrefStoreTest, AFullDiskAtStartKeepsTheSaveAndPlaysFromIt) {
  WriteClosedStore(path);
  const std::string bytes = ReadBytes(path);
  // Done after the save is written and its bytes are kept, so only the opening meets the full
  // disk.
  mount->Fill();

  {
    auto store = OpenStore();
    ExpectTheSave(*store);
    EXPECT_TRUE(DamagedFiles().empty());
    ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
    EXPECT_THAT(log.lines()[0],
                testing::StartsWith("Preference store " + path.string() + " could not be opened for writing ("));
    EXPECT_THAT(log.lines()[0],
                testing::EndsWith("); playing from its stored values, changes are kept in memory only"));
    // The stored values are played from, yet the store is not persistent: the change to 150 lives
    // in memory and the bytes compared below stay the same.
    EXPECT_FALSE(store->IsPersistent());
    store->SetInt("coins", 150);
    EXPECT_EQ(store->GetInt("coins", 0), 150);
  }
  EXPECT_EQ(ReadBytes(path), bytes);

  // With room again, the same file opens as it was.
  fs::remove(mount->path() / "filler");
  auto store = OpenStore();
  // The failed start left no trace, so with the filler gone the store opens normally and 99 is
  // back, not 150.
  EXPECT_TRUE(store->IsPersistent());
  ExpectTheSave(*store);
}

// The failure is said once (with stderr, for the player) however many commits fail behind it, and its end
// is said too; a store whose changes never reached the file says so when asked.
TEST_F(MountedPrefStoreTest, CommitsThatKeepFailingAreReportedOnceUntilOneSucceeds) {
  WriteClosedStore(path);
  auto store = OpenStore();
  ASSERT_TRUE(store->IsPersistent());
  for (int stage = 0; stage < 5; ++stage) {
    // Full to the last byte before each commit, whatever a failed one left free.
    mount->Fill();
    store->SetInt("currentStage", stage);
    // Waits for this stage's commit, so the five changes become separate attempts and are not
    // joined into one.
    store->Flush();
  }
  // Not necessarily 5, since a failed commit can free enough room for the next one to succeed.
  EXPECT_GE(store->nFailedCommits(), 3u);
  // A failed commit may leave the WAL room enough for the next one; a run of failures is still one line.
  if (store->saveFault() == PrefStore::SaveFault::DEVICE_FULL) {
    EXPECT_TRUE(store->HasUnsavedChanges());
  }

  fs::remove(mount->path() / "filler");
  store->SetInt("coins", 7);
  store->Flush();
  EXPECT_EQ(store->saveFault(), PrefStore::SaveFault::NONE);
  EXPECT_FALSE(store->HasUnsavedChanges());
  // Each failing line opens a run that a "saved again" line closes, and nothing else is said.
  const auto lines = log.lines();
  ASSERT_FALSE(lines.empty());
  // Failure and recovery lines come in pairs, and the successful commit above closes the last run,
  // so the count is even.
  EXPECT_EQ(lines.size() % 2, 0u) << testing::PrintToString(lines);
  // A pair for each failed commit would give exactly twice the failures. Five failures in one run
  // give 2 lines, well below 10, so the test needs at least one run longer than a single failure.
  EXPECT_LT(lines.size(), 2 * store->nFailedCommits()) << testing::PrintToString(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i % 2 == 0) {
      // Only currentStage changes while the disk is full, so it is the key named in the failure
      // lines.
      EXPECT_THAT(lines[i], testing::StartsWith("Preference currentStage could not be saved to " + path.string()));
      EXPECT_THAT(lines[i], testing::EndsWith(std::string(PrefStore::DEVICE_FULL_NOTICE)));
    } else {
      EXPECT_THAT(lines[i], testing::StartsWith("Preferences saved to " + path.string() + " again, after "));
    }
  }
}

// A phone with little room left: the WAL stays a few pages long, so hundreds of stages fit beside a log
// that grows until the disk is full.
TEST_F(MountedPrefStoreTest, FiveHundredStagesFitOnA96KiBDiskBesideAGrowingLog) {
  // The larger mount from SetUp is released first; this test needs its own with 96 * 1024 = 98304
  // bytes.
  mount.reset();
  mount = std::make_unique<test::ScratchMount>(dir.path() / "small", 96 * 1024);
  ASSERT_TRUE(mount->mounted()) << mount->error();
  path = mount->path() / "prefs.sqlite";
  {
    // The log writes to the same small mount, so it competes with the store for space.
    Log fileLog(mount->path());
    fileLog.SetStderrEnabled(false);
    PrefStore store(path, fileLog);
    ASSERT_TRUE(store.IsPersistent());
    std::uintmax_t largestWal = 0;
    for (int stage = 0; stage < 500; ++stage) {
      {
        // The batch ends with the scope, before the flush, so the three values of a stage go to
        // the file as one change.
        auto batch = store.BeginBatch();
        store.SetInt("currentArea", stage / 3);
        store.SetInt("currentStage", stage % 3 + 1);
        store.SetInt("coins", stage * 10);
      }
      store.Flush();
      // About what a stage logs.
      for (int line = 0; line < 30; ++line) fileLog.Write(std::string(100, 'x'));
      fileLog.Flush();
      std::error_code error;
      // With an error code file_size does not throw but returns the greatest value of its type, so
      // a missing WAL would break the limit below and not pass as 0.
      largestWal = std::max(largestWal, fs::file_size(path.string() + "-wal", error));
    }
    EXPECT_EQ(store.nFailedCommits(), 0u);
    EXPECT_LE(largestWal, 32u * 1024u);
  }
  auto reopened = OpenStore();
  // The last stage is 499: area 499 / 3 = 166, stage 499 % 3 + 1 = 2 and 499 * 10 = 4990 coins.
  EXPECT_EQ(reopened->GetInt("currentArea", 0), 499 / 3);
  EXPECT_EQ(reopened->GetInt("currentStage", 0), 499 % 3 + 1);
  EXPECT_EQ(reopened->GetInt("coins", 0), 4990);
}

// A run killed mid-play leaves its last commits in the WAL; on a read-only mount without the WAL's index
// SQLite can read only the file as last checkpointed, and the log says plainly that this is an older state.
TEST_F(MountedPrefStoreTest, AReadOnlyMountWithAKilledRunsWalSaysItPlaysAnOlderState) {
  WriteClosedStore(path);  // area 2, stage 1 in the file
  std::string file, wal;
  {
    auto store = OpenStore();
    store->SetInt("currentArea", 3);
    store->SetInt("currentStage", 0);
    store->Flush();
    // What a kill leaves: both halves as they are now, before a close folds the WAL in.
    file = ReadBytes(path);
    wal = ReadBytes(path.string() + "-wal");
  }
  ASSERT_FALSE(wal.empty());
  // Written back after the store has closed, which undoes the merge that closing performed.
  WriteBytes(path, file);
  WriteBytes(path.string() + "-wal", wal);
  // The index cannot be rebuilt on a read-only mount, so without it the WAL's commits are out of
  // reach.
  fs::remove(path.string() + "-shm");
  ASSERT_TRUE(mount->RemountReadOnly());
  // Drops whatever the first store logged, so that the count below concerns only the opening on
  // the read-only mount.
  log.ClearLines();
  auto store = OpenStore();
  // Area 2 and stage 1 come from the main file. The newer area 3 and stage 0 exist only in the
  // WAL.
  ExpectTheSave(*store);
  ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
  EXPECT_THAT(log.lines()[0], testing::HasSubstr("playing from an older saved state"));
  EXPECT_TRUE(DamagedFiles().empty());
}

TEST_F(MountedPrefStoreTest, ADiskThatFillsDuringPlayLosesNothingOnceThereIsRoomAgain) {
  WriteClosedStore(path);
  auto store = OpenStore();
  ASSERT_TRUE(store->IsPersistent());
  mount->Fill();
  store->SetInt("coins", 120);
  store->Flush();
  // The failed commit does not take the value back from memory.
  EXPECT_EQ(store->GetInt("coins", 0), 120);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], testing::StartsWith("Preference coins could not be saved to " + path.string() + ": "));

  // The write that failed goes along with the next one.
  fs::remove(mount->path() / "filler");
  // Another key is set on purpose: coins is not written again here, so finding 120 after reopening
  // proves that the failed change was kept and retried.
  store->SetInt("currentStage", 2);
  store.reset();
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("coins", 0), 120);
  EXPECT_EQ(reopened->GetInt("currentStage", 0), 2);
  EXPECT_EQ(reopened->GetInt("currentArea", 0), 2);
}

TEST_F(MountedPrefStoreTest, AReadOnlyMountGivesTheSaveAndIsNoDamage) {
  WriteClosedStore(path);
  const std::string bytes = ReadBytes(path);
  ASSERT_TRUE(mount->RemountReadOnly());

  auto store = OpenStore();
  ExpectTheSave(*store);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Preference store " + path.string() +
                                                  " is read-only; changes are kept in memory only"});
  store->SetInt("coins", 7);
  EXPECT_EQ(store->GetInt("coins", 0), 7);
  store.reset();
  // Compared after closing, so that the close is covered too.
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_TRUE(DamagedFiles().empty());
}

TEST_F(MountedPrefStoreTest, ADamagedFileOnAReadOnlyMountIsReportedAndLeftThere) {
  // The damage is made first, because nothing can be written after the remount.
  const std::string bytes = ShortByOneByte(path);
  ASSERT_TRUE(mount->RemountReadOnly());

  auto store = OpenStore();
  // When a damaged file cannot be moved, its values are not used either: the store starts from
  // defaults in memory.
  ExpectWorksInMemory(*store);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Preference store " + path.string() +
                                                  " is damaged and could not be moved aside; keeping preferences "
                                                  "in memory only"});
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(PrefStoreTest, AFailedWriteIsLoggedAndKeptForThisRun) {
  auto store = OpenStore();
  store->SetInt("coins", 1);
  // Makes sure the first value is committed while the table still exists, so the single log line
  // can only come from the second one.
  store->Flush();
  // Another program breaks the file under the running game.
  ExecSql(path, "DROP TABLE prefs;");

  store->SetInt("coins", 2);
  store->Flush();
  EXPECT_EQ(store->GetInt("coins", 0), 2);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], testing::StartsWith("Preference coins could not be saved to " + path.string() + ": "));
}

// What another program sees in the file while the game writes.
struct FileReader {
  // The connection is read-only, so it cannot create the database. A store has to have made the
  // file already.
  explicit FileReader(const fs::path& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  // The destructor closes the connection, and a copy would close the same one twice.
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() { sqlite3_close(db); }

  /// The int under `key` in the file, or `absent`.
  int64_t Int(const std::string& key, int64_t absent = -1) const {
    // The statement stays null when it cannot be prepared. Stepping it then gives no row, so the
    // result is the absent value.
    sqlite3_stmt* statement = nullptr;
    int64_t value = absent;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &statement, nullptr);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the key.
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
  }

  sqlite3* db = nullptr;
};

TEST_F(PrefStoreTest, ABatchReachesTheFileWhenItEndsAndNotBefore) {
  auto store = OpenStore();
  store->SetInt("coins", 10);
  store->Flush();
  FileReader reader(path);
  {
    const auto batch = store->BeginBatch();
    store->SetInt("currentStage", 0);
    {
      // Ending the inner batch commits nothing while the outer one is open, so currentArea is
      // still missing from the file further down.
      const auto inner = store->BeginBatch();  // batches nest; the outer one decides
      store->SetInt("currentArea", 5);
    }
    store->SetInt("coins", 60);
    // Memory is the truth at once; the file waits for the whole change.
    EXPECT_EQ(store->GetInt("currentArea", 0), 5);
    // A flush inside an open batch returns without writing the batch's changes. The file still
    // shows no area and the old 10 coins.
    store->Flush();
    EXPECT_EQ(reader.Int("currentArea"), -1);
    EXPECT_EQ(reader.Int("coins"), 10);
  }
  // The end of the batch only queues the change for the commit thread, so the test waits for it
  // here.
  store->Flush();
  EXPECT_EQ(reader.Int("currentArea"), 5);
  EXPECT_EQ(reader.Int("currentStage"), 0);
  EXPECT_EQ(reader.Int("coins"), 60);
}

TEST_F(PrefStoreTest, TheFileNeverHoldsPartOfABatch) {
  auto store = OpenStore();
  std::vector<PrefStore::Changes> commits;
  std::mutex commitsMutex;
  // The observer can be called from the commit thread, hence the lock around the list.
  store->SetCommitObserver([&](const PrefStore::Changes& committed) {
    const std::lock_guard lock(commitsMutex);
    commits.push_back(committed);
  });
  // Another program reads the file as fast as it can while the game moves through 300 areas.
  std::atomic<bool> done{false};
  std::atomic<int> nTorn{0};
  std::atomic<int> nReads{0};
  std::thread watcher([&] {
    FileReader reader(path);
    while (!done) {
      // The transaction makes both reads see one snapshot. Without it, a commit between them would
      // look like a torn batch.
      sqlite3_exec(reader.db, "BEGIN", nullptr, nullptr, nullptr);
      // Before the first commit both values are absent and read as 0, which fits the rule because
      // 0 % 3 is 0.
      const int64_t area = reader.Int("currentArea", 0);
      const int64_t stage = reader.Int("currentStage", 0);
      sqlite3_exec(reader.db, "COMMIT", nullptr, nullptr, nullptr);
      // Area 5 must come with stage 2. Area 5 with stage 1 would mean that the file held half of a
      // batch.
      if (stage != area % 3) ++nTorn;
      ++nReads;
    }
  });
  for (int area = 1; area <= 300; ++area) {
    const auto batch = store->BeginBatch();
    // The stage is written before the area, so a commit made between the two calls would break the
    // rule that the watcher checks.
    store->SetInt("currentStage", area % 3);
    store->SetInt("currentArea", area);
  }
  // Waits for all commits while the watcher is still reading, so the last ones are observed too.
  // After it the list of commits can be read without the lock.
  store->Flush();
  done = true;
  watcher.join();
  EXPECT_EQ(nTorn, 0) << "of " << nReads << " reads";
  EXPECT_EQ(FileReader(path).Int("currentArea"), 300);
  // Changes queued behind a commit in progress go together, each whole.
  for (const auto& committed : commits) EXPECT_EQ(committed.size(), 2u);
  EXPECT_FALSE(commits.empty());
}

TEST_F(PrefStoreTest, WritesFromManyThreadsAllReachTheFile) {
  auto store = OpenStore();
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value, since the loop variable changes while the threads
    // run.
    writers.emplace_back([&store, t] {
      for (int i = 1; i <= 200; ++i) {
        store->SetInt("counter" + std::to_string(t), i);
        // Each thread has its own key, so it must read back its own last write at once, whatever
        // the others are doing.
        EXPECT_EQ(store->GetInt("counter" + std::to_string(t), 0), i);
        // Flushes at 50, 100, 150 and 200, so several threads can wait for commits at the same
        // time.
        if (i % 50 == 0) store->Flush();
      }
    });
  }
  for (auto& writer : writers) writer.join();
  store.reset();
  auto reopened = OpenStore();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(reopened->GetInt("counter" + std::to_string(t), 0), 200);
}

TEST_F(PrefStoreTest, ClosingCommitsEveryQueuedChange) {
  {
    auto store = OpenStore();
    for (int i = 0; i <= 1000; ++i) store->SetInt("coins", i);
    // Declared after the store and so destroyed before it: the batch ends and queues its change
    // first, then the store closes and commits it.
    const auto batch = store->BeginBatch();
    store->SetInt("currentArea", 7);
  }
  // No flush was made, so closing alone brought the last of the 1001 values to the file.
  EXPECT_EQ(FileReader(path).Int("coins"), 1000);
  EXPECT_EQ(FileReader(path).Int("currentArea"), 7);
}

TEST_F(PrefStoreTest, CommitsOnTheCallerAreInTheFileWhenSetReturns) {
  // The way of builds without threads: the same store, each change committed before Set returns.
  auto store = std::make_unique<PrefStore>(path, log, PrefStore::CommitThread::CALLER);
  ASSERT_TRUE(store->IsPersistent());
  store->SetInt("coins", 10);
  FileReader reader(path);
  // Read without a flush, since the commit has already happened on this thread when SetInt
  // returns.
  EXPECT_EQ(reader.Int("coins"), 10);
  {
    const auto batch = store->BeginBatch();
    store->SetInt("currentStage", 0);
    store->SetInt("currentArea", 4);
    // A batch delays the commit in this mode too. It is made when the batch ends.
    EXPECT_EQ(reader.Int("currentArea"), -1);
  }
  EXPECT_EQ(reader.Int("currentArea"), 4);
  EXPECT_EQ(reader.Int("currentStage"), 0);

  ExecSql(path, "DROP TABLE prefs;");
  store->SetInt("coins", 20);
  // A failed commit is handled as it is with the commit thread: the value stays in memory and one
  // line is logged, here without a flush.
  EXPECT_EQ(store->GetInt("coins", 0), 20);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], testing::StartsWith("Preference coins could not be saved to " + path.string() + ": "));
}

}  // namespace
}  // namespace isle
