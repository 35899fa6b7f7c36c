#include "game/vfx_manager.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/data/resources.h"
#include "game/game.h"

namespace engine {
template <> struct FieldCodec<Dictionary> {
    static constexpr const char* kName = "vfx entry";
    static void Read(Dictionary& o, const Json& v, LoadContext& ctx) {
        if (!v.is_object()) { ctx.Fail("expected {\"name\", \"vfx\"}"); return; }
        for (auto& [k, val] : v.items()) {
            if (k == "name") FieldCodec<std::string>::Read(o.name, val, ctx);
            else if (k == "vfx") {
                // A missing effect must not keep the scene from loading: the
                // entry stays empty and plays nothing.
                if (val.is_string()) {
                    o.vfx = Resources::Load<Template>(val.get<std::string>());
                    if (!o.vfx) Log::Warning("VfxManager: effect template '" + val.get<std::string>() + "' is missing");
                } else {
                    FieldCodec<std::shared_ptr<Template>>::Read(o.vfx, val, ctx);
                }
            }
            else ctx.Fail("unknown vfx entry field '" + k + "'");
        }
    }
    static Json Write(const Dictionary& d) { return Json{{"name", d.name}, {"vfx", FieldCodec<std::shared_ptr<Template>>::Write(d.vfx)}}; }
};
} // namespace engine

void VfxManager::Reflect(engine::TypeBuilder<VfxManager>& t) { t.Field("effects", &VfxManager::effects); }

std::shared_ptr<engine::Template> VfxManager::GetTemplate(const std::string& name) const {
    for (auto& e : effects)
        if (e.name == name) return e.vfx;
    engine::Log::Warning("VfxManager: no effect named \"" + name + "\"");
    return nullptr;
}

void VfxManager::PlayVfx(const std::shared_ptr<engine::Template>& tpl, const engine::Vector3& position,
                         const engine::Quaternion& rotation, float size) {
    if (!tpl) return;
    engine::GameObject* trash = GAME ? GAME->trash.Get() : nullptr;
    engine::GameObject* go = engine::Instantiate(tpl, position, rotation, trash ? trash->transform() : nullptr);
    if (go) go->transform()->SetLocalScale(engine::Vector3(size));
}

ENGINE_REGISTER_COMPONENT(VfxManager, QXBehaviour)
