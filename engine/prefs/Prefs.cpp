#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <limits>
#include <map>
#include <system_error>

#include "engine/log/Log.h"

namespace engine {
namespace {

// A store that is locked by another process for longer than this is reported, not waited for.
constexpr int kBusyTimeoutMs = 5000;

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

enum class OpenResult { Ok, Damaged, Failed };

bool isBusy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

OpenResult tryOpenOnce(State& s, const std::filesystem::path& file, std::string& why, int& lastRc) {
  int rc = sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    lastRc = rc;
    why = sqliteMessage(s.db, rc);
    closeDb(s);
    return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  sqlite3_busy_timeout(s.db, kBusyTimeoutMs);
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
  for (int waited = 0;; waited += 20) {
    int rc = SQLITE_OK;
    OpenResult r = tryOpenOnce(s, file, why, rc);
    if (r != OpenResult::Failed || !isBusy(rc) || waited >= kBusyTimeoutMs) return r;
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

template <class Bind>
bool runWrite(sqlite3_stmt* State::*which, Bind bind, const char* what, std::string_view key) {
  State& s = state();
  int busyWaited = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!openStore(s)) return false;
    sqlite3_stmt* st = s.*which;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    bind(st);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) return true;
    if (isBusy(rc) && busyWaited < kBusyTimeoutMs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      busyWaited += 20;
      --attempt;
      continue;
    }
    if (reopenAfterDamage(s, rc)) continue;
    Log::error(std::string("preference store: ") + what + " \"" + std::string(key) + "\" failed: " + sqliteMessage(s.db, rc));
    return false;
  }
  return false;
}

bool store(Prefs::Entry e) {
  bool ok = runWrite(
      &State::upsert,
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
  if (ok) {
    State& s = state();
    std::string key = e.key;
    s.cache.insert_or_assign(std::move(key), std::move(e));
  }
  return ok;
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
  bool ok = runWrite(
      &State::removeOne,
      [&](sqlite3_stmt* st) { sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT); },
      "deleting", key);
  if (ok) {
    auto& cache = state().cache;
    if (auto it = cache.find(key); it != cache.end()) cache.erase(it);
  }
  return ok;
}

bool Prefs::deleteAll() {
  bool ok = runWrite(&State::removeAll, [](sqlite3_stmt*) {}, "deleting", "every key");
  if (ok) state().cache.clear();
  return ok;
}

std::vector<Prefs::Entry> Prefs::entries() {
  std::vector<Entry> out;
  State& s = state();
  if (!refresh(s)) return out;
  for (auto& [k, e] : s.cache) out.push_back(e);
  return out;
}

void Prefs::setDataDir(const std::filesystem::path& dir) {
  State& s = state();
  closeDb(s);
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
  closeDb(s);
  s.openFailed = false;
}

void Prefs::reset() {
  State& s = state();
  closeDb(s);
  s.chosenDir.clear();
  s.dirChosen = false;
  s.openFailed = false;
}

}  // namespace engine
