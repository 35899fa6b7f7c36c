/*
 * Checks how progress is saved and how the saved values choose a level template and a skill. The
 * first fixture runs a lone DataManager and compares its answers with the raw entries in Prefs.
 * The second writes small numbered templates to a temporary folder and loads a scene with both
 * managers, so the number read back tells which template was chosen. Its tests write the saved
 * level or skill index straight into Prefs and mostly script the random draws. ResourcesManager
 * keeps its last choice, so a test must clear it with SetMapLast(nullptr) before it can expect a
 * new one.
 */
#include "engine/core/random.h"
#include "game/data_manager.h"
#include "game/map.h"
#include "game/resources_manager.h"
#include "squad_harness.h"

using engine::LogCapture;
using engine::Prefs;
using nlohmann::json;

namespace {

class SavedProgressTest : public squad_test::EngineTest {
protected:
    // The engine has to be started before an object can be created in its world, so Start comes
    // before CreateObject.
    void SetUp() override {
        EngineTest::SetUp();
        Start();
        dm_ = world().CreateObject("DataManager")->AddComponent<DataManager>();
    }
    // Not owned here: the component belongs to its object in the world.
    DataManager* dm_ = nullptr;
};

TEST_F(SavedProgressTest, FreshInstallReadsEveryDefault) {
    EXPECT_EQ(dm_->GetLevel(), 1);
    // Reading the level must not write its default, so a fresh store still has no entry after
    // GetLevel.
    EXPECT_FALSE(Prefs::HasKey("LEVEL1"));
    EXPECT_EQ(dm_->GetSkillUnlock(), 0.f);
    EXPECT_EQ(dm_->GetSkillIndex(), 0);
    EXPECT_EQ(dm_->GetSpacing(), 0.f);
    EXPECT_EQ(dm_->GetUnitUnlock("UNLOCKDOG"), 0.f);
    EXPECT_EQ(dm_->GetUnitLvel("X"), 0);
    EXPECT_EQ(dm_->GetUnitTeamUnlock("TEAMCARD"), 0);
    EXPECT_EQ(dm_->GetPseudo(), "Player");
    EXPECT_EQ(dm_->GetNumCharacter(), -1);
}

TEST_F(SavedProgressTest, EveryEntryIsStoredUnderItsVersionedKey) {
    // The fresh level 1 becomes 2, and the call returns the value it has just stored.
    EXPECT_EQ(dm_->NextLevel(), 2);
    EXPECT_EQ(Prefs::GetInt("LEVEL1", 0), 2);
    EXPECT_EQ(dm_->PrevLevel(), 1);
    EXPECT_EQ(dm_->PrevLevel(), 1);   // never below 1
    EXPECT_EQ(Prefs::GetInt("LEVEL1", 0), 1);

    for (float expected : {0.5f, 1.f, 1.5f}) {
        dm_->AddSkillUnlock(0.5f);
        EXPECT_FLOAT_EQ(Prefs::GetFloat("SKILLUNLOCK1", -1), expected);   // no clamp
    }
    dm_->ResetSkillUnlock();
    EXPECT_EQ(dm_->GetSkillUnlock(), 0.f);

    // A setter and the raw key it must create: the entry's name with 1 appended, so UNLOCKDOG is
    // stored as UNLOCKDOG1.
    struct Write { std::function<void()> act; const char* key; };
    // A lambda can't capture a member by name, so the pointer is copied to a local first.
    DataManager* d = dm_;
    for (auto& w : std::vector<Write>{
             {[d] { d->SetSkillIndex(3); }, "SKILLINDEX1"},
             {[d] { d->SetSpacing(2); }, "SPACING1"},
             {[d] { d->SetUnitUnlock("UNLOCKDOG", 1); }, "UNLOCKDOG1"},
             {[d] { d->UpgradeUnit("DOG", 2); }, "DOG1"},
             {[d] { d->SetUnitTeamUnlock("CARD_BEAR"); }, "CARD_BEAR1"},
             {[d] { d->SetPseudo("Ann"); }, "PSEUDO1"},
             {[d] { d->SetNumCharacter(4); }, "NUMCHARACTER1"},
         })
    {
        w.act();
        EXPECT_TRUE(Prefs::HasKey(w.key)) << w.key;
    }
    EXPECT_EQ(dm_->GetSkillIndex(), 3);
    EXPECT_EQ(dm_->GetUnitLvel("DOG"), 2);
    EXPECT_EQ(dm_->GetUnitTeamUnlock("CARD_BEAR"), 1);

    EXPECT_FALSE(dm_->IsUnlockNumCharacter(2));
    // Character 0 counts as unlocked though no call here unlocked it. Its number stands between
    // the name and the final 1 of the key, which gives NUMCHARACTER01.
    EXPECT_TRUE(dm_->IsUnlockNumCharacter(0));
    EXPECT_EQ(Prefs::GetInt("NUMCHARACTER01", 0), 1);

    Prefs::SetInt("LEVEL1", INT_MAX);   // damaged store: no overflow
    EXPECT_EQ(dm_->NextLevel(), INT_MAX);
    // Subtracting 1 from INT_MIN would overflow, yet the result must still be the lowest level, 1.
    Prefs::SetInt("LEVEL1", INT_MIN);
    EXPECT_EQ(dm_->PrevLevel(), 1);
}

// Twelve level templates, each tagged with its own number.
class LevelTemplateTest : public squad_test::EngineTest {
protected:
    // carSkinIndex carries the template's own number, 0 to 11, and serves as its label when a test
    // asks which one it got. The files are written before Start is handed their folder.
    void SetUp() override {
        EngineTest::SetUp();
        for (int i = 0; i < 12; ++i)
            res_.WriteJson("Maps/Map" + std::to_string(i) + ".json",
                           json{{"name", "Map" + std::to_string(i)}, {"components", {{{"type", "Map"}, {"carSkinIndex", i}}}}});
        for (int i = 0; i < 4; ++i) res_.WriteJson("Skills/S" + std::to_string(i) + ".json", json{{"name", "S"}});
        Start(res_.path);
    }
    // Loads a scene with both managers and the given number of skills, and returns its
    // ResourcesManager. The skills are root objects named Skill0, Skill1 and so on, which lets the
    // manager refer to them by name.
    ResourcesManager* Scene(int numberMaps, int ignoreFirst, int skills = 0) {
        json skillRoots = json::array(), skillRefs = json::array();
        for (int i = 0; i < skills; ++i) {
            skillRoots.push_back({{"name", "Skill" + std::to_string(i)}, {"components", {{{"type", "Skill"}, {"addAmout", 0.25}}}}});
            skillRefs.push_back("Skill" + std::to_string(i));
        }
        json roots = skillRoots;
        roots.push_back({{"name", "Managers"},
                         {"components",
                          {{{"type", "DataManager"}},
                           {{"type", "ResourcesManager"}, {"numberMaps", numberMaps}, {"ignoreFirstMapRandom", ignoreFirst},
                            {"unlockableSkills", skillRefs}}}}});
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(LoadSceneJson({{"scene", "Levels"}, {"roots", roots}}));
        return world().FindObjectOfType<ResourcesManager>();
    }
    // Gives -1 for no template, which the cases below use as the expected value when none can be
    // chosen.
    static int Number(const std::shared_ptr<engine::Template>& t) {
        return t ? t->json["components"][0]["carSkinIndex"].get<int>() : -1;
    }
    squad_test::TempDir res_{"squad-levels"};
};

TEST_F(LevelTemplateTest, LevelChoosesItsTemplateAndPastTheLastADrawFromIgnoreFirst) {
    ResourcesManager* rm = Scene(12, 3);
    struct Case { int level; double draw; int expected; };
    // Levels 1 to 12 map straight to templates 0 to 11, whatever the draw. Past them the draw
    // covers the 9 templates from 3 to 11: 0.5 * 9 is cut to 4 and gives 7, and 0.999 * 9 is cut
    // to 8 and gives 11.
    for (Case c : {Case{1, 0, 0}, Case{2, 0, 1}, Case{12, 0, 11}, Case{13, 0.0, 3}, Case{13, 0.999, 11}, Case{40, 0.5, 7}}) {
        SCOPED_TRACE(c.level);
        Prefs::SetInt("LEVEL1", c.level);
        engine::Random::Script({c.draw});
        // Without this the template chosen for the previous case would be returned again.
        rm->SetMapLast(nullptr);
        EXPECT_EQ(Number(rm->GetMap()), c.expected);
        engine::Random::ClearScript();
    }
}

TEST_F(LevelTemplateTest, TheChoiceIsKeptUntilAWinAndLoadedOnce) {
    ResourcesManager* rm = Scene(12, 3);
    Prefs::SetInt("LEVEL1", 13);
    // The second value lies ready to expose an unwanted draw: if the repeated GetMap drew again,
    // it would take 0.999 and return template 11 instead of 3.
    engine::Random::Script({0.0, 0.999});
    auto drawn = rm->GetMap();
    EXPECT_EQ(Number(drawn), 3);
    // A loss or a second call: the same template, no new draw, level untouched.
    EXPECT_EQ(rm->GetMap(), drawn);
    EXPECT_EQ(Prefs::GetInt("LEVEL1", 0), 13);
    // A win forgets it; the next level draws again.
    rm->SetMapLast(nullptr);
    Prefs::SetInt("LEVEL1", 14);
    // Getting 11 here also shows that 0.999 was still unused until now.
    EXPECT_EQ(Number(rm->GetMap()), 11);
    // Template 3 again from the cache.
    rm->SetMapLast(nullptr);
    Prefs::SetInt("LEVEL1", 4);
    // Level 4 maps straight to template 3. Comparing pointers and not numbers shows that the same
    // loaded object is returned, not a second copy.
    EXPECT_EQ(rm->GetMap(), drawn);
}

TEST_F(LevelTemplateTest, BadCountsLevelsAndMissingTemplatesAreLoggedAndGiveNone) {
    // An expected -1 means no template, and a null log means that no message is checked. In the
    // last case nothing is scripted, so template 11 must come out whatever the draw is.
    struct Case { const char* name; int numberMaps; int ignoreFirst; int level; int expected; const char* log; };
    const std::vector<Case> cases = {
        {"no templates counted", 0, 0, 1, -1, "ResourcesManager: numberMaps is 0; no level template can be chosen"},
        {"negative count", -2, 0, 1, -1, "ResourcesManager: numberMaps is -2; no level template can be chosen"},
        {"template file missing", 13, 0, 13, -1, "ResourcesManager: level template Maps/Map12 not found"},
        {"stored level 0", 12, 0, 0, 0, "ResourcesManager: saved level 0 is below 1; using level 1"},
        {"stored level -7", 12, 0, -7, 0, "ResourcesManager: saved level -7 is below 1; using level 1"},
        {"ignoreFirst past the count", 12, 40, 20, 11, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(res_.path);
        ResourcesManager* rm = Scene(c.numberMaps, c.ignoreFirst);
        Prefs::SetInt("LEVEL1", c.level);
        // Starts after the scene is loaded, so only what GetMap logs is searched.
        LogCapture cap;
        EXPECT_EQ(Number(rm->GetMap()), c.expected);
        if (c.log) {
            EXPECT_TRUE(cap.Contains(c.log)) << c.log;
        }
    }
}

TEST_F(LevelTemplateTest, SkillToLoadFollowsTheSavedIndex) {
    ResourcesManager* rm = Scene(12, 0, 4);
    struct Case { int stored; int copy; const char* expected; bool warns; };
    // With 4 skills, index 4 means that none is left: no skill and no warning. Index 9 or -1 is
    // outside the list, which gives no skill either but is logged.
    for (Case c : {Case{0, 0, "Skill0", false}, Case{2, 2, "Skill2", false}, Case{4, 4, nullptr, false},
                   Case{1, 9, nullptr, true}, Case{-1, -1, nullptr, true}}) {
        SCOPED_TRACE(c.stored);
        Prefs::SetInt("SKILLINDEX1", c.stored);
        rm->SetupUnlockSkillIndex();
        // Set after SetupUnlockSkillIndex, which would overwrite it with the stored index. The
        // case with 1 stored and 9 here gives no skill, so GetSkillToload goes by this copy and
        // not by the store.
        rm->currentUnlockingIndex = c.copy;
        LogCapture cap;
        Skill* s = rm->GetSkillToload();
        EXPECT_EQ(s ? s->gameObject()->name : std::string(), c.expected ? c.expected : "");
        EXPECT_EQ(cap.ContainsSubstring("is outside the 4 skills"), c.warns);
    }
    Prefs::SetInt("SKILLINDEX1", 3);
    rm->SetupUnlockSkillIndex();
    // Here the copy is left alone, so the 3 can only have come from the store.
    EXPECT_EQ(rm->currentUnlockingIndex, 3);
    EXPECT_FLOAT_EQ(rm->GetSkillToload()->addAmout, 0.25f);
}

} // namespace
