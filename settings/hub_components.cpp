/*
 * Finds components on the hub by type name and reaches their registered methods and fields without
 * knowing their classes. The other three functions go through HubComponent and report a missing
 * hub, component or member by their return value.
 */
#include "settings/hub_components.h"

#include "engine/core/game_object.h"
#include "engine/data/template.h"
#include "kit/qx_manager.h"

namespace settings {

engine::Component* HubComponent(const std::string& typeName) {
    QXManager* hub = BaseManager::qxManager();
    if (!hub) return nullptr;
    for (auto* c : hub->gameObject()->GetComponentsInChildren<engine::Component>(true))
        if (c->TypeName() == typeName) return c;
    return nullptr;
}

bool CallOnHub(const std::string& typeName, const std::string& method) {
    engine::Component* c = HubComponent(typeName);
    return c && c->CallMethod(method);
}

engine::Json HubField(const std::string& typeName, const std::string& field) {
    engine::Component* c = HubComponent(typeName);
    const engine::FieldInfo* f = c ? c->Type().FindField(field) : nullptr;
    // The names are seen from the template's side: write turns the field into JSON, read fills the
    // field from JSON.
    return f && f->write ? f->write(c) : engine::Json();
}

bool SetHubField(const std::string& typeName, const std::string& field, const engine::Json& value) {
    engine::Component* c = HubComponent(typeName);
    const engine::FieldInfo* f = c ? c->Type().FindField(field) : nullptr;
    if (!f || !f->read) return false;
    // The label names the target in load messages: type "Foo" and field "bar" give "Foo.bar".
    engine::LoadContext ctx(c->gameObject()->world(), typeName + "." + field);
    f->read(c, value, ctx);
    return !ctx.failed;
}

} // namespace settings
