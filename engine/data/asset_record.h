/*
 * Describes record classes at run time so that JSON files can be loaded into them. Registering a
 * class stores its name, C++ type, factory and field list, then gives Resources a ".json" loader
 * for it that leads back to LoadFile. The field list comes from the class's own Reflect, which
 * calls Field on the builder once per field. The registry owns the descriptions through the name
 * map, and the type map only points at them.
 */
#pragma once
// Asset records: typed data files shared once per process (configuration,
// tables). A record file is { "type": "Name", <fields>... }.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/registry.h"
#include "engine/data/resources.h"

namespace engine {

class AssetRecord : public Asset {
public:
    virtual const std::string& RecordTypeName() const;
};

struct RecordType {
    std::string name;
    // type_index has no default constructor, so typeid(void) fills the slot until Register sets
    // the real type.
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<AssetRecord>()> factory;
    std::vector<FieldInfo> fields;
};

template <class C>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordType& t) : t_(t) {}
    template <class T> RecordBuilder& Field(const char* name, T C::*member);

private:
    RecordType& t_;
};

class RecordRegistry {
public:
    static RecordRegistry& Get();
    template <class C> bool Register(const char* name) {
        auto t = std::make_unique<RecordType>();
        t->name = name;
        t->type = std::type_index(typeid(C));
        t->factory = [] { return std::make_shared<C>(); };
        // Reflect is optional. A class without it gets an empty field list, so its files may hold
        // only "type" and "comment".
        if constexpr (requires(RecordBuilder<C>& b) { C::Reflect(b); }) {
            RecordBuilder<C> b(*t);
            C::Reflect(b);
        }
        // Taken before the move below, which leaves t empty.
        RecordType* raw = t.get();
        byName_[name] = std::move(t);
        byType_[raw->type] = raw;
        Resources::RegisterLoader<C>({".json"}, [](const std::string& file, const std::string& path) { return Get().LoadFile(file, path, std::type_index(typeid(C))); });
        return true;
    }
    const RecordType* Find(const std::string& name) const;
    const RecordType* Find(std::type_index t) const;
    std::shared_ptr<Asset> LoadFile(const std::string& file, const std::string& path, std::type_index expected);

private:
    std::map<std::string, std::unique_ptr<RecordType>> byName_;
    std::map<std::type_index, RecordType*> byType_;
};

} // namespace engine

// Registers during static initialisation, from a .cpp file. Get() builds the registry on first
// use, so the order in which source files initialise does not matter; __LINE__ keeps the variable
// names apart when one file registers several records.
#define ENGINE_REGISTER_RECORD(Class)                                                         \
    namespace {                                                                               \
    [[maybe_unused]] const bool ENGINE_CONCAT(kRecordRegistered_, __LINE__) =                 \
        ::engine::RecordRegistry::Get().Register<Class>(#Class);                              \
    }
