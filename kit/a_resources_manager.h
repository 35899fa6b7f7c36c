#pragma once
// The kit's layer over loading resources by path: one resource, a folder as a
// map by name, a numbered series, or a JSON text parsed into a record.
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/resources.h"

class AResourcesManager {
public:
    template <class T> static std::shared_ptr<T> Load(const std::string& path) { return engine::Resources::Load<T>(path); }

    template <class T> static std::map<std::string, std::shared_ptr<T>> LoadDictionary(const std::string& path) {
        std::map<std::string, std::shared_ptr<T>> map;
        for (auto& res : engine::Resources::LoadAll<T>(path)) map[NameOf(res->path)] = res;
        DebugLog("[" + path + "] : " + std::to_string(map.size()) + " " + TypeName(typeid(T)) + " load !");
        return map;
    }

    template <class T> static std::vector<std::shared_ptr<T>> LoadIterator(const std::string& path, int startIndex) {
        std::vector<std::shared_ptr<T>> out;
        for (int i = startIndex;; ++i) {
            auto res = engine::Resources::Load<T>(path + std::to_string(i));
            if (!res) break;
            out.push_back(std::move(res));
        }
        DebugLog("[" + path + "] : " + std::to_string(out.size()) + " " + TypeName(typeid(T)) + " load !");
        return out;
    }

    template <class T> static T LoadJson(const std::string& file) {
        auto text = engine::Resources::Load<engine::TextAsset>(file);
        if (!text) {
            DebugLog("[JSON]: " + file + " not found !");
            return T{};
        }
        nlohmann::json j = nlohmann::json::parse(text->text, nullptr, false);
        try {
            if (!j.is_discarded()) return j.get<T>();
        } catch (const nlohmann::json::exception&) {
        }
        ReportBadJson(file);
        return T{};
    }

    // "[Tessaron - Ressource Loader] " + message, while TSResourceLoad is on.
    static void DebugLog(const std::string& message);
    static void UnloadUnusedAssets();
    template <class T> static void DebugCheckNbResources(const std::string&, int) {}

    // Resource name: the last part of the path.
    static std::string NameOf(const std::string& path);
    // Type name without its namespace ("AudioClip", "TextAsset").
    static std::string TypeName(const std::type_info& type);

private:
    static void ReportBadJson(const std::string& file);
};
