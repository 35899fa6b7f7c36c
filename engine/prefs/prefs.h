#pragma once
// Key-value preference store: int, float and text values with one type per
// key, kept in memory and mirrored to SQLite (prefs.sqlite in the data folder).
//
// Writes are visible at once; the file is brought up to date by Commit(),
// which the main loop calls at the end of every frame, and by Save() and the
// pause/quit hooks. Until Open() succeeds the store lives in memory only.
// Main thread only.
#include <string>

namespace engine {

class Prefs {
public:
    // Opens (or creates) <dataDir>/prefs.sqlite, creating the folder with its
    // parents. A file that fails its checks is moved aside and the store
    // starts empty. A file that can be read but not written (or whose folder
    // cannot be written) is loaded and left untouched: the store then keeps
    // its changes in memory (ReadOnly()). Returns false when no file could be
    // used at all; the store then keeps working in memory. Any store already
    // open is closed first.
    static bool Open(const std::string& dataDir);
    // Commits pending changes, closes the file and empties the store.
    static void Close();
    static bool IsOpen();          // backed by a file that is written
    static bool ReadOnly();        // loaded from a file that cannot be written
    static std::string Path();     // the file in use, "" when memory only

    // A read of a missing key or of a key holding another type gives the default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Commits now; same as Commit().
    static bool Save();
    // Writes every change since the last commit in one transaction; does
    // nothing when nothing changed. Returns false when the file could not be
    // written: the changes stay pending and the next call tries again.
    static bool Commit();
    // Something changed since the last successful commit.
    static bool Dirty();

    // Commits now, then refuses every later change (set, delete) until the
    // store is closed, so what is on disk stays exactly as it is while the
    // program ends (quit-time commits of other modules included). Returns
    // the commit's result.
    static bool Seal();
    static bool Sealed();

    // Lifecycle hooks for the application: both commit at once.
    static void OnApplicationPause(bool paused);
    static void OnApplicationQuit();
};

} // namespace engine
