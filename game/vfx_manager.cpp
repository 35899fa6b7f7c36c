/*
 * Looks up effect templates by name and plays them as scaled, optionally recoloured instances. The
 * effects list is registered in Reflect(), and the codec below converts its entries from and to
 * JSON. Callers pass a template, such as one from GetTemplate(), to PlayVfx() or
 * PlayVfxWithColor(), which share Play(). A missing effect travels this path as a null template
 * and ends there without an instance.
 */
#include "game/vfx_manager.h"

#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/data/resources.h"
#include "engine/render/particle_system.h"
#include "game/game.h"

namespace engine {
// A string under vfx names a resource to load, while any other value goes to the template codec.
// An absent key leaves its member untouched; an unknown key or a non-object value is reported
// through ctx.Fail.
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
    // With duplicate names the earlier entry hides the later one. An entry whose template failed
    // to load still matches, so it returns null without the warning below.
    for (auto& e : effects)
        if (e.name == name) return e.vfx;
    engine::Log::Warning("VfxManager: no effect named \"" + name + "\"");
    return nullptr;
}

namespace {
engine::GameObject* Play(const std::shared_ptr<engine::Template>& tpl, const engine::Vector3& position, const engine::Quaternion& rotation,
                         float size, engine::GameObject* trash) {
    if (!tpl) return nullptr;
    // Without a Game or its trash object the instance is created with no parent.
    engine::GameObject* go = engine::Instantiate(tpl, position, rotation, trash ? trash->transform() : nullptr);
    // Replaces the root's own scale instead of multiplying it: size 2 gives (2, 2, 2) whatever the
    // template had.
    if (go) go->transform()->SetLocalScale(engine::Vector3(size));
    return go;
}

// The alpha of a system is the one of its start colour's single-colour value.
engine::Color WithOwnAlpha(const engine::ParticleSystem& ps, const engine::Color& color) {
    // The alpha passed in is ignored: colour (1, 0, 0, 1) on a system with start alpha 0.4 gives
    // (1, 0, 0, 0.4).
    return engine::Color(color.r, color.g, color.b, ps.main.startColor.color.a);
}
} // namespace

void VfxManager::PlayVfx(const std::shared_ptr<engine::Template>& tpl, const engine::Vector3& position,
                         const engine::Quaternion& rotation, float size) {
    Play(tpl, position, rotation, size, GAME ? GAME->trash.Get() : nullptr);
}

void VfxManager::PlayVfxWithColor(const std::shared_ptr<engine::Template>& tpl, const engine::Vector3& position,
                                  const engine::Quaternion& rotation, float size, const engine::Color& color) {
    engine::GameObject* go = Play(tpl, position, rotation, size, GAME ? GAME->trash.Get() : nullptr);
    if (!go) return;
    // Recolouring works on the new instance's systems, not on the template that later plays start
    // from.
    for (auto* ps : go->GetComponentsInChildren<engine::ParticleSystem>(false)) SetColorMain(ps, color);
}

void VfxManager::SetColorMain(engine::ParticleSystem* ps, const engine::Color& color) {
    if (!ps) return;
    ps->main.startColor = WithOwnAlpha(*ps, color);
}

void VfxManager::SetColorAll(engine::GameObject* effect, const engine::Color& color) {
    if (!effect) return;
    for (auto* ps : effect->GetComponentsInChildren<engine::ParticleSystem>(false)) {
        const engine::Color start = ps->main.startColor.color;
        // White borrows the start colour's alpha, so da is zero and only red, green and blue
        // decide: (1, 1, 1, 0.3) counts as white and stays, while (1, 0.9, 1, 0.3) is recoloured.
        const engine::Color white(1, 1, 1, start.a);
        const float dr = start.r - white.r, dg = start.g - white.g, db = start.b - white.b, da = start.a - white.a;
        if (dr * dr + dg * dg + db * db + da * da >= 1e-10f) ps->main.startColor = WithOwnAlpha(*ps, color);
        // Only a gradient has colour keys to recolour; any other colour over
        // lifetime is left as it is.
        auto& over = ps->colorOverLifetime.color;
        // Tested apart from the start colour, so a system with a white start can still have its
        // gradient recoloured.
        if (over.mode != engine::MinMaxGradient::Mode::Gradient) continue;
        engine::Gradient g;
        g.alphaKeys = over.gradient.alphaKeys;
        // Each key keeps its time, and all of them now share one colour, so what still changes
        // over the lifetime comes from the alpha keys.
        for (auto& k : over.gradient.colorKeys) g.colorKeys.push_back({color, k.time});
        over.gradient = g;
    }
}

ENGINE_REGISTER_COMPONENT(VfxManager, QXBehaviour)
