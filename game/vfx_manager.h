#pragma once
// Named effect templates, played as instances under Game.trash.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/data/template.h"
#include "game/qx_behaviour.h"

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

    static void Reflect(engine::TypeBuilder<VfxManager>& t);
};
