/*
 * Exercises the preference store through its static interface and, where the file itself matters,
 * through a second raw SQLite connection that plays another program. Values pass from the setters
 * to a cache and a database file; closing the store between a write and a read forces the read to
 * come from the file. The later tests break something on purpose, such as the file's content, the
 * write lock or the folder, and check both the returned value and the logged message. The fixture
 * gives each test its own folder, so no test sees another's keys.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <limits>

#include <sqlite3.h>

#include "engine/log/Log.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {
using engine::Prefs;
using Store = prefs_test::TempDataDir;

TEST_F(Store, AbsentKeysReadTheDefaults) {
  EXPECT_EQ(Prefs::getInt("coins"), 0);
  EXPECT_EQ(Prefs::getFloat("volume"), 0.0f);
  EXPECT_EQ(Prefs::getString("GameMode"), "");
  EXPECT_EQ(Prefs::getInt("coins", 7), 7);
  EXPECT_FALSE(Prefs::hasKey("coins"));
  // Reading with a default does not store it, so the store is still empty after the gets.
  EXPECT_TRUE(Prefs::entries().empty());
}

TEST_F(Store, ValuesSurviveClosingAndKeepTheirTypes) {
  ASSERT_TRUE(Prefs::setInt("coins", 500));
  ASSERT_TRUE(Prefs::setInt("min", std::numeric_limits<int>::min()));
  ASSERT_TRUE(Prefs::setFloat("volume", 0.1f));
  ASSERT_TRUE(Prefs::setString("GameMode", "Strom"));
  // The length is passed because a plain literal would stop at the NUL and give just "x".
  const std::string withNul("x\0y", 3);
  // The quote and the SQL in this key must be handled as plain data for the key to read back
  // below.
  ASSERT_TRUE(Prefs::setString("odd key'; DROP TABLE prefs; --", withNul));
  // The next get opens the store again, so the values below come from the file.
  Prefs::close();
  EXPECT_EQ(Prefs::getInt("coins"), 500);
  EXPECT_EQ(Prefs::getInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(Prefs::getFloat("volume"), 0.1f);  // bit-exact through the file
  EXPECT_EQ(Prefs::getString("GameMode"), "Strom");
  EXPECT_EQ(Prefs::getString("odd key'; DROP TABLE prefs; --"), withNul);
  // A key read as another type than it holds reads the default.
  EXPECT_EQ(Prefs::getInt("GameMode"), 0);
  EXPECT_EQ(Prefs::getString("coins"), "");
  // The reads with the wrong type neither removed nor converted anything: the five keys written
  // are still there.
  EXPECT_EQ(Prefs::entries().size(), 5u);
  ASSERT_TRUE(Prefs::setString("coins", "many"));  // a key changes type when rewritten
  EXPECT_EQ(Prefs::getString("coins"), "many");
}

TEST_F(Store, DeletingAndRefusingNonFiniteNumbers) {
  Prefs::setInt("a", 1);
  Prefs::setInt("b", 2);
  EXPECT_TRUE(Prefs::deleteKey("a"));
  EXPECT_FALSE(Prefs::hasKey("a"));
  EXPECT_TRUE(Prefs::hasKey("b"));
  EXPECT_FALSE(Prefs::setFloat("f", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(Prefs::setFloat("f", std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(Prefs::hasKey("f"));
  EXPECT_TRUE(Prefs::deleteAll());
  // Closing first shows that the deletion reached the file and not only the cache.
  Prefs::close();
  EXPECT_TRUE(Prefs::entries().empty());
}

TEST_F(Store, TheCacheSeesWritesOfAnotherConnection) {
  // The first get opens the store, which creates the file and its table, and caches the key as
  // absent before the other connection writes it.
  ASSERT_EQ(Prefs::getInt("coins"), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / Prefs::kFileName).c_str(), &other), SQLITE_OK);
  // Lets the raw connection wait up to 5 s for a lock instead of failing at once.
  sqlite3_busy_timeout(other, 5000);
  ASSERT_EQ(sqlite3_exec(other, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES('coins', 0, 1350)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(Prefs::getInt("coins"), 1350);
  // A number wider than 32 bits stored from outside is clamped, not wrapped.
  ASSERT_EQ(sqlite3_exec(other, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES('big', 0, 5000000000)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // 5000000000 becomes 2147483647; cut to its low 32 bits it would have read as 705032704.
  EXPECT_EQ(Prefs::getInt("big"), std::numeric_limits<int>::max());
  sqlite3_close(other);
}

TEST_F(Store, PeeksSeeOwnWritesAtOnceAndAnotherConnectionsAtTheNextGet) {
  EXPECT_EQ(Prefs::peekInt("coins", 7), 7);
  // An absent key compares as the empty string, the same default getString gives.
  EXPECT_TRUE(Prefs::peekStringEquals("GameMode", ""));
  Prefs::setInt("coins", 40);
  Prefs::setString("GameMode", "PlaneDamage");
  EXPECT_EQ(Prefs::peekInt("coins"), 40);
  EXPECT_TRUE(Prefs::peekStringEquals("GameMode", "PlaneDamage"));
  EXPECT_FALSE(Prefs::peekStringEquals("GameMode", "Strom"));
  EXPECT_FALSE(Prefs::peekStringEquals("coins", "40"));  // another type reads as absent
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / Prefs::kFileName).c_str(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 5000);
  ASSERT_EQ(sqlite3_exec(other, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES('coins', 0, 1350)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  // A peek answers from the cache alone. The getInt after it notices the change in the file and
  // refreshes the cache, so the last peek sees 1350.
  EXPECT_EQ(Prefs::peekInt("coins"), 40);  // not asked of the file
  EXPECT_EQ(Prefs::getInt("coins"), 1350);
  EXPECT_EQ(Prefs::peekInt("coins"), 1350);
}

// A damaged file is moved aside intact and a fresh store begins.
TEST_F(Store, ADamagedFileIsMovedAsideAndAFreshStoreBegins) {
  enum class Damage { Garbage, OverwrittenPages, ForeignDatabase };
  struct Case {
    const char* what;
    Damage damage;
  };
  for (Case c : {Case{"not a database", Damage::Garbage}, Case{"overwritten pages", Damage::OverwrittenPages},
                 Case{"another program's database, without a prefs table", Damage::ForeignDatabase}}) {
    SCOPED_TRACE(c.what);
    // Lets go of the previous case's store before its folder is deleted.
    Prefs::reset();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Prefs::setDataDir(dir);
    std::filesystem::path file = dir / Prefs::kFileName;
    if (c.damage == Damage::OverwrittenPages) {
      // 300 values of 200 bytes make about 60 kB, so the junk written below falls inside the file
      // and does not lengthen it.
      for (int i = 0; i < 300; ++i) Prefs::setString("key" + std::to_string(i), std::string(200, 'v'));
      Prefs::close();
      // A leftover write-ahead log could supply good copies of the pages about to be overwritten
      // and hide the damage.
      std::filesystem::remove(dir / "prefs.sqlite-wal");
      // Opening for both reading and writing keeps the content; writing alone would truncate the
      // file.
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      // Starts at byte 4196 and runs to 10195. The header at the front stays valid, so the file
      // still looks like a database and the damage sits further in.
      f.seekp(4096 + 100);
      std::string junk(6000, '\x5a');
      f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    } else if (c.damage == Damage::ForeignDatabase) {
      // This file is sound SQLite; the missing prefs table alone makes the store treat it as
      // damaged.
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(other);
    } else {
      std::ofstream(file, std::ios::binary) << "this is not a preference store, but it is somebody's data";
    }
    // Taken before the store touches the file, to be compared with the size of the copy moved
    // aside.
    auto before = std::filesystem::file_size(file);
    engine::Log::clear();
    // This get opens the store, so the damage is found, the file moved and the default returned
    // within one call.
    EXPECT_EQ(Prefs::getInt("coins"), 0);
    EXPECT_TRUE(engine::Log::contains("is damaged"));
    EXPECT_TRUE(engine::Log::contains("prefs.sqlite.damaged"));
    ASSERT_TRUE(std::filesystem::exists(dir / "prefs.sqlite.damaged"));
    EXPECT_EQ(std::filesystem::file_size(dir / "prefs.sqlite.damaged"), before);
    EXPECT_TRUE(Prefs::setInt("coins", 9));
    Prefs::close();
    EXPECT_EQ(Prefs::getInt("coins"), 9);
  }
}

// Another process holding the write lock: the write gives up within its bound, the game keeps
// the value, and it is written once the lock is gone.
TEST_F(Store, AHeldLockFailsAWriteWithinItsBoundAndTheValueIsWrittenLater) {
  // Creates the file and its table first, so that the lock below is the only obstacle to the later
  // writes.
  ASSERT_TRUE(Prefs::setInt("coins", 1));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / Prefs::kFileName).c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, and
  // holds it until the COMMIT.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  engine::Log::clear();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Prefs::setInt("coins", 250));
  EXPECT_FALSE(Prefs::setString("GameMode", "MissionMod"));  // kept at once, no second wait
  // Deleting a key that does not exist is queued as well, which makes three pending writes: coins,
  // GameMode and coins2.
  EXPECT_FALSE(Prefs::deleteKey("coins2"));
  // The bound is a second; far less than the minutes a write used to wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(engine::Log::contains("writing \"coins\" waits in memory: the store is locked by another program"));
  // Pending values take precedence over the file, which still holds 1.
  EXPECT_EQ(Prefs::getInt("coins"), 250);
  EXPECT_EQ(Prefs::getString("GameMode"), "MissionMod");
  EXPECT_EQ(Prefs::pendingWrites(), 3u);
  EXPECT_FALSE(Prefs::flush());

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(Prefs::flush());
  EXPECT_EQ(Prefs::pendingWrites(), 0u);
  sqlite3_stmt* st = nullptr;
  // Asked through the other connection, so the 250 must come from the file and not from the
  // store's memory.
  ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM prefs WHERE key = 'coins'", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 250);
  sqlite3_finalize(st);
  sqlite3_close(other);
  Prefs::close();
  EXPECT_EQ(Prefs::getString("GameMode"), "MissionMod");
}

TEST_F(Store, AFolderThatCannotBeMadeIsReportedAndReadsDefaults) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  // A regular file stands where a parent folder is needed, so the folder cannot be created.
  Prefs::setDataDir(dir / "file" / "sub");
  engine::Log::clear();
  EXPECT_EQ(Prefs::getInt("coins"), 0);
  EXPECT_FALSE(Prefs::setInt("coins", 1));
  EXPECT_TRUE(engine::Log::contains("preference store unavailable"));
}

}  // namespace
