#pragma once
// Resources by path: "Maps/Map0", "Sounds/Effects/Punch1". A path has no
// extension; a folder listing is not recursive and is sorted by name; a
// missing resource loads as none.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    std::string path;   // resource path, no extension
};

// Plain text (translations, JSON records read by code).
class TextAsset : public Asset {
public:
    std::string text;
};

class Resources {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& file, const std::string& path)>;

    static void SetRoot(const std::string& root);
    static const std::string& Root();

    // Loads once per process (cached by type and path).
    template <class T> static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadTyped(std::type_index(typeid(T)), path));
    }
    // Every resource of type T directly inside `folder`, sorted by name.
    template <class T> static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& p : List(folder, std::type_index(typeid(T))))
            if (auto a = Load<T>(p)) out.push_back(a);
        return out;
    }
    // Resource paths (no extension) of the files directly in `folder` that a
    // loader of `type` accepts, sorted by name.
    static std::vector<std::string> List(const std::string& folder, std::type_index type);
    static bool Exists(const std::string& path, std::type_index type);

    template <class T> static void RegisterLoader(std::vector<std::string> extensions, Loader loader) {
        RegisterLoaderTyped(std::type_index(typeid(T)), std::move(extensions), std::move(loader));
    }
    static void RegisterLoaderTyped(std::type_index type, std::vector<std::string> extensions, Loader loader);
    // Resolves a resource path to an existing file for the type ("" if none).
    static std::string FindFile(const std::string& path, std::type_index type);
    static void ClearCache();
    // Drops the cached assets of type T that nothing outside the cache holds
    // any more; a later Load reads them again. Returns how many went.
    template <class T> static size_t ReleaseUnused() { return ReleaseUnusedTyped(std::type_index(typeid(T))); }
    static size_t ReleaseUnusedTyped(std::type_index type);
    static std::shared_ptr<Asset> LoadTyped(std::type_index type, const std::string& path);
};

bool ReadFile(const std::string& file, std::string& out);

} // namespace engine
