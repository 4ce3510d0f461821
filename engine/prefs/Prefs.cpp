#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/platform/BrowserPage.h"

namespace engine {
namespace {

// One bound for a whole operation (opening included): a store that another process keeps locked
// longer than this is reported, not waited for, because the game calls from its main thread.
constexpr std::chrono::milliseconds kLockWait{1000};
// After a write found the store locked, later writes are kept in memory at once for this long
// rather than each waiting out the bound again.
constexpr std::chrono::milliseconds kLockedBackoff{3000};
using Clock = std::chrono::steady_clock;

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

struct State {
  std::filesystem::path chosenDir;
  bool dirChosen = false;
  sqlite3* db = nullptr;
  sqlite3_stmt* selectAll = nullptr;
  sqlite3_stmt* dataVersion = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* removeOne = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  std::map<std::string, Prefs::Entry, std::less<>> cache;
  long long version = -1;
  bool cacheValid = false;
  bool openFailed = false;  // reported once; retried after the folder changes
  Clock::time_point deadline;       // of the operation under way
  Clock::time_point lockedUntil;    // writes before this go straight to `pending`
  // Writes the store refused for a lock, by key (no value: a deletion), and a refused deleteAll
  // before them. The cache shows them; they are written at the next write or flush.
  std::map<std::string, std::optional<Prefs::Entry>, std::less<>> pending;
  bool pendingClear = false;
  bool openBusy = false;  // the last open found the store locked
};

State& state() {
  static State s;
  return s;
}

std::string sqliteMessage(sqlite3* db, int rc) {
  std::string m = sqlite3_errstr(rc);
  if (db) {
    const char* detail = sqlite3_errmsg(db);
    if (detail && m != detail) m += std::string(": ") + detail;
  }
  return m;
}

bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void closeDb(State& s) {
  for (sqlite3_stmt** st : {&s.selectAll, &s.dataVersion, &s.upsert, &s.removeOne, &s.removeAll}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (s.db) sqlite3_close_v2(s.db);
  s.db = nullptr;
  s.cache.clear();
  s.cacheValid = false;
  s.version = -1;
}

enum class OpenResult { Ok, Damaged, Failed, Busy };

bool isBusy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void beginOperation(State& s) { s.deadline = Clock::now() + kLockWait; }

// SQLite's own busy timeout counts per call; this one asks the operation's deadline.
int onBusy(void* state, int) {
  if (Clock::now() >= static_cast<State*>(state)->deadline) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return 1;
}

OpenResult tryOpenOnce(State& s, const std::filesystem::path& file, std::string& why, int& lastRc) {
  int rc = sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    lastRc = rc;
    why = sqliteMessage(s.db, rc);
    closeDb(s);
    return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  sqlite3_busy_handler(s.db, onBusy, &s);
  auto fail = [&](int code) {
    lastRc = code;
    why = sqliteMessage(s.db, code);
    closeDb(s);
    return isDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
  };
  // WAL lets a reader and a writer of another process work at once; FULL syncs each commit.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
    rc = sqlite3_exec(s.db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  {
    Statement check;
    rc = sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check.stmt);
    if (rc != SQLITE_ROW) return fail(rc);
    const unsigned char* text = sqlite3_column_text(check.stmt, 0);
    std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
    if (verdict != "ok") {
      if (auto nl = verdict.find('\n'); nl != std::string::npos) verdict = verdict.substr(0, nl) + " ...";
      why = "integrity check: " + verdict;
      closeDb(s);
      return OpenResult::Damaged;
    }
  }
  {
    // Another program's database (tables, none of them ours) is not adopted: it is moved aside
    // like a damaged file, whole.
    Statement tables;
    rc = sqlite3_prepare_v2(s.db,
                            "SELECT count(*), count(CASE WHEN name = 'prefs' THEN 1 END) FROM sqlite_master "
                            "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%'",
                            -1, &tables.stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(tables.stmt);
    if (rc != SQLITE_ROW) return fail(rc);
    if (sqlite3_column_int64(tables.stmt, 0) > 0 && sqlite3_column_int64(tables.stmt, 1) == 0) {
      why = "a database of another program (it has no prefs table)";
      closeDb(s);
      return OpenResult::Damaged;
    }
  }
  rc = sqlite3_exec(s.db,
                    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                    "WITHOUT ROWID",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  struct Prep {
    sqlite3_stmt** out;
    const char* sql;
  };
  for (Prep p : {Prep{&s.selectAll, "SELECT key, type, value FROM prefs"}, Prep{&s.dataVersion, "PRAGMA data_version"},
                 Prep{&s.upsert, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"},
                 Prep{&s.removeOne, "DELETE FROM prefs WHERE key = ?1"}, Prep{&s.removeAll, "DELETE FROM prefs"}}) {
    rc = sqlite3_prepare_v2(s.db, p.sql, -1, p.out, nullptr);
    if (rc != SQLITE_OK) {
      // A "prefs" table of another shape: not our file, or a damaged one.
      lastRc = rc;
      why = sqliteMessage(s.db, rc);
      closeDb(s);
      return rc == SQLITE_ERROR || isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
  }
  return OpenResult::Ok;
}

// Two processes creating the store at once can meet a lock that the busy timeout does not wait
// for (switching a new file to WAL): try again for a while.
OpenResult tryOpen(State& s, const std::filesystem::path& file, std::string& why) {
  for (;;) {
    int rc = SQLITE_OK;
    OpenResult r = tryOpenOnce(s, file, why, rc);
    if (r != OpenResult::Failed || !isBusy(rc)) return r;
    if (Clock::now() >= s.deadline) return OpenResult::Busy;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

/// Renames the store and its journal files to a free ".damaged" name; the old data stays intact.
bool moveAside(const std::filesystem::path& file, std::filesystem::path& movedTo) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (int n = 0; n < 1000; ++n) {
    fs::path target = file;
    target += n == 0 ? ".damaged" : ".damaged-" + std::to_string(n);
    fs::path targetWal = target, targetShm = target;
    targetWal += "-wal";
    targetShm += "-shm";
    if (fs::exists(target, ec) || fs::exists(targetWal, ec) || fs::exists(targetShm, ec)) continue;
    fs::rename(file, target, ec);
    if (ec && fs::exists(file)) return false;
    for (const char* suffix : {"-wal", "-shm"}) {
      fs::path from = file, to = target;
      from += suffix;
      to += suffix;
      if (fs::exists(from, ec)) fs::rename(from, to, ec);
    }
    movedTo = target;
    return true;
  }
  return false;
}

bool openStore(State& s) {
  if (s.db) return true;
  if (s.openFailed) return false;
  std::string error;
  std::filesystem::path dir = Prefs::dataDir(&error);
  if (dir.empty()) {
    Log::error("preference store unavailable: " + error);
    s.openFailed = true;
    return false;
  }
  std::filesystem::path file = dir / Prefs::kFileName;
  std::string why;
  OpenResult r = tryOpen(s, file, why);
  if (r == OpenResult::Damaged) {
    std::filesystem::path movedTo;
    if (!moveAside(file, movedTo)) {
      Log::error("preference store " + file.string() + " is damaged (" + why + ") and could not be moved aside");
      s.openFailed = true;
      return false;
    }
    Log::warning("preference store " + file.string() + " is damaged (" + why + "); moved it to " + movedTo.string() +
                 " and started a fresh store");
    r = tryOpen(s, file, why);
  }
  if (r == OpenResult::Busy) {
    // Not a fault of the file: the next use tries again.
    s.openBusy = true;
    return false;
  }
  s.openBusy = false;
  if (r != OpenResult::Ok) {
    Log::error("preference store " + file.string() + " cannot be opened: " + why);
    s.openFailed = true;
    return false;
  }
  return true;
}

Prefs::Entry readRow(sqlite3_stmt* st) {
  Prefs::Entry e;
  const unsigned char* k = sqlite3_column_text(st, 0);
  e.key = k ? reinterpret_cast<const char*>(k) : "";
  long long type = sqlite3_column_int64(st, 1);
  if (type == 1) {
    e.type = Prefs::Type::Float;
    double d = sqlite3_column_double(st, 2);
    e.floatValue = std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d) : 0.0f;
  } else if (type == 2) {
    e.type = Prefs::Type::String;
    const unsigned char* v = sqlite3_column_text(st, 2);
    e.stringValue = v ? std::string(reinterpret_cast<const char*>(v), static_cast<std::size_t>(sqlite3_column_bytes(st, 2))) : "";
  } else {
    e.type = Prefs::Type::Int;
    long long v = sqlite3_column_int64(st, 2);
    // Something outside the game may have stored a wider number: clamp, never wrap.
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
    e.intValue = static_cast<int>(v);
  }
  return e;
}

bool reopenAfterDamage(State& s, int rc) {
  if (!isDamage(rc)) return false;
  std::filesystem::path file = Prefs::storePath();
  closeDb(s);
  std::filesystem::path movedTo;
  if (!moveAside(file, movedTo)) return false;
  Log::warning("preference store " + file.string() + " is damaged (" + sqlite3_errstr(rc) + "); moved it to " +
               movedTo.string() + " and started a fresh store");
  return openStore(s);
}

/// Brings the cache up to date with what other connections committed.
bool refresh(State& s) {
  beginOperation(s);
  if (!openStore(s)) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3_reset(s.dataVersion);
    int rc = sqlite3_step(s.dataVersion);
    long long v = rc == SQLITE_ROW ? sqlite3_column_int64(s.dataVersion, 0) : -1;
    sqlite3_reset(s.dataVersion);
    if (rc != SQLITE_ROW) {
      if (reopenAfterDamage(s, rc)) continue;
      Log::error("preference store read failed: " + sqliteMessage(s.db, rc));
      return false;
    }
    if (s.cacheValid && v == s.version) return true;
    std::map<std::string, Prefs::Entry, std::less<>> fresh;
    sqlite3_reset(s.selectAll);
    while ((rc = sqlite3_step(s.selectAll)) == SQLITE_ROW) {
      Prefs::Entry e = readRow(s.selectAll);
      fresh.emplace(e.key, std::move(e));
    }
    sqlite3_reset(s.selectAll);
    if (rc != SQLITE_DONE) {
      if (reopenAfterDamage(s, rc)) continue;
      Log::error("preference store read failed: " + sqliteMessage(s.db, rc));
      return false;
    }
    // What the store refused for a lock is still what the game last wrote.
    if (s.pendingClear) fresh.clear();
    for (const auto& [key, e] : s.pending) {
      if (e) fresh.insert_or_assign(key, *e);
      else if (auto it = fresh.find(key); it != fresh.end()) fresh.erase(it);
    }
    s.cache = std::move(fresh);
    s.version = v;
    s.cacheValid = true;
    return true;
  }
  return false;
}

const Prefs::Entry* lookup(std::string_view key) {
  State& s = state();
  if (!refresh(s)) return nullptr;
  auto it = s.cache.find(key);
  return it == s.cache.end() ? nullptr : &it->second;
}

const Prefs::Entry* peek(std::string_view key) {
  State& s = state();
  if (!s.cacheValid && !refresh(s)) return nullptr;
  auto it = s.cache.find(key);
  return it == s.cache.end() ? nullptr : &it->second;
}

/// One statement as its own committed transaction: Done, Busy (the lock was not had within the
/// operation's deadline) or Failed (logged).
enum class WriteResult { Done, Busy, Failed };

bool isBusyOpen(const State& s) { return s.openBusy; }

template <class Bind>
WriteResult runStatement(State& s, sqlite3_stmt* State::*which, Bind bind, const char* what, std::string_view key) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!openStore(s)) return isBusyOpen(s) ? WriteResult::Busy : WriteResult::Failed;
    sqlite3_stmt* st = s.*which;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    bind(st);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) {
      // Committed: in the browser the file lives in memory until it is saved to the page's storage.
      BrowserPage::persistFiles();
      return WriteResult::Done;
    }
    if (isBusy(rc)) return WriteResult::Busy;
    if (reopenAfterDamage(s, rc)) continue;
    Log::error(std::string("preference store: ") + what + " \"" + std::string(key) + "\" failed: " + sqliteMessage(s.db, rc));
    return WriteResult::Failed;
  }
  return WriteResult::Failed;
}

WriteResult writeEntry(State& s, const Prefs::Entry& e) {
  return runStatement(
      s, &State::upsert,
      [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_TRANSIENT);
        switch (e.type) {
          case Prefs::Type::Int:
            sqlite3_bind_int(st, 2, 0);
            sqlite3_bind_int(st, 3, e.intValue);
            break;
          case Prefs::Type::Float:
            sqlite3_bind_int(st, 2, 1);
            sqlite3_bind_double(st, 3, static_cast<double>(e.floatValue));
            break;
          case Prefs::Type::String:
            sqlite3_bind_int(st, 2, 2);
            sqlite3_bind_text(st, 3, e.stringValue.data(), static_cast<int>(e.stringValue.size()), SQLITE_TRANSIENT);
            break;
        }
      },
      "writing", e.key);
}

WriteResult removeEntry(State& s, std::string_view key) {
  return runStatement(
      s, &State::removeOne,
      [&](sqlite3_stmt* st) { sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT); },
      "deleting", key);
}

WriteResult removeEverything(State& s) {
  return runStatement(s, &State::removeAll, [](sqlite3_stmt*) {}, "deleting", "every key");
}

/// Writes what an earlier lock kept in memory, oldest state first; false while the store still
/// refuses (what is left stays pending).
bool flushPending(State& s) {
  if (s.pendingClear) {
    WriteResult r = removeEverything(s);
    if (r == WriteResult::Busy) return false;
    s.pendingClear = false;  // a failure was logged; the keys written after it still count
  }
  while (!s.pending.empty()) {
    auto it = s.pending.begin();
    WriteResult r = it->second ? writeEntry(s, *it->second) : removeEntry(s, it->first);
    if (r == WriteResult::Busy) return false;
    s.pending.erase(it);
  }
  return true;
}

/// A write as the game asks for it. Refused for a lock: kept in memory and in the cache, logged,
/// and false; written at the next chance.
template <class Write, class Keep>
bool write(Write doWrite, Keep keep, const std::string& what) {
  State& s = state();
  beginOperation(s);
  const bool backingOff = Clock::now() < s.lockedUntil;
  WriteResult r = WriteResult::Busy;
  if (!backingOff && flushPending(s)) r = doWrite(s);
  if (r == WriteResult::Done) {
    keep(s, false);
    return true;
  }
  if (r == WriteResult::Failed) return false;
  if (!backingOff) s.lockedUntil = Clock::now() + kLockedBackoff;
  keep(s, true);
  Log::error("preference store: " + what + " waits in memory: the store is locked by another program");
  return false;
}

bool store(Prefs::Entry e) {
  return write([&](State& s) { return writeEntry(s, e); },
               [&](State& s, bool pending) {
                 if (pending) s.pending.insert_or_assign(e.key, e);
                 std::string key = e.key;
                 s.cache.insert_or_assign(std::move(key), std::move(e));
               },
               "writing \"" + e.key + "\"");
}

Prefs::Entry entry(std::string_view key, Prefs::Type type) {
  Prefs::Entry e;
  e.key = std::string(key);
  e.type = type;
  return e;
}

}  // namespace

int Prefs::getInt(std::string_view key, int defaultValue) {
  const Entry* e = lookup(key);
  return e && e->type == Type::Int ? e->intValue : defaultValue;
}

int Prefs::peekInt(std::string_view key, int defaultValue) {
  const Entry* e = peek(key);
  return e && e->type == Type::Int ? e->intValue : defaultValue;
}

bool Prefs::peekStringEquals(std::string_view key, std::string_view value) {
  const Entry* e = peek(key);
  return e && e->type == Type::String ? e->stringValue == value : value.empty();
}

float Prefs::getFloat(std::string_view key, float defaultValue) {
  const Entry* e = lookup(key);
  return e && e->type == Type::Float ? e->floatValue : defaultValue;
}

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) {
  const Entry* e = lookup(key);
  return e && e->type == Type::String ? e->stringValue : std::string(defaultValue);
}

bool Prefs::setInt(std::string_view key, int value) {
  Entry e = entry(key, Type::Int);
  e.intValue = value;
  return store(std::move(e));
}

bool Prefs::setFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::warning("preference \"" + std::string(key) + "\": refused a value that is not a finite number");
    return false;
  }
  Entry e = entry(key, Type::Float);
  e.floatValue = value;
  return store(std::move(e));
}

bool Prefs::setString(std::string_view key, std::string_view value) {
  Entry e = entry(key, Type::String);
  e.stringValue = std::string(value);
  return store(std::move(e));
}

bool Prefs::hasKey(std::string_view key) { return lookup(key) != nullptr; }

bool Prefs::deleteKey(std::string_view key) {
  return write([&](State& s) { return removeEntry(s, key); },
               [&](State& s, bool pending) {
                 if (pending) s.pending.insert_or_assign(std::string(key), std::nullopt);
                 if (auto it = s.cache.find(key); it != s.cache.end()) s.cache.erase(it);
               },
               "deleting \"" + std::string(key) + "\"");
}

bool Prefs::deleteAll() {
  return write([](State& s) { return removeEverything(s); },
               [](State& s, bool pending) {
                 if (pending) {
                   s.pending.clear();
                   s.pendingClear = true;
                 }
                 s.cache.clear();
               },
               "deleting every key");
}

bool Prefs::flush() {
  State& s = state();
  if (s.pending.empty() && !s.pendingClear) return true;
  beginOperation(s);
  if (!flushPending(s)) return false;
  s.lockedUntil = {};
  return true;
}

std::size_t Prefs::pendingWrites() {
  const State& s = state();
  return s.pending.size() + (s.pendingClear ? 1 : 0);
}

std::vector<Prefs::Entry> Prefs::entries() {
  std::vector<Entry> out;
  State& s = state();
  if (!refresh(s)) return out;
  for (auto& [k, e] : s.cache) out.push_back(e);
  return out;
}

static void forgetPending(State& s) {
  s.pending.clear();
  s.pendingClear = false;
  s.lockedUntil = {};
  s.openBusy = false;
}

void Prefs::setDataDir(const std::filesystem::path& dir) {
  State& s = state();
  closeDb(s);
  forgetPending(s);  // they belong to the other folder's store
  s.chosenDir = dir;
  s.dirChosen = true;
  s.openFailed = false;
}

std::filesystem::path Prefs::dataDir(std::string* error) {
  State& s = state();
  std::filesystem::path dir;
  const char* what = "--data-dir";
  if (s.dirChosen && !s.chosenDir.empty()) {
    dir = s.chosenDir;
  } else if (const char* env = std::getenv("AIRBORNE_DATA_DIR"); env && *env) {
    dir = env;
    what = "AIRBORNE_DATA_DIR";
  } else {
    char* p = SDL_GetPrefPath("Airborne", "Airborne");
    if (!p) {
      if (error) *error = std::string("no per-user data folder: ") + SDL_GetError();
      return {};
    }
    dir = p;
    SDL_free(p);
    return dir;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    if (error) *error = std::string(what) + " \"" + dir.string() + "\" is not a folder that can be created";
    return {};
  }
  return dir;
}

std::filesystem::path Prefs::storePath() {
  std::filesystem::path dir = dataDir();
  return dir.empty() ? dir : dir / kFileName;
}

bool Prefs::open() { return openStore(state()); }

bool Prefs::isOpen() { return state().db != nullptr; }

void Prefs::close() {
  State& s = state();
  flush();  // a last chance; what a lock still refuses waits for the next open
  closeDb(s);
  s.openFailed = false;
}

void Prefs::reset() {
  State& s = state();
  closeDb(s);
  forgetPending(s);
  s.chosenDir.clear();
  s.dirChosen = false;
  s.openFailed = false;
}

}  // namespace engine
