/*
 * Finds, loads and caches assets by C++ type and path, below one root folder. Loaders register per
 * type with the extensions they accept; a load checks the cache, resolves the path to a file
 * through those extensions, runs the loader and stores the result. Root, loaders and cache sit in
 * a single State behind S(), and listing a folder uses the same extension table, so the paths it
 * returns can be passed to a load.
 */
#include "engine/data/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader loader;
};
struct State {
    std::string root;
    std::map<std::type_index, LoaderEntry> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    std::recursive_mutex mutex;
};
// Built on first use, because loaders register from static initialisers in several source files
// and may run before this file's own.
State& S() {
    static State s;
    return s;
}

bool SafePath(const std::string& path) {
    // Resource paths come from templates and code; keep them inside the root.
    if (path.empty() || path[0] == '/') return false;
    // Compares whole path parts: "a/../b" is refused, while "a..b" is accepted.
    for (auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

[[maybe_unused]] const bool kTextLoader = [] {
    Resources::RegisterLoader<TextAsset>({".json", ".txt"}, [](const std::string& file, const std::string&) -> std::shared_ptr<Asset> {
        auto t = std::make_shared<TextAsset>();
        if (!ReadFile(file, t->text)) return nullptr;
        return t;
    });
    return true;
}();
}

bool ReadFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

void Resources::SetRoot(const std::string& root) {
    std::lock_guard<std::recursive_mutex> l(S().mutex);
    // Cache keys hold paths relative to the root, so under a new root they would return assets of
    // the old one.
    if (S().root != root) S().cache.clear();
    S().root = root;
}

const std::string& Resources::Root() { return S().root; }

void Resources::RegisterLoaderTyped(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    std::lock_guard<std::recursive_mutex> l(S().mutex);
    S().loaders[type] = {std::move(extensions), std::move(loader)};
}

std::string Resources::FindFile(const std::string& path, std::type_index type) {
    auto& s = S();
    auto it = s.loaders.find(type);
    if (it == s.loaders.end() || !SafePath(path)) return {};
    for (auto& ext : it->second.extensions) {
        // The extension is appended, not substituted, so "a.b" looks for "a.b.json". Extensions
        // are tried in the order registered and the first existing file wins; for text that means
        // .json before .txt.
        fs::path f = fs::path(s.root) / (path + ext);
        std::error_code ec;
        if (fs::is_regular_file(f, ec)) return f.string();
    }
    return {};
}

bool Resources::Exists(const std::string& path, std::type_index type) { return !FindFile(path, type).empty(); }

std::shared_ptr<Asset> Resources::LoadTyped(std::type_index type, const std::string& path) {
    auto& s = S();
    // A loader may itself load other assets, as a record with an asset field does, and so comes
    // back here on the same thread; this is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> l(s.mutex);
    // The type is part of the key, so one JSON file can be cached both as text and as a template.
    auto key = std::make_pair(type, path);
    auto c = s.cache.find(key);
    if (c != s.cache.end()) return c->second;
    auto it = s.loaders.find(type);
    if (it == s.loaders.end()) {
        Log::Error("Resources: no loader for the type of " + path);
        return nullptr;
    }
    std::string file = FindFile(path, type);
    if (file.empty()) return nullptr;
    auto asset = it->second.loader(file, path);
    // Failures are not cached, so a later load tries the file again. The path is set here for
    // loaders that leave it empty, such as the text loader.
    if (asset) {
        asset->path = path;
        s.cache[key] = asset;
    }
    return asset;
}

std::vector<std::string> Resources::List(const std::string& folder, std::type_index type) {
    auto& s = S();
    std::vector<std::string> out;
    auto it = s.loaders.find(type);
    if (it == s.loaders.end()) return out;
    std::string f = folder;
    while (!f.empty() && f.back() == '/') f.pop_back();
    // An empty folder means the root itself, which SafePath would refuse, so it skips the check.
    if (!f.empty() && !SafePath(f)) return out;
    fs::path dir = fs::path(s.root) / f;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        auto ext = e.path().extension().string();
        auto& exts = it->second.extensions;
        if (std::find(exts.begin(), exts.end(), ext) == exts.end()) continue;
        names.push_back(e.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    // "Intro.json" and "Intro.txt" share the stem "Intro" and would otherwise be listed twice;
    // unique only removes neighbours, hence the sort before it.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (auto& n : names) out.push_back(f.empty() ? n : f + "/" + n);
    return out;
}

size_t Resources::ReleaseUnusedTyped(std::type_index type) {
    std::lock_guard<std::recursive_mutex> l(S().mutex);
    auto& cache = S().cache;
    size_t released = 0;
    for (auto it = cache.begin(); it != cache.end();) {
        // A use count of 1 means the cache holds the last reference.
        if (it->first.first == type && it->second.use_count() == 1) {
            it = cache.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

void Resources::ClearCache() {
    std::lock_guard<std::recursive_mutex> l(S().mutex);
    S().cache.clear();
}

} // namespace engine
