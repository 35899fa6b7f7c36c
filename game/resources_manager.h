#pragma once
// Level templates for the saved level (loaded once, kept until a win) and the
// next unlockable skill.
#include <memory>
#include <string>
#include <vector>

#include "engine/data/template.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "game/qx_behaviour.h"

// An unlockable skill shown on the win screen.
class Skill : public QXBehaviour {
public:
    std::shared_ptr<engine::Sprite> sprite;
    std::string label;
    float addAmout = 0;   // progress a won level adds; 1 completes it
    static void Reflect(engine::TypeBuilder<Skill>& t);
};

// Marker component.
class Shortcut : public QXBehaviour {};

class ResourcesManager : public QXBehaviour {
public:
    static inline const std::string PATH_MAP = "Maps/";

    std::shared_ptr<engine::Template> forceMap;   // not read by the game
    int ignoreFirstMapRandom = 0;
    std::vector<engine::Ref<Skill>> unlockableSkills;
    int currentUnlockingIndex = 0;
    int numberMaps = 0;
    std::shared_ptr<engine::Material> materialZombie;   // not read by the game

    // The template chosen for the current level; emptied by Game on a win.
    const std::shared_ptr<engine::Template>& mapLast() const { return mapLast_; }
    void SetMapLast(std::shared_ptr<engine::Template> t) { mapLast_ = std::move(t); }

    std::shared_ptr<engine::Template> GetMap();
    void SetupUnlockSkillIndex();
    Skill* GetSkillToload();

    static void Reflect(engine::TypeBuilder<ResourcesManager>& t);

protected:
    void Awake() override;

private:
    std::shared_ptr<engine::Template> _GetMap(int num);

    std::shared_ptr<engine::Template> mapLast_;
    std::vector<std::shared_ptr<engine::Template>> _maps;
};
