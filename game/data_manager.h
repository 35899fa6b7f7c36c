/*
 * Declares a component without data members of its own: the static strings are store keys, and the
 * methods read or write under them. The unit methods take their key from the caller instead, so a
 * getter and its setter must be given the same spelling.
 */
#pragma once
// The game's saved progress, read and written at once through ADataManager
// (so every key carries the store's version suffix).
#include <string>

#include "game/qx_behaviour.h"

class DataManager : public QXBehaviour {
public:
    static inline const std::string PSEUDO = "PSEUDO";
    static inline const std::string LEVEL = "LEVEL";
    // Also a prefix: the flag for character 3 is kept under "NUMCHARACTER3", beside the plain key.
    static inline const std::string NUMCHARACTER = "NUMCHARACTER";
    static inline const std::string SKILLUNLOCK = "SKILLUNLOCK";
    static inline const std::string SKILLINDEX = "SKILLINDEX";
    static inline const std::string SPACING = "SPACING";
    // Both the level of a fresh save and the lowest one PrevLevel stores.
    static constexpr int DEFAULT_LEVEL = 1;

    int GetLevel() const;
    int NextLevel();
    int PrevLevel();

    float GetSkillUnlock() const;
    void ResetSkillUnlock();
    void AddSkillUnlock(float delta);
    int GetSkillIndex() const;
    void SetSkillIndex(int value);

    float GetSpacing() const;
    void SetSpacing(float value);

    float GetUnitUnlock(const std::string& unit) const;
    void SetUnitUnlock(const std::string& unit, float value);
    int GetUnitLvel(const std::string& unit) const;
    void UpgradeUnit(const std::string& unit, int lvl);
    int GetUnitTeamUnlock(const std::string& unit) const;
    void SetUnitTeamUnlock(const std::string& unit);

    std::string GetPseudo() const;
    void SetPseudo(const std::string& pseudo);
    int GetNumCharacter() const;
    void SetNumCharacter(int num);
    void UnlockNumCharacter(int num);
    bool IsUnlockNumCharacter(int num);
};
