/*
 * Maps the game's progress onto static calls of ADataManager, pairing a key with the value to
 * answer when nothing is stored. Nothing is cached in the object, so a getter asks the store
 * afresh and several instances share one progress. Setters overwrite without range checks; the
 * level has a floor, kept by PrevLevel.
 */
#include "game/data_manager.h"

#include "engine/core/registry.h"

#include <algorithm>
#include <climits>

#include "kit/a_data_manager.h"

int DataManager::GetLevel() const { return ADataManager::GetInt(LEVEL, DEFAULT_LEVEL); }

int DataManager::NextLevel() { return ADataManager::IncrementInt(LEVEL, DEFAULT_LEVEL); }

// Steps back but stops at DEFAULT_LEVEL: from 3 it stores and returns 2, from 1 it stores 1 again.
int DataManager::PrevLevel() {
    int level = GetLevel();
    int prev = level > DEFAULT_LEVEL ? level - 1 : DEFAULT_LEVEL;
    ADataManager::SetInt(LEVEL, prev);
    return prev;
}

float DataManager::GetSkillUnlock() const { return ADataManager::GetFloat(SKILLUNLOCK, 0.f); }
void DataManager::ResetSkillUnlock() { ADataManager::SetFloat(SKILLUNLOCK, 0.f); }
// Reads, adds and writes back with no upper limit: 0.75 plus 0.5 is kept as 1.25.
void DataManager::AddSkillUnlock(float delta) { ADataManager::SetFloat(SKILLUNLOCK, GetSkillUnlock() + delta); }
int DataManager::GetSkillIndex() const { return ADataManager::GetInt(SKILLINDEX, 0); }
void DataManager::SetSkillIndex(int value) { ADataManager::SetInt(SKILLINDEX, value); }

float DataManager::GetSpacing() const { return ADataManager::GetFloat(SPACING, 0.f); }
void DataManager::SetSpacing(float value) { ADataManager::SetFloat(SPACING, value); }

float DataManager::GetUnitUnlock(const std::string& unit) const { return ADataManager::GetFloat(unit, 0.f); }
void DataManager::SetUnitUnlock(const std::string& unit, float value) { ADataManager::SetFloat(unit, value); }
int DataManager::GetUnitLvel(const std::string& unit) const { return ADataManager::GetInt(unit, 0); }
void DataManager::UpgradeUnit(const std::string& unit, int lvl) { ADataManager::SetInt(unit, lvl); }
int DataManager::GetUnitTeamUnlock(const std::string& unit) const { return ADataManager::GetInt(unit, 0); }
void DataManager::SetUnitTeamUnlock(const std::string& unit) { ADataManager::SetInt(unit, 1); }

std::string DataManager::GetPseudo() const { return ADataManager::GetString(PSEUDO, "Player"); }
void DataManager::SetPseudo(const std::string& pseudo) { ADataManager::SetString(PSEUDO, pseudo); }
// Answers -1 until a number has been set, which keeps that state distinct from character 0.
int DataManager::GetNumCharacter() const { return ADataManager::GetInt(NUMCHARACTER, -1); }
void DataManager::SetNumCharacter(int num) { ADataManager::SetInt(NUMCHARACTER, num); }
void DataManager::UnlockNumCharacter(int num) { ADataManager::SetInt(NUMCHARACTER + std::to_string(num), 1); }

// This query also writes: the flag for 0 is stored before the lookup, so 0 answers true even on a
// fresh save.
bool DataManager::IsUnlockNumCharacter(int num) {
    UnlockNumCharacter(0);   // character 0 is always owned
    return ADataManager::GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

ENGINE_REGISTER_COMPONENT(DataManager, QXBehaviour)
