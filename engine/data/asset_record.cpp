/*
 * Turns a record's JSON file into a typed object by means of type descriptions registered
 * beforehand. The "type" named in the file picks the description, whose factory makes the object
 * and whose field readers then fill it key by key. The loader that Register hands to Resources
 * ends up in LoadFile, so caching happens there and not here.
 */
#include "engine/data/asset_record.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/template.h"

namespace engine {

const std::string& AssetRecord::RecordTypeName() const {
    static const std::string unknown = "AssetRecord";
    // typeid of *this gives the most derived class, so this one method serves registered
    // subclasses too; an unregistered one reports "AssetRecord".
    auto* t = RecordRegistry::Get().Find(std::type_index(typeid(*this)));
    return t ? t->name : unknown;
}

RecordRegistry& RecordRegistry::Get() {
    static RecordRegistry r;
    return r;
}

const RecordType* RecordRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const RecordType* RecordRegistry::Find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

std::shared_ptr<Asset> RecordRegistry::LoadFile(const std::string& file, const std::string& path, std::type_index expected) {
    std::string text;
    if (!ReadFile(file, text)) return nullptr;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        Log::Error("Record " + file + ": not a JSON object with a \"type\"");
        return nullptr;
    }
    const RecordType* t = Find(j["type"].get<std::string>());
    // The match is exact: a file whose type merely derives from the expected class is refused as
    // well.
    if (!t || t->type != expected) {
        Log::Error("Record " + file + ": type '" + j["type"].get<std::string>() + "' is not the one asked for");
        return nullptr;
    }
    auto rec = t->factory();
    // Records hold no object references, so their context has no world.
    LoadContext ctx(nullptr, file);
    for (auto& [k, v] : j.items()) {
        if (k == "type" || k == "comment") continue;
        ctx.currentField = t->name + "." + k;
        const FieldInfo* f = nullptr;
        for (auto& fi : t->fields)
            if (fi.name == k) f = &fi;
        // Going on after an error lets one load log every bad field; ctx.failed discards the
        // record afterwards.
        if (!f) { ctx.Fail("unknown field"); continue; }
        // The reader casts the void* back to AssetRecord*, so it has to be made from exactly that
        // pointer type.
        f->read(static_cast<void*>(static_cast<AssetRecord*>(rec.get())), v, ctx);
    }
    if (ctx.failed) return nullptr;
    rec->path = path;
    return rec;
}

} // namespace engine
