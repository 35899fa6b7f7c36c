#pragma once
// Named effect templates, played as instances under Game.trash.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/data/template.h"
#include "game/qx_behaviour.h"

namespace engine { class ParticleSystem; }

// One named effect entry.
struct Dictionary {
    std::string name;
    std::shared_ptr<engine::Template> vfx;
};

class VfxManager : public QXBehaviour {
public:
    std::vector<Dictionary> effects;

    // The first entry named exactly `name`; none (logged) when there is none.
    std::shared_ptr<engine::Template> GetTemplate(const std::string& name) const;
    // An instance at world `position`/`rotation` under Game.trash, scaled to `size`.
    void PlayVfx(const std::shared_ptr<engine::Template>& tpl, const engine::Vector3& position, const engine::Quaternion& rotation,
                 float size);
    // As PlayVfx, then every particle system of the instance (root and active
    // descendants) takes `color` as its start colour, keeping its own alpha.
    void PlayVfxWithColor(const std::shared_ptr<engine::Template>& tpl, const engine::Vector3& position,
                          const engine::Quaternion& rotation, float size, const engine::Color& color);
    // The system's start colour takes `color`, keeping its own alpha.
    void SetColorMain(engine::ParticleSystem* ps, const engine::Color& color);
    // Every particle system of `effect` (root and active descendants): a start
    // colour that is not white takes `color` with its own alpha, and a
    // colour-over-lifetime gradient takes `color` at every colour key, keeping
    // its alpha keys.
    void SetColorAll(engine::GameObject* effect, const engine::Color& color);

    static void Reflect(engine::TypeBuilder<VfxManager>& t);
};
