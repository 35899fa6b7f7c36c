/*
 * Exercises the static Prefs key-value store against real SQLite files in a temporary folder. A
 * shared fixture starts every test with a closed store. Outcomes are then checked from three
 * sides: through the getters of Prefs, through a separate SQLite connection that sees only
 * committed rows, and through captured log lines. Prefs holds one process-wide state, so tests
 * close it before replacing its folder, and they reopen it to prove that a value came from disk.
 * Two tests fork children, one to meet file permissions without root's rights and one to be killed
 * while it commits.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

namespace {

// Binds the name argument, so the fixture can hold one as a plain member.
struct TempDir : test_util::TempDir {
    TempDir() : test_util::TempDir("prefs-test") {}
};

// Plain SQLite connection, the way any outside client would read the file.
struct RawDb {
    sqlite3* db = nullptr;
    // Without create, a missing file is not made: the open fails, and Rows then returns an error
    // text instead of data.
    explicit RawDb(const std::string& path, bool create = false) {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    }
    // close_v2 accepts a null handle. If a failed assertion left a statement unfinalized, it
    // defers the release instead of refusing to close.
    ~RawDb() { sqlite3_close_v2(db); }
    // ASSERT_EQ needs a void function and returns only from Exec, so the calling test carries on
    // after a failure.
    void Exec(const std::string& sql) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << sql;
    }
    // Every row as texts joined by '|'.
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* st = nullptr;
        // SQL that does not prepare becomes a one-row result, so a failed comparison in a test
        // prints SQLite's reason.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return {"error: " + std::string(sqlite3_errmsg(db))};
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // SQL NULL comes back as a null pointer and is shown as the word NULL. The text is
                // read as a C string, so it ends at the first NUL byte.
                const unsigned char* t = sqlite3_column_text(st, c);
                row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        return rows;
    }
    // First row only; a query without rows gives an empty string, the same as a row holding one
    // empty text.
    std::string One(const std::string& sql) {
        auto r = Rows(sql);
        return r.empty() ? "" : r[0];
    }
};

// Binary mode keeps every byte as it is, which the before-and-after comparisons rely on. A missing
// file reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Returns bare names in sorted order. A companion such as "<copy>-wal" has the copy's name as its
// prefix and so sorts after it, which lets callers take the first entry as the moved database
// itself. The folder must exist, or the iterator throws.
std::vector<std::string> CorruptCopies(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("prefs.sqlite.corrupt-", 0) == 0) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The part has to occur within a single error line; text spread over two lines does not match.
bool HasErrorWith(const LogCapture& cap, const std::string& part) {
    for (auto& l : cap.Lines())
        if (l.level == LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
}

bool HasAnyError(const LogCapture& cap) {
    for (auto& l : cap.Lines())
        if (l.level == LogLevel::Error) return true;
    return false;
}

// Used as the message of failing checks, so the whole captured log is printed with them.
std::string AllLines(const LogCapture& cap) {
    std::string out;
    for (auto& l : cap.Lines()) out += engine::Log::Format(l.level, l.text) + "\n";
    return out;
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        // The store is static and outlives a fixture, so anything an earlier test left open is
        // closed before this one starts.
        Prefs::Close();
        ASSERT_FALSE(tmp.path.empty());
        // This folder is not created here; tests that call Open directly rely on it to make the
        // folder.
        dir = tmp.path + "/data";
        file = dir + "/prefs.sqlite";
    }
    // Runs before the fixture's members are destroyed, so the store lets go of its file while tmp
    // still exists.
    void TearDown() override { Prefs::Close(); }
    // Makes later reads come from the file: Close has to write pending changes and drop the values
    // in memory. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    void Reopen() {
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(dir));
    }
    TempDir tmp;
    std::string dir, file;
};

// ---- types ---------------------------------------------------------------

enum Kind { kInt, kFloat, kText };

// One value to store and read back. Only the member that matches kind (i, f or s) is used; the
// other two are fillers.
struct TypeCase {
    const char* name;
    std::string key;
    Kind kind;
    int i = 0;
    float f = 0.f;
    std::string s;
    const char* storage;  // typeof(value) in the file
};

// Reads the key through all three getters. Only the one matching its kind may return the stored
// value, the other two must return the default passed in. The defaults differ from every value in
// the case table, so a getter that wrongly falls back cannot pass by luck.
void ExpectHolds(const TypeCase& c) {
    SCOPED_TRACE(c.name);
    const int defI = -7;
    const float defF = 2.5f;
    const std::string defS = "dflt";
    ASSERT_TRUE(Prefs::HasKey(c.key));
    EXPECT_EQ(Prefs::GetInt(c.key, defI), c.kind == kInt ? c.i : defI);
    float f = Prefs::GetFloat(c.key, defF);
    if (c.kind != kFloat) {
        EXPECT_EQ(f, defF);
    } else if (std::isnan(c.f)) {
        EXPECT_TRUE(std::isnan(f));
    } else {
        EXPECT_EQ(f, c.f);
        // -0.0f == 0.0f is true, so only the sign bit shows that negative zero survived.
        EXPECT_EQ(std::signbit(f), std::signbit(c.f));
    }
    EXPECT_EQ(Prefs::GetString(c.key, defS), c.kind == kText ? c.s : defS);
}

TEST_F(PrefsTest, TypesRoundTripAndWrongTypeReadsGiveDefault) {
    // Range limits and awkward contents, each under its own key. SQLite stores a NaN as NULL,
    // hence the storage "null" for a float. 3.0f must still be "real", because the value column
    // declares no type that would turn it into an integer. The text with a NUL passes its length
    // of 3, as the constructor would otherwise stop after "a".
    const std::vector<TypeCase> cases = {
        {"int zero", "i0", kInt, 0, 0, "", "integer"},
        {"int max", "imax", kInt, INT_MAX, 0, "", "integer"},
        {"int min", "imin", kInt, INT_MIN, 0, "", "integer"},
        {"float", "f", kFloat, 0, 1.5f, "", "real"},
        {"float negative zero", "fnz", kFloat, 0, -0.0f, "", "real"},
        {"float integral", "fint", kFloat, 0, 3.0f, "", "real"},
        {"float denormal", "fden", kFloat, 0, 1e-40f, "", "real"},
        {"float max", "fmax", kFloat, 0, FLT_MAX, "", "real"},
        {"float infinity", "finf", kFloat, 0, -std::numeric_limits<float>::infinity(), "", "real"},
        {"float NaN", "fnan", kFloat, 0, std::numeric_limits<float>::quiet_NaN(), "", "null"},
        {"text empty", "t0", kText, 0, 0, "", "text"},
        {"text unicode", "tu", kText, 0, 0, "Caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80", "text"},
        {"text sql", "tq", kText, 0, 0, "'); DROP TABLE prefs; --", "text"},
        {"text with NUL", "tn", kText, 0, 0, std::string("a\0b", 3), "text"},
        {"text long", "tl", kText, 0, 0, std::string(100000, 'x'), "text"},
        {"key sql", "'; DELETE FROM prefs; --", kInt, 5, 0, "", "integer"},
        {"key empty", "", kText, 0, 0, "empty key", "text"},
        {"key unicode", "cl\xc3\xa9_\xe2\x98\x85", kFloat, 0, -2.25f, "", "real"},
    };
    ASSERT_TRUE(Prefs::Open(dir));
    for (const auto& c : cases) {
        if (c.kind == kInt) Prefs::SetInt(c.key, c.i);
        if (c.kind == kFloat) Prefs::SetFloat(c.key, c.f);
        if (c.kind == kText) Prefs::SetString(c.key, c.s);
    }
    for (const auto& c : cases) ExpectHolds(c);  // visible before any commit
    EXPECT_FALSE(Prefs::HasKey("missing"));
    EXPECT_EQ(Prefs::GetInt("missing", 3), 3);

    Reopen();
    // A second connection beside the open store, to check what was written without going through
    // Prefs.
    RawDb raw(file);
    for (const auto& c : cases) {
        ExpectHolds(c);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw.db, "SELECT kind, typeof(value) FROM prefs WHERE key = ?1", -1, &st, nullptr), SQLITE_OK);
        // The key is bound with its size, not spliced into the SQL, so quotes and the empty key
        // work. SQLITE_STATIC makes no copy, which is fine because cases outlives the statement.
        sqlite3_bind_text(st, 1, c.key.data(), static_cast<int>(c.key.size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << c.name;
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), c.kind == kInt ? "int" : c.kind == kFloat ? "float" : "text") << c.name;
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), c.storage) << c.name;
        sqlite3_finalize(st);
    }
    // One row per case and nothing else: the keys and texts that contain SQL were stored as data
    // and did not run.
    EXPECT_EQ(raw.One("SELECT count(*) FROM prefs"), std::to_string(cases.size()));
}

// A key has one value of one kind. Each Set replaces the former kind, so the old getter falls back
// to its default instead of converting.
TEST_F(PrefsTest, SettingAnotherTypeReplacesTheKind) {
    ASSERT_TRUE(Prefs::Open(dir));
    Prefs::SetInt("k", 1);
    Prefs::SetString("k", "one");
    EXPECT_EQ(Prefs::GetInt("k", -1), -1);
    EXPECT_EQ(Prefs::GetString("k"), "one");
    Prefs::SetFloat("k", 1.f);
    // The float was never committed explicitly, so Close has to write it over whatever was there.
    Reopen();
    EXPECT_EQ(Prefs::GetString("k", "none"), "none");
    EXPECT_EQ(Prefs::GetFloat("k"), 1.f);
    EXPECT_EQ(RawDb(file).One("SELECT kind FROM prefs WHERE key = 'k'"), "float");
}

// ---- deletion and commits ------------------------------------------------

TEST_F(PrefsTest, HasKeyDeleteKeyAndDeleteAllPersist) {
    ASSERT_TRUE(Prefs::Open(dir));
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "two");
    Prefs::SetFloat("c", 3.f);
    // Committed first, so that deleting "b" must remove a row in the file and not just cancel a
    // pending change.
    ASSERT_TRUE(Prefs::Commit());
    Prefs::DeleteKey("b");
    // Deleting a key that does not exist must do no harm.
    Prefs::DeleteKey("never-set");
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_EQ(Prefs::GetString("b", "gone"), "gone");

    Reopen();
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_TRUE(Prefs::HasKey("c"));

    // Set, delete and set again within one frame: the last word counts.
    Prefs::SetInt("e", 1);
    Prefs::DeleteKey("e");
    Prefs::SetInt("e", 2);
    // Has to cover both the rows already in the file ("a" and "c") and the pending "e".
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("e"));
    Prefs::SetInt("d", 4);  // written after the wipe, kept
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("c"));
    EXPECT_FALSE(Prefs::HasKey("e"));
    EXPECT_EQ(Prefs::GetInt("d"), 4);
    EXPECT_EQ(RawDb(file).Rows("SELECT key, kind, value FROM prefs"), std::vector<std::string>{"d|int|4"});
}

TEST_F(PrefsTest, ASealedStoreKeepsItsFileAsItIsUntilClosed) {
    ASSERT_TRUE(Prefs::Open(dir));
    Prefs::SetInt("a", 1);
    // "a" is wiped before any commit, so it must not show up in the file.
    Prefs::DeleteAll();
    Prefs::SetString("sample", "3-control");
    // Capturing starts before Seal, so a line logged by Seal itself would break the count of one
    // below.
    LogCapture cap;
    // Seal also writes what is pending: "sample" has not been committed yet, but the file must
    // hold it afterwards.
    ASSERT_TRUE(Prefs::Seal());
    EXPECT_TRUE(Prefs::Sealed());
    // Everything later is refused, commits at pause and quit included.
    Prefs::SetInt("COINS", 5);
    Prefs::SetFloat("f", 1.f);
    Prefs::DeleteKey("sample");
    Prefs::DeleteAll();
    Prefs::OnApplicationPause(true);
    Prefs::OnApplicationQuit();
    EXPECT_FALSE(Prefs::HasKey("COINS"));
    EXPECT_EQ(Prefs::GetString("sample"), "3-control");
    EXPECT_EQ(cap.Count("Prefs: the store is sealed until the program ends; COINS is not written"), 1) << AllLines(cap);
    // Four changes are refused but one line is logged, naming the key of the first. Reads still
    // work on a sealed store.
    EXPECT_EQ(cap.Lines().size(), 1u) << AllLines(cap);
    EXPECT_EQ(RawDb(file).Rows("SELECT key, kind, value FROM prefs"), std::vector<std::string>{"sample|text|3-control"});
    // A store opened again is writable.
    Reopen();
    EXPECT_FALSE(Prefs::Sealed());
    Prefs::SetInt("b", 2);
    EXPECT_TRUE(Prefs::HasKey("b"));
}

TEST_F(PrefsTest, CommitWritesOnlyWhatChangedAndOnlyWhenSomethingDid) {
    ASSERT_TRUE(Prefs::Open(dir));
    // The same connection is kept for the whole test, because data_version values can only be
    // compared within one connection. The number changes when another connection commits to the
    // file.
    RawDb raw(file);
    auto version = [&] { return raw.One("PRAGMA data_version"); };
    std::string v0 = version();
    EXPECT_FALSE(Prefs::Dirty());
    EXPECT_TRUE(Prefs::Commit());
    EXPECT_EQ(version(), v0) << "a frame without changes wrote to the file";

    Prefs::SetInt("score", 10);
    EXPECT_TRUE(Prefs::Dirty());
    EXPECT_EQ(raw.One("SELECT count(*) FROM prefs"), "0") << "visible to others before the commit";
    EXPECT_TRUE(Prefs::Commit());
    EXPECT_FALSE(Prefs::Dirty());
    EXPECT_EQ(raw.One("SELECT value FROM prefs WHERE key = 'score'"), "10");
    std::string v1 = version();
    EXPECT_NE(v1, v0);

    // Setting the value a key already has must not mark the store dirty, or code that sets it
    // every frame would write every frame.
    Prefs::SetInt("score", 10);  // same value: nothing to write
    EXPECT_FALSE(Prefs::Dirty());
    EXPECT_TRUE(Prefs::Commit());
    EXPECT_EQ(version(), v1);

    struct Hook { const char* name; std::function<void()> run; };
    // Three further ways to reach a commit; each must write the pending value without a call to
    // Commit.
    const Hook hooks[] = {
        {"Save", [] { EXPECT_TRUE(Prefs::Save()); }},
        {"pause", [] { Prefs::OnApplicationPause(true); }},
        {"quit", [] { Prefs::OnApplicationQuit(); }},
    };
    // Starts above the stored 10 and grows with each hook (11, 12, 13), since an unchanged value
    // would leave nothing to commit.
    int n = 11;
    for (const auto& h : hooks) {
        SCOPED_TRACE(h.name);
        Prefs::SetInt("score", n);
        h.run();
        EXPECT_FALSE(Prefs::Dirty());
        EXPECT_EQ(raw.One("SELECT value FROM prefs WHERE key = 'score'"), std::to_string(n));
        ++n;
    }
    // WAL mode is recorded in the database file, so an outside connection sees it too.
    EXPECT_EQ(raw.One("PRAGMA journal_mode"), "wal");
}

// ---- reading odd files ---------------------------------------------------

TEST_F(PrefsTest, RowsThatDoNotFitTheirKindAreSkippedWithAWarning) {
    // insert is the SQL tuple for the row, and loads says whether Prefs should accept it.
    struct Row { const char* key; const char* insert; bool loads; };
    // NULL is valid for a float, where it means NaN, but not for an int. The rejected rows have an
    // unknown kind, a storage type that does not match the kind (text '12' for an int, integer 3
    // for a float, a blob for text), or a number out of range: 4294967296 is 2^32 and does not fit
    // a 32-bit int. The untyped value column keeps each of them just as inserted.
    const Row rows[] = {
        {"i", "('i', 'int', 42)", true},
        {"f", "('f', 'float', 0.25)", true},
        {"t", "('t', 'text', 'hi')", true},
        {"nan", "('nan', 'float', NULL)", true},
        {"b", "('b', 'bool', 1)", false},
        {"wi", "('wi', 'int', '12')", false},
        {"wf", "('wf', 'float', 3)", false},
        {"wt", "('wt', 'text', x'00ff')", false},
        {"wn", "('wn', 'int', NULL)", false},
        {"big", "('big', 'int', 4294967296)", false},
    };
    fs::create_directories(dir);
    {
        // The scope closes this connection before Prefs opens the file.
        RawDb raw(file, true);
        raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)");
        for (const auto& r : rows) raw.Exec(std::string("INSERT INTO prefs VALUES ") + r.insert);
    }
    LogCapture cap;
    ASSERT_TRUE(Prefs::Open(dir));
    EXPECT_FALSE(HasAnyError(cap));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(Prefs::HasKey(r.key), r.loads);
        bool warned = false;
        // The key is searched for with its quotes, so a warning about "wi" does not count as one
        // about "i".
        for (auto& l : cap.Lines())
            warned |= l.level == LogLevel::Warning && l.text.find("\"" + std::string(r.key) + "\"") != std::string::npos;
        EXPECT_EQ(warned, !r.loads);
    }
    EXPECT_EQ(Prefs::GetInt("i"), 42);
    EXPECT_EQ(Prefs::GetFloat("f"), 0.25f);
    EXPECT_EQ(Prefs::GetString("t"), "hi");
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan")));
    // Bad rows are skipped one by one; they must not cause the whole file to be set aside.
    EXPECT_TRUE(CorruptCopies(dir).empty());
}

TEST_F(PrefsTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Maker { const char* name; std::function<void(const std::string& path)> make; };
    // Builds a sound store of 400 rows with 300 characters each, more than 120000 bytes, so the
    // makers that damage it have many pages to work on.
    auto validStore = [](const std::string& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                         "INSERT INTO prefs SELECT 'key' || i, 'text', printf('%.300c', 'v') FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    const Maker makers[] = {
        {"garbage bytes with a log beside", [](const std::string& path) {
             std::string junk;
             // A fixed seed gives the same garbage on every run.
             std::mt19937 rng(7);
             for (int i = 0; i < 8192; ++i) junk += static_cast<char>(rng());
             WriteBytes(path, junk);
             // A companion log, to check that it is moved together with its database.
             WriteBytes(path + "-wal", "not a log either");
         }},
        {"text file", [](const std::string& path) { WriteBytes(path, "key=value\n"); }},
        {"wrong table", [](const std::string& path) {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             // A healthy SQLite file whose prefs table has other columns; it must be treated like
             // a damaged one.
             sqlite3_exec(db, "CREATE TABLE prefs(k, v); INSERT INTO prefs VALUES ('a', 1);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"nullable kind", [](const std::string& path) {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             // Differs from the expected table only by the missing NOT NULL on kind.
             sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"prefs is a view", [](const std::string& path) {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             // The column names are right, but a view cannot take the store's writes.
             sqlite3_exec(db, "CREATE VIEW prefs AS SELECT 'a' AS key, 'int' AS kind, 1 AS value;", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"damaged pages", [&](const std::string& path) {
             validStore(path);
             std::string bytes = ReadBytes(path);
             ASSERT_GT(bytes.size(), 3u * 4096);
             // The first 4096 bytes stay whole, so the file still begins with a valid SQLite
             // header and the damage lies behind it, in bytes 4096 to 12287.
             for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xa5);
             WriteBytes(path, bytes);
         }},
        {"truncated", [&](const std::string& path) {
             validStore(path);
             std::string bytes = ReadBytes(path);
             // Half the size plus 100 cuts inside a page: 40960 bytes would become 20580. The
             // header then promises more pages than the file has.
             WriteBytes(path, bytes.substr(0, bytes.size() / 2 + 100));
         }},
    };
    for (const auto& m : makers) {
        SCOPED_TRACE(m.name);
        // Closed first, so the store of the previous maker does not hold files in the folder about
        // to be deleted.
        Prefs::Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        m.make(file);
        // Read before Open, which moves the file away and puts a new one in its place.
        const std::string original = ReadBytes(file);
        const bool hadLog = fs::exists(file + "-wal");
        const std::string originalLog = hadLog ? ReadBytes(file + "-wal") : "";

        LogCapture cap;
        EXPECT_TRUE(Prefs::Open(dir));
        EXPECT_TRUE(HasErrorWith(cap, file)) << AllLines(cap);
        EXPECT_TRUE(HasErrorWith(cap, "moved aside to " + file + ".corrupt-")) << AllLines(cap);
        EXPECT_FALSE(Prefs::HasKey("a"));
        EXPECT_FALSE(Prefs::HasKey("key1"));

        auto copies = CorruptCopies(dir);
        ASSERT_FALSE(copies.empty());
        const std::string aside = dir + "/" + copies[0];
        // Compared with == inside EXPECT_TRUE, so a mismatch does not print kilobytes of binary
        // data.
        EXPECT_TRUE(ReadBytes(aside) == original) << "moved copy differs from the damaged file";
        // Every other copy must have the first name as its prefix; a second, separately named copy
        // would mean that the file was moved aside twice.
        for (const auto& c : copies) EXPECT_EQ(c.rfind(copies[0], 0), 0u) << c;  // one set of companions
        if (hadLog) {
            EXPECT_TRUE(ReadBytes(aside + "-wal") == originalLog) << "log not moved with the file";
        }

        // The new file works and is what any client expects.
        Prefs::SetInt("fresh", 1);
        // Drops the expected errors of the first open, so the check below sees only what closing
        // and reopening log.
        cap.Clear();
        Prefs::Close();
        EXPECT_TRUE(Prefs::Open(dir));
        EXPECT_FALSE(HasAnyError(cap));
        EXPECT_EQ(Prefs::GetInt("fresh"), 1);
        RawDb raw(file);
        EXPECT_EQ(raw.One("PRAGMA integrity_check"), "ok");
        // "key" shows notnull 0, since SQLite does not imply NOT NULL for a TEXT primary key. The
        // empty type of value is what lets one column hold integers, reals and texts.
        EXPECT_EQ(raw.Rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')"),
                  (std::vector<std::string>{"key|TEXT|0|1", "kind|TEXT|1|0", "value||0|0"}));
    }
}

TEST_F(PrefsTest, WorksInMemoryBeforeOpenAndWhenNoFileCanBeMade) {
    // Before Open: plain memory.
    Prefs::SetInt("early", 3);
    EXPECT_EQ(Prefs::GetInt("early"), 3);
    EXPECT_TRUE(Prefs::Dirty());
    // With no file behind it, a commit still succeeds and clears the dirty flag, so callers need
    // no special case.
    EXPECT_TRUE(Prefs::Commit());
    EXPECT_FALSE(Prefs::Dirty());
    EXPECT_FALSE(Prefs::IsOpen());
    {
        LogCapture cap;
        ASSERT_TRUE(Prefs::Open(dir));
        // "early" is the one key counted. Values set before Open are discarded, not merged into
        // the file.
        EXPECT_TRUE(cap.ContainsSubstring("1 keys set before the store was opened are dropped"));
        EXPECT_FALSE(Prefs::HasKey("early"));
    }

    // A data folder below a plain file cannot exist.
    Prefs::Close();
    WriteBytes(tmp.path + "/plain", "x");
    LogCapture cap;
    // Open reports failure, yet the store stays usable in memory, as the checks below show.
    EXPECT_FALSE(Prefs::Open(tmp.path + "/plain/data"));
    EXPECT_TRUE(HasErrorWith(cap, "kept in memory only"));
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::Path(), "");
    Prefs::SetString("name", "cop");
    EXPECT_EQ(Prefs::GetString("name"), "cop");
    EXPECT_TRUE(Prefs::Commit());
    EXPECT_FALSE(Prefs::Dirty());
}

// ---- files that cannot be written -----------------------------------------

// Runs `body` in a child process held to the files' permissions: root, who may
// write anything, becomes nobody there. The child's report comes back as text.
std::string InChildWithoutPrivileges(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        // The group has to go first: once the user id is given up, the process may no longer
        // change its group. If either call fails, body does not run and the text itself is the
        // report, which then fails the caller's comparison.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) out = "cannot drop root";
        else out = body();
        // The child leaves by _exit right after this, so it neither returns into the test runner
        // nor runs the destructors of the forked copy of the test.
        [[maybe_unused]] ssize_t n = ::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, so read returns 0 once the child is gone. Reading
    // comes before waitpid because a report larger than the pipe's buffer would block the child in
    // write while the parent waited for it to exit.
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

TEST_F(PrefsTest, FilesThatCannotBeWrittenAreReadAndLeftAlone) {
    struct Case {
        const char* name;
        fs::perms folder, file;
        bool damaged;
        std::string expect;   // what the child reports
        std::string line;     // in its log
    } cases[] = {
        {"read-only file", fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false,
         "readOnly level=5 saved=0", "is unwritable (the file is read-only); its saved values are used and nothing will be saved"},
        {"read-only folder", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, false, "readOnly level=5 saved=0",
         "is unwritable (its folder is read-only); its saved values are used and nothing will be saved"},
        {"unreadable file", fs::perms::all, fs::perms::none, false, "memory level=1", "is unreadable (Permission denied); preferences are kept in memory only"},
        {"damaged in a read-only folder", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
         fs::perms::owner_read | fs::perms::others_read, true, "memory level=1", "is unwritable and unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::Close();
        std::error_code ec;
        // A restricted folder could not be emptied. On the first pass it does not exist yet, and
        // ec takes that error.
        fs::permissions(dir, fs::perms::all, ec);
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        // The child may run as another user and needs the execute bit on this parent folder to
        // reach dir at all.
        fs::permissions(tmp.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        if (c.damaged) {
            // 8192 letters are no SQLite database.
            WriteBytes(file, std::string(8192, 'x'));
        } else {
            // Stores 5 under LEVEL1. In the child's report "level=5" therefore means that the file
            // was read, while "level=1" is the default passed to GetInt.
            ASSERT_TRUE(Prefs::Open(dir));
            Prefs::SetInt("LEVEL1", 5);
            // Closed before the fork, because a SQLite connection must not be carried into a child
            // process.
            Prefs::Close();
        }
        const std::string before = ReadBytes(file);
        fs::permissions(file, c.file);
        fs::permissions(dir, c.folder);

        std::string report = InChildWithoutPrivileges([&] {
            LogCapture cap;
            bool opened = Prefs::Open(dir);
            std::string r = Prefs::ReadOnly() ? "readOnly" : opened ? "open" : "memory";
            r += " level=" + std::to_string(Prefs::GetInt("LEVEL1", 1));
            // Changes stay in memory and a commit does not fail over them.
            Prefs::SetInt("LEVEL1", 6);
            // "0" means that Commit returned true and the new value 6 is readable in memory; that
            // the file did not change is checked by the parent. "?" matches no expected report.
            if (Prefs::ReadOnly()) r += std::string(" saved=") + (Prefs::Commit() && Prefs::GetInt("LEVEL1") == 6 ? "0" : "?");
            Prefs::Close();
            int warnings = 0;
            for (auto& l : cap.Lines()) warnings += l.level != LogLevel::Info;
            // First line the result, second the number of lines above or below Info level, then
            // the log itself; the parent splits them in this order.
            return r + "\n" + std::to_string(warnings) + "\n" + AllLines(cap);
        });
        // Permissions are given back before the parent reads the file and lists the folder, which
        // it may do without being root.
        fs::permissions(dir, fs::perms::all);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        std::istringstream lines(report);
        std::string got, warnings;
        std::getline(lines, got);
        std::getline(lines, warnings);
        EXPECT_EQ(got, c.expect) << report;
        EXPECT_EQ(warnings, "1") << "one line says it all: " << report;
        EXPECT_NE(report.find(file + " " + c.line), std::string::npos) << report;
        EXPECT_TRUE(ReadBytes(file) == before) << "the file was changed";
        EXPECT_TRUE(CorruptCopies(dir).empty()) << "a file that cannot be written was moved aside";
    }
}

// ---- a killed process ----------------------------------------------------

// The child writes and commits in a loop and reports each committed
// iteration on a pipe only after Commit returned.
[[noreturn]] void WriterChild(const std::string& dir, int start, int reportFd) {
    engine::Log::SetConsole(false);
    // The exit codes 2, 3 and 4 tell a failed open, commit and report apart; the parent prints the
    // status if the child ends by itself.
    if (!Prefs::Open(dir)) ::_exit(2);
    for (int i = start;; ++i) {
        std::string n = std::to_string(i);
        Prefs::SetInt("iter_" + n, i);
        // Length and letter follow from i alone, so the parent can rebuild the text without being
        // told it. For i = 1000003 it is 150 + 3 = 153 times 'r', as 1000003 % 26 is 17.
        Prefs::SetString("text_" + n, std::string(150 + i % 50, static_cast<char>('a' + i % 26)));
        Prefs::SetFloat("half", static_cast<float>(i) * 0.5f);
        Prefs::SetInt("last", i);
        Prefs::SetInt("gone_" + n, i);
        // Removes the marker of the iteration before, so each commit mixes inserts, updates and a
        // delete. After the commit of i, gone_i is still there and gone_(i-1) is not.
        Prefs::DeleteKey("gone_" + std::to_string(i - 1));
        if (!Prefs::Commit()) ::_exit(3);
        // An int is far below the size up to which pipe writes are atomic, so a kill cannot leave
        // half a number in the pipe.
        if (::write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(4);
    }
}

TEST_F(PrefsTest, KilledProcessLosesNothingCommitted) {
    std::random_device rd;
    const unsigned seed = rd();
    // The seed is random, so the kills fall elsewhere on each run; a failure prints it so that the
    // same delays can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Both ends are inclusive; last == first - 1 stands for an empty range.
    struct Range { int first, last; };
    std::vector<Range> committed;
    const int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        // Rounds begin a million apart (1000000, 2000000, ...), so their keys do not collide in
        // the file they share.
        const int start = (round + 1) * 1000000;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            WriterChild(dir, start, fds[1]);
        }
        ::close(fds[1]);
        // Round 0 may land while the child is still opening the file.
        int delayUs = std::uniform_int_distribution<int>(round == 0 ? 0 : 5000, 120000)(rng);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        // If nothing was reported, last stays at start - 1. Numbers already in the pipe survive
        // the child's death, and the loop ends when the pipe is drained and no writer is left.
        int last = start - 1, v;
        while (::read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) last = v;
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // kill also succeeds on a child that has exited but was not yet waited for, so only the
        // status proves that the signal ended it.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;
        committed.push_back({start, last});

        {
            // Opened without create, so an early kill that left no file stays visible as such. The
            // scope closes this connection before Prefs opens the store.
            RawDb raw(file);
            if (fs::exists(file)) {
                EXPECT_EQ(raw.One("PRAGMA integrity_check"), "ok") << "round " << round;
            }
        }
        LogCapture cap;
        ASSERT_TRUE(Prefs::Open(dir));
        EXPECT_FALSE(HasAnyError(cap)) << AllLines(cap);
        EXPECT_TRUE(CorruptCopies(dir).empty());
        // Checks the ranges of all rounds so far, since a later kill must not harm what earlier
        // rounds committed.
        for (const Range& r : committed) {
            for (int i = r.first; i <= r.last; ++i) {
                std::string n = std::to_string(i);
                ASSERT_EQ(Prefs::GetInt("iter_" + n, -1), i) << "lost committed iteration " << i;
                ASSERT_EQ(Prefs::GetString("text_" + n), std::string(150 + i % 50, static_cast<char>('a' + i % 26)));
                // The marker of the last reported iteration is left out: it may still exist, or an
                // unreported later commit may have removed it.
                if (i < r.last) {
                    ASSERT_FALSE(Prefs::HasKey("gone_" + n));
                }
            }
        }
        if (last >= start) {
            // The kill may fall after a commit and before its report.
            int stored = Prefs::GetInt("last");
            EXPECT_TRUE(stored == last || stored == last + 1) << stored << " vs " << last;
            // "half" and "last" are written in the same commit, so they must belong to the same
            // iteration even when the kill fell between commits.
            EXPECT_EQ(Prefs::GetFloat("half"), static_cast<float>(stored) * 0.5f);
        }
        // Closed before the next fork, so the new child does not inherit an open connection.
        Prefs::Close();
    }
    int total = 0;
    // An empty range adds 0: for 1000000 to 999999 the sum is 999999 - 1000000 + 1.
    for (const Range& r : committed) total += r.last - r.first + 1;
    // A single round may be killed too early to commit, but if all of them were, the test would
    // have proved nothing.
    EXPECT_GT(total, 0) << "no round committed anything";
    RecordProperty("committed_iterations", total);
}

}  // namespace
