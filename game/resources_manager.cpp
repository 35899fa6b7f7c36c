/*
 * Picks and loads the level template that fits the saved level, and finds the skill to unlock
 * next. GetMap turns the level into an index and remembers the result, while _GetMap loads each
 * template on first use and keeps it in _maps. The skill side works with a copy of the saved
 * index, which SetupUnlockSkillIndex refreshes.
 */
#include "game/resources_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/codecs.h"
#include "game/data_manager.h"
#include "kit/a_resources_manager.h"

void Skill::Reflect(engine::TypeBuilder<Skill>& t) {
    t.Field("sprite", &Skill::sprite).Field("label", &Skill::label).Field("addAmout", &Skill::addAmout);
}

void ResourcesManager::Reflect(engine::TypeBuilder<ResourcesManager>& t) {
    t.Field("forceMap", &ResourcesManager::forceMap)
        .Field("ignoreFirstMapRandom", &ResourcesManager::ignoreFirstMapRandom)
        .Field("unlockableSkills", &ResourcesManager::unlockableSkills)
        .Field("currentUnlockingIndex", &ResourcesManager::currentUnlockingIndex)
        .Field("numberMaps", &ResourcesManager::numberMaps)
        .Field("materialZombie", &ResourcesManager::materialZombie);
}

void ResourcesManager::Awake() {
    // The base step comes first: it looks up DATAMANAGER, which SetupUnlockSkillIndex reads below.
    QXBehaviour::Awake();
    // A negative count would turn into a huge size here, hence the floor of 0.
    _maps.assign(std::max(numberMaps, 0), nullptr);
    SetupUnlockSkillIndex();
}

std::shared_ptr<engine::Template> ResourcesManager::GetMap() {
    // Keeps the choice stable, so a random map is not drawn again until mapLast_ is emptied.
    if (mapLast_) return mapLast_;
    if (numberMaps < 1) {
        engine::Log::Error("ResourcesManager: numberMaps is " + std::to_string(numberMaps) + "; no level template can be chosen");
        return nullptr;
    }
    if (static_cast<int>(_maps.size()) != numberMaps) _maps.resize(numberMaps);
    int level = DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL;
    if (level < 1) {
        engine::Log::Warning("ResourcesManager: saved level " + std::to_string(level) + " is below 1; using level 1");
        level = 1;
    }
    // Levels count from 1 and templates from 0: level 1 loads Map0, and with 10 maps level 11
    // gives 10 and falls into the random branch.
    int num = level - 1;
    if (num >= numberMaps) {
        // Past the last template: a random one, skipping the first ones.
        int low = std::clamp(ignoreFirstMapRandom, 0, numberMaps - 1);
        // With 10 maps, ignoreFirstMapRandom 3 starts the draw at 3, while 12 is clamped to 9 so
        // that the range is not empty.
        num = engine::Random::Range(low, numberMaps);
    }
    mapLast_ = _GetMap(num);
    return mapLast_;
}

std::shared_ptr<engine::Template> ResourcesManager::_GetMap(int num) {
    // Needs numberMaps of at least 1, which GetMap has checked. The remainder keeps its sign in
    // C++, so with 5 maps -1 stays -1 and the next line makes it 4.
    num %= numberMaps;
    if (num < 0) num += numberMaps;
    if (!_maps[num]) {
        std::string path = PATH_MAP + "Map" + std::to_string(num);
        _maps[num] = AResourcesManager::Load<engine::Template>(path);
        if (!_maps[num]) engine::Log::Error("ResourcesManager: level template " + path + " not found");
    }
    return _maps[num];
}

void ResourcesManager::SetupUnlockSkillIndex() {
    if (DATAMANAGER) currentUnlockingIndex = DATAMANAGER->GetSkillIndex();
}

Skill* ResourcesManager::GetSkillToload() {
    int count = static_cast<int>(unlockableSkills.size());
    int saved = DATAMANAGER ? DATAMANAGER->GetSkillIndex() : 0;
    // The saved index decides whether a skill is left; the copy in currentUnlockingIndex decides
    // which one is returned.
    if (saved >= count) return nullptr;   // every skill unlocked
    if (currentUnlockingIndex < 0 || currentUnlockingIndex >= count) {
        engine::Log::Warning("ResourcesManager: skill index " + std::to_string(currentUnlockingIndex) + " is outside the " +
                             std::to_string(count) + " skills");
        return nullptr;
    }
    return unlockableSkills[currentUnlockingIndex].Get();
}

ENGINE_REGISTER_COMPONENT(Skill, QXBehaviour)
ENGINE_REGISTER_COMPONENT(Shortcut, QXBehaviour)
ENGINE_REGISTER_COMPONENT(ResourcesManager, QXBehaviour)
