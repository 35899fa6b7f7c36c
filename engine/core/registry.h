#pragma once
// The component registry: each class's name, base, factory, set-up order,
// serialised fields and named methods. Classes register once, in their .cpp:
//   ENGINE_REGISTER_COMPONENT(MyComponent, engine::Component)
// and may declare `static void Reflect(engine::TypeBuilder<MyComponent>& t)`.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Component;
class GameObject;
class LoadContext;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

struct FieldInfo {
    std::string name;
    std::string typeName;
    // Reads a template value into the field of `self` (a Component or an asset record).
    std::function<void(void* self, const Json& value, LoadContext& ctx)> read;
    // Current value, for scene dumps.
    std::function<Json(const void* self)> write;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    const ComponentType* base = nullptr;   // resolved by the registry
    std::function<std::unique_ptr<Component>()> factory;   // empty for abstract classes
    int setupOrder = 0;
    std::vector<FieldInfo> fields;                          // own fields only
    std::map<std::string, std::function<void(Component*)>> methods;

    bool IsA(const ComponentType& other) const {
        for (auto* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    const FieldInfo* FindField(const std::string& n) const {
        for (auto* t = this; t; t = t->base)
            for (auto& f : t->fields)
                if (f.name == n) return &f;
        return nullptr;
    }
    // Fields of the bases first, then this class's.
    std::vector<const FieldInfo*> AllFields() const {
        std::vector<const FieldInfo*> out;
        if (base) out = base->AllFields();
        for (auto& f : fields) out.push_back(&f);
        return out;
    }
    const std::function<void(Component*)>* FindMethod(const std::string& n) const {
        for (auto* t = this; t; t = t->base) {
            auto it = t->methods.find(n);
            if (it != t->methods.end()) return &it->second;
        }
        return nullptr;
    }
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    template <class C, class Base> bool Register(const char* name);
    const ComponentType* Find(const std::string& name) const;
    const ComponentType* Find(std::type_index t) const;
    // Unregistered classes resolve to their nearest registered base by the
    // caller passing that in; this gives the base type record.
    const ComponentType& Root() const { return *root_; }

    // The kit's execution-order table writes these before anything is created.
    void SetSetupOrder(const std::string& name, int order);
    int SetupOrderOf(const ComponentType& t) const;

    std::vector<const ComponentType*> All() const;

private:
    ComponentRegistry();
    ComponentType* Add(const std::string& name, std::type_index t, std::type_index base);
    void ResolveBases() const;
    mutable bool dirty_ = true;
    std::map<std::string, std::unique_ptr<ComponentType>> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
    std::map<std::string, int> orderOverrides_;
    ComponentType* root_ = nullptr;
};

// Field codecs (engine/data/codecs.h) specialise this for each field type.
template <class T, class Enable = void> struct FieldCodec;

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& t) : t_(t) {}
    template <class T> TypeBuilder& Field(const char* name, T C::*member);
    TypeBuilder& Method(const char* name, void (C::*fn)()) {
        t_.methods[name] = [fn](Component* c) { (static_cast<C*>(c)->*fn)(); };
        return *this;
    }
    TypeBuilder& Order(int order) { t_.setupOrder = order; return *this; }
    ComponentType& type() { return t_; }

private:
    ComponentType& t_;
};

namespace detail {
template <class C>
concept HasReflect = requires(TypeBuilder<C>& b) { C::Reflect(b); };
}

template <class C, class Base>
bool ComponentRegistry::Register(const char* name) {
    std::type_index base = typeid(void);
    if constexpr (!std::is_same_v<C, Base>) base = std::type_index(typeid(Base));
    ComponentType* t = Add(name, std::type_index(typeid(C)), base);
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
        t->factory = [] { return std::unique_ptr<Component>(new C()); };
    }
    if constexpr (detail::HasReflect<C>) {
        TypeBuilder<C> b(*t);
        C::Reflect(b);
    }
    return true;
}

} // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
// Registers a component class under its own name. Base must already be
// registered (bases register in their own .cpp; registration order across
// files is handled by the registry resolving bases lazily).
#define ENGINE_REGISTER_COMPONENT(Class, Base)                                                  \
    namespace {                                                                                 \
    [[maybe_unused]] const bool ENGINE_CONCAT(kRegistered_, __LINE__) =                         \
        ::engine::ComponentRegistry::Get().Register<Class, Base>(#Class);                       \
    }
