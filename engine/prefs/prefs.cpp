#include "engine/prefs/prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Variant index doubles as the kind: 0 int, 1 float, 2 text.
using Value = std::variant<int, float, std::string>;
constexpr const char* kKindNames[] = {"int", "float", "text"};

bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    // Bitwise for floats so that -0 replaces 0 and NaN payloads are kept.
    if (a.index() == 1) return std::bit_cast<uint32_t>(std::get<1>(a)) == std::bit_cast<uint32_t>(std::get<1>(b));
    return a == b;
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    bool Prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
    }
    // Runs to completion; true on SQLITE_DONE. Leaves the statement reset.
    bool Run() {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    }
    void Finalize() {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
};

struct Store {
    std::unordered_map<std::string, Value> values;
    std::unordered_set<std::string> pending;  // keys changed since the last commit
    bool pendingDeleteAll = false;

    sqlite3* db = nullptr;
    std::string path;
    Statement upsert, remove, removeAll, begin, commit, rollback;
    bool failing = false;  // the last commit failed; logged once per streak
    bool readOnly = false; // values loaded from a file that cannot be written
    bool sealed = false;   // the store is final until it is closed: writes are refused
    bool sealWarned = false;

    ~Store();
    bool Dirty() const { return pendingDeleteAll || !pending.empty(); }
    void Touch(const std::string& key) {
        if (pending.find(key) == pending.end()) pending.insert(key);
    }
};

Store& S() {
    static Store s;
    return s;
}

// A constant statement with no parameters; true when it ran to the end.
bool Exec(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// First column of the first row of a constant query; false on error.
bool QueryText(sqlite3* db, const char* sql, std::string* out) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        *out = t ? reinterpret_cast<const char*>(t) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        out->clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

enum class OpenResult { Ok, Bad, Busy };

OpenResult Failure(sqlite3* db, std::string* reason, const std::string& what) {
    int rc = sqlite3_errcode(db);
    *reason = what + ": " + sqlite3_errmsg(db);
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? OpenResult::Busy : OpenResult::Bad;
}

// The table must be exactly prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value).
bool ShapeIsRight(sqlite3* db, std::string* reason) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        *reason = std::string("reading the table shape: ") + sqlite3_errmsg(db);
        return false;
    }
    struct Want { const char* name; const char* type; int notNull; int pk; };
    static const Want want[] = {{"key", "text", -1, 1}, {"kind", "text", 1, 0}, {"value", "", 0, 0}};
    auto lower = [](const unsigned char* t) {
        std::string s = t ? reinterpret_cast<const char*>(t) : "";
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    size_t n = 0;
    bool ok = true;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (n >= 3) { ok = false; break; }
        const Want& w = want[n++];
        if (lower(sqlite3_column_text(stmt, 0)) != w.name || lower(sqlite3_column_text(stmt, 1)) != w.type ||
            (w.notNull >= 0 && sqlite3_column_int(stmt, 2) != w.notNull) || sqlite3_column_int(stmt, 3) != w.pk) {
            ok = false;
            break;
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        *reason = std::string("reading the table shape: ") + sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    if (!ok || n != 3) {
        *reason = "table prefs does not have the columns (key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)";
        return false;
    }
    return true;
}

// Copies the rows into the map, skipping the ones that do not fit their kind.
bool LoadRows(sqlite3* db, std::unordered_map<std::string, Value>* values, std::string* reason) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
        *reason = std::string("reading the rows: ") + sqlite3_errmsg(db);
        return false;
    }
    static const char* storageNames[] = {"", "integer", "real", "text", "blob", "null"};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
            Log::Warning("Prefs: skipped a row whose key is not text");
            continue;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        const unsigned char* k = sqlite3_column_text(stmt, 1);
        std::string kind = k ? reinterpret_cast<const char*>(k) : "";
        int type = sqlite3_column_type(stmt, 2);
        bool fits = false;
        if (kind == "int") {
            sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            fits = type == SQLITE_INTEGER && v >= INT_MIN && v <= INT_MAX;
            if (fits) (*values)[key] = static_cast<int>(v);
        } else if (kind == "float") {
            // SQLite stores NaN as NULL; read it back as NaN.
            fits = type == SQLITE_FLOAT || type == SQLITE_NULL;
            if (fits)
                (*values)[key] = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                     : static_cast<float>(sqlite3_column_double(stmt, 2));
        } else if (kind == "text") {
            fits = type == SQLITE_TEXT;
            if (fits)
                (*values)[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)),
                                             sqlite3_column_bytes(stmt, 2));
        } else {
            Log::Warning("Prefs: skipped key \"" + Log::Printable(key) + "\" with unknown kind \"" + Log::Printable(kind) + "\"");
            continue;
        }
        if (!fits) {
            std::string what = type == SQLITE_INTEGER && kind == "int" ? "an out-of-range integer" : std::string("a ") + storageNames[type] + " value";
            Log::Warning("Prefs: skipped key \"" + Log::Printable(key) + "\" of kind " + kind + " holding " + what);
        }
    }
    if (rc != SQLITE_DONE) *reason = std::string("reading the rows: ") + sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        values->clear();
        return false;
    }
    return true;
}

// Opens and checks the file, creating the table in a new one. On success the
// connection is in *out and the rows in *values.
// ReadOnly and Immutable only check and load, and leave the file exactly as it
// is. Immutable is for a folder that cannot be written and holds no log to
// replay: SQLite cannot even make its shared-memory file there.
enum class Mode { ReadWrite, ReadOnly, Immutable };

std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

OpenResult TryOpen(const std::string& path, Mode mode, sqlite3** out, std::unordered_map<std::string, Value>* values,
                   std::string* reason) {
    *out = nullptr;
    values->clear();
    sqlite3* db = nullptr;
    const bool readOnly = mode != Mode::ReadWrite;
    int rc = mode == Mode::Immutable
                 ? sqlite3_open_v2(FileUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                 : sqlite3_open_v2(path.c_str(), &db, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    auto fail = [&](const std::string& what) {
        OpenResult r = db ? Failure(db, reason, what) : OpenResult::Bad;
        if (!db) *reason = what;
        sqlite3_close_v2(db);
        values->clear();
        return r;
    };
    if (rc != SQLITE_OK) return fail("opening");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 500);
    // Until the file passes its checks, keep any -wal on close so that it is
    // moved aside with the file rather than deleted.
    int persist = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);

    // Checks read only, so that a file found bad is moved aside as it was.
    std::string check;
    if (!QueryText(db, "PRAGMA integrity_check", &check)) return fail("integrity check");
    if (check != "ok") {
        *reason = "integrity check: " + check;
        sqlite3_close_v2(db);
        return OpenResult::Bad;
    }

    std::string type;
    if (!QueryText(db, "SELECT type FROM sqlite_master WHERE lower(name) = 'prefs'", &type))
        return fail("reading the schema");
    if (type.empty()) {
        // New file (or one without our table): create it below, once in WAL mode.
    } else if (type != "table") {
        *reason = "prefs is a " + type + ", not a table";
        sqlite3_close_v2(db);
        return OpenResult::Bad;
    } else if (!ShapeIsRight(db, reason)) {
        sqlite3_close_v2(db);
        return OpenResult::Bad;
    }

    if (!type.empty() && !LoadRows(db, values, reason)) {
        sqlite3_close_v2(db);
        return OpenResult::Bad;
    }
    if (readOnly) {
        *out = db;
        return OpenResult::Ok;
    }

    std::string journal;
    if (!QueryText(db, "PRAGMA journal_mode=WAL", &journal)) return fail("switching to WAL");
    if (journal != "wal") {
        *reason = "the file refused WAL mode (" + journal + ")";
        sqlite3_close_v2(db);
        values->clear();
        return OpenResult::Bad;
    }
    // Durable against a killed process: a WAL commit is in the OS before it
    // returns; only a power cut can take the last few back, and it never
    // leaves a damaged file.
    if (!Exec(db, "PRAGMA synchronous=NORMAL")) return fail("setting synchronous");
    if (type.empty() && !Exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)"))
        return fail("creating the table");
    persist = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    *out = db;
    return OpenResult::Ok;
}

std::string Timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Moves the file and its -wal/-shm companions to <path>.corrupt-<timestamp>.
// Returns the new name of the file, or "" when it could not be moved.
std::string MoveAside(const std::string& path) {
    std::error_code ec;
    std::string base = path + ".corrupt-" + Timestamp();
    std::string aside = base;
    for (int n = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) aside = base + "-" + std::to_string(n);
    if (fs::exists(path, ec) || fs::is_symlink(path, ec)) {
        fs::rename(path, aside, ec);
        if (ec) return "";
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string from = path + suffix;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, aside + suffix, ec);
        // A stale log left beside a fresh file would be replayed into it.
        if (ec && (!fs::remove(from, ec) || ec)) return "";
    }
    return aside;
}

bool PrepareStatements(Store& s) {
    return s.upsert.Prepare(s.db,
                            "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value") &&
           s.remove.Prepare(s.db, "DELETE FROM prefs WHERE key = ?1") &&
           s.removeAll.Prepare(s.db, "DELETE FROM prefs") && s.begin.Prepare(s.db, "BEGIN IMMEDIATE") &&
           s.commit.Prepare(s.db, "COMMIT") && s.rollback.Prepare(s.db, "ROLLBACK");
}

void CloseDb(Store& s) {
    for (Statement* st : {&s.upsert, &s.remove, &s.removeAll, &s.begin, &s.commit, &s.rollback}) st->Finalize();
    sqlite3_close_v2(s.db);
    s.db = nullptr;
}

bool BindKey(sqlite3_stmt* stmt, const std::string& key) {
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

bool WriteRow(Store& s, const std::string& key, const Value& v) {
    sqlite3_stmt* st = s.upsert.stmt;
    if (!BindKey(st, key)) return false;
    sqlite3_bind_text(st, 2, kKindNames[v.index()], -1, SQLITE_STATIC);
    switch (v.index()) {
        case 0: sqlite3_bind_int(st, 3, std::get<0>(v)); break;
        case 1: sqlite3_bind_double(st, 3, std::get<1>(v)); break;
        default: {
            const std::string& t = std::get<2>(v);
            if (sqlite3_bind_text64(st, 3, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
                sqlite3_clear_bindings(st);
                return false;
            }
        }
    }
    return s.upsert.Run();
}

bool CommitImpl(Store& s, bool quiet) {
    if (!s.Dirty()) return true;
    if (!s.db) {  // memory only: there is nowhere else to keep them
        s.pending.clear();
        s.pendingDeleteAll = false;
        return true;
    }
    bool ok = s.begin.Run();
    if (ok && s.pendingDeleteAll) ok = s.removeAll.Run();
    for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) {
        auto v = s.values.find(*it);
        if (v != s.values.end()) {
            ok = WriteRow(s, *it, v->second);
        } else {
            ok = BindKey(s.remove.stmt, *it) && s.remove.Run();
        }
    }
    if (ok) ok = s.commit.Run();
    if (!ok) {
        std::string why = sqlite3_errmsg(s.db);
        if (!sqlite3_get_autocommit(s.db)) s.rollback.Run();
        if (!s.failing && !quiet)
            Log::Error("Prefs: cannot write " + s.path + " (" + why + "); the changes are kept and retried");
        s.failing = true;
        return false;
    }
    if (s.failing && !quiet) Log::Info("Prefs: " + s.path + " is written again");
    s.failing = false;
    s.pending.clear();
    s.pendingDeleteAll = false;
    return true;
}

// Last chance at process exit; the log may already be gone, so stay quiet.
Store::~Store() {
    if (db) {
        CommitImpl(*this, true);
        CloseDb(*this);
    }
}

// A sealed store refuses every change; the first refusal says so once.
bool Refused(Store& s, const std::string& key) {
    if (!s.sealed) return false;
    if (!s.sealWarned) Log::Warning("Prefs: the store is sealed until the program ends; " + key + " is not written");
    s.sealWarned = true;
    return true;
}

template <class T>
void Set(const std::string& key, T value) {
    Store& s = S();
    if (Refused(s, key)) return;
    auto [it, inserted] = s.values.try_emplace(key, std::move(value));
    if (!inserted) {
        Value v(std::move(value));
        if (SameValue(it->second, v)) return;
        it->second = std::move(v);
    }
    s.Touch(key);
}

template <class T>
const T* Find(const std::string& key) {
    Store& s = S();
    auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

bool Prefs::Open(const std::string& dataDir) {
    Store& s = S();
    if (s.db) {
        Close();
    } else if (!s.values.empty()) {
        Log::Warning("Prefs: " + std::to_string(s.values.size()) +
                     " keys set before the store was opened are dropped");
    }
    s.values.clear();
    s.pending.clear();
    s.pendingDeleteAll = false;
    s.failing = false;
    s.readOnly = false;
    s.path.clear();

    if (dataDir.empty()) {
        Log::Error("Prefs: no data folder given; preferences are kept in memory only");
        return false;
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("Prefs: cannot create the data folder " + dataDir + " (" + ec.message() +
                   "); preferences are kept in memory only");
        return false;
    }
    std::string path = (fs::path(dataDir) / "prefs.sqlite").string();
    bool existed = fs::exists(path, ec) || fs::is_symlink(path, ec);

    sqlite3* db = nullptr;
    std::string reason;
    if (existed && ::access(path.c_str(), R_OK) != 0) {
        // Not damage: the file is kept for whoever can read it.
        Log::Error("Prefs: " + path + " is unreadable (" + std::strerror(errno) +
                   "); preferences are kept in memory only");
        return false;
    }
    const bool folderWritable = ::access(dataDir.c_str(), W_OK) == 0;
    if (existed && (!folderWritable || ::access(path.c_str(), W_OK) != 0)) {
        // The saved values are the player's progress: read them, and keep
        // every change in memory.
        std::uintmax_t logSize = fs::file_size(path + "-wal", ec);
        bool logPending = !ec && logSize > 0;
        Mode mode = !folderWritable && !logPending && !fs::exists(path + "-shm", ec) ? Mode::Immutable : Mode::ReadOnly;
        OpenResult r = TryOpen(path, mode, &db, &s.values, &reason);
        sqlite3_close_v2(db);
        if (r == OpenResult::Ok) {
            s.readOnly = true;
            Log::Warning("Prefs: " + path + " is unwritable (" +
                         (folderWritable ? "the file is read-only" : "its folder is read-only") +
                         "); its saved values are used and nothing will be saved");
            return true;
        }
        if (r == OpenResult::Busy || !folderWritable) {
            Log::Error("Prefs: " + path + " is unwritable and " + (r == OpenResult::Busy ? "locked" : "unreadable") +
                       " (" + reason + "); preferences are kept in memory only");
            s.values.clear();
            return false;
        }
        // Damaged as well as read-only, in a folder that can be written: it
        // goes aside like any damaged file.
    }
    OpenResult r = TryOpen(path, Mode::ReadWrite, &db, &s.values, &reason);
    if (r == OpenResult::Busy) {
        // Another process holds it: not damage, so leave the file alone.
        Log::Error("Prefs: " + path + " is locked (" + reason + "); preferences are kept in memory only");
        return false;
    }
    if (r == OpenResult::Bad && existed) {
        std::string aside = MoveAside(path);
        if (aside.empty()) {
            Log::Error("Prefs: " + path + " is unreadable (" + reason +
                       ") and cannot be moved aside; preferences are kept in memory only");
            return false;
        }
        Log::Error("Prefs: " + path + " is unreadable (" + reason + "); moved aside to " + aside +
                   ", starting empty");
        r = TryOpen(path, Mode::ReadWrite, &db, &s.values, &reason);
    }
    if (r != OpenResult::Ok) {
        Log::Error("Prefs: cannot create " + path + " (" + reason + "); preferences are kept in memory only");
        s.values.clear();
        return false;
    }
    s.db = db;
    if (!PrepareStatements(s)) {
        Log::Error("Prefs: cannot prepare statements on " + path + " (" + sqlite3_errmsg(db) +
                   "); preferences are kept in memory only");
        CloseDb(s);
        return false;  // the loaded values stay readable
    }
    s.path = path;
    return true;
}

void Prefs::Close() {
    Store& s = S();
    if (s.db) {
        if (!CommitImpl(s, false))
            Log::Error("Prefs: closing " + s.path + " with " + std::to_string(s.pending.size()) +
                       " unsaved changes");
        CloseDb(s);
    }
    s.values.clear();
    s.pending.clear();
    s.pendingDeleteAll = false;
    s.failing = false;
    s.readOnly = false;
    s.sealed = false;
    s.sealWarned = false;
    s.path.clear();
}

bool Prefs::ReadOnly() { return S().readOnly; }
bool Prefs::IsOpen() { return S().db != nullptr; }
std::string Prefs::Path() { return S().path; }

int Prefs::GetInt(const std::string& key, int defaultValue) {
    const int* v = Find<int>(key);
    return v ? *v : defaultValue;
}
float Prefs::GetFloat(const std::string& key, float defaultValue) {
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}
std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    const std::string* v = Find<std::string>(key);
    return v ? *v : defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool Prefs::HasKey(const std::string& key) { return S().values.count(key) != 0; }

void Prefs::DeleteKey(const std::string& key) {
    Store& s = S();
    if (Refused(s, key)) return;
    if (s.values.erase(key)) s.Touch(key);
}

void Prefs::DeleteAll() {
    Store& s = S();
    if (Refused(s, "(every key)")) return;
    s.values.clear();
    s.pending.clear();
    s.pendingDeleteAll = true;
}

bool Prefs::Save() { return Commit(); }
bool Prefs::Commit() { return CommitImpl(S(), false); }
bool Prefs::Dirty() { return S().Dirty(); }

bool Prefs::Seal() {
    Store& s = S();
    bool ok = CommitImpl(s, false);
    s.sealed = true;
    return ok;
}
bool Prefs::Sealed() { return S().sealed; }

void Prefs::OnApplicationPause(bool) { Commit(); }
void Prefs::OnApplicationQuit() { Commit(); }

}  // namespace engine
