/*
 * Boots the game on chosen prefs and random draws, drives its state machine through Home, Playing,
 * Win and Lose, and checks what each change does to the level, the screens, the hub and the
 * effects. Launch comes first in a test: it writes the prefs, boots the kit and runs the frame
 * that enters Home and builds the level. Tests then call SetState and step frames, since replaced
 * levels and the contents of the trash go away only at the end of a frame. The saved level and the
 * hub's open game carry over from one state change to the next.
 */
#include <fstream>

#include "ads/analytics_manager.h"
#include "engine/core/random.h"
#include "engine/render/particle_system.h"
#include "engine/ui/selectable.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "game/map.h"
#include "game/player.h"
#include "game/resources_manager.h"
#include "game/vfx_manager.h"
#include "kit/boot.h"
#include "kit/qx_data_manager.h"
#include "progression/bonus_menu.h"
#include "screens/menu_game.h"
#include "screens/menu_home.h"
#include "screens/menu_lose.h"
#include "screens/menu_win.h"
#include "sdk/analytics_sdk.h"
#include "settings/qx_rate_popup.h"
#include "squad_harness.h"

using engine::LogCapture;
using engine::Prefs;
using nlohmann::json;
using States = Game::States;

namespace {

class GameTest : public squad_test::EngineTest {
protected:
    // A launch with the given saved level; the first frame enters Home.
    Game* Launch(int level, std::initializer_list<double> draws = {}, const std::string& resources = {}) {
        Start(resources);
        // Level 1 writes nothing and relies on the prefs holding no other level, so a test that
        // launches level 1 again after a win has to call FreshData first.
        if (level != 1) Prefs::SetInt("LEVEL1", level);
        // A player whose A/B sample is stored draws none, so the scripted draws go to the game.
        Prefs::SetString("QX_PLAYER_SAMPLE1", "1-control");
        // Must precede Boot, because the first frame may already draw a level template; an empty
        // list leaves the generator unscripted.
        if (draws.size()) engine::Random::Script(draws);
        EXPECT_TRUE(kit::Boot(eng()));
        eng().Frame();
        return QXBehaviour::GAME.Get();
    }
    // Level instances under Game (not yet destroyed ones included).
    std::vector<Map*> Levels() {
        std::vector<Map*> out;
        Game* g = QXBehaviour::GAME.Get();
        // While Home is being entered the old level is still a child next to the new one, so
        // instances already marked for destruction are left out.
        for (auto* ch : g->transform()->children())
            if (auto* m = ch->gameObject()->GetComponent<Map>(); m && !ch->gameObject()->IsDestroyRequested()) out.push_back(m);
        return out;
    }
    std::string LevelName() {
        auto l = Levels();
        return l.size() == 1 ? l[0]->gameObject()->name : "levels: " + std::to_string(l.size());
    }
    QXManager* hub() { return QXManager::instance.Get(); }
    static MenuHome* Home(Game* g) { return dynamic_cast<MenuHome*>(g->menuHome.Get()); }
    // Looks at the object's own active flag, not at its parents', and takes a null component as
    // not shown.
    static bool Shown(engine::Component* c) { return c && c->gameObject()->activeSelf(); }
};

TEST_F(GameTest, FirstFrameEntersHomeAndBuildsTheSavedLevel) {
    // Up to level 12 the template index is level - 1, so level 3 gives Map2. Beyond that a draw
    // picks among the eight from Map4 to Map11: 0.0 gives the first and 0.99 the last, as 0.99 x 8
    // = 7.92 falls in slot 7.
    struct Case { int level; std::initializer_list<double> draws; const char* map; int ratePrompts; };
    // Twelve templates; past them a draw from Map4 (the first four are never drawn again).
    for (Case c : {Case{1, {}, "Map0", 0}, Case{2, {}, "Map1", 0}, Case{3, {}, "Map2", 1}, Case{12, {}, "Map11", 1},
                   Case{13, {0.0}, "Map4", 1}, Case{13, {0.99}, "Map11", 1}}) {
        SCOPED_TRACE(c.level);
        Game* g = Launch(c.level, c.draws);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->state(), States::Home);
        EXPECT_EQ(LevelName(), c.map);
        EXPECT_EQ(g->map(), Levels()[0]);
        EXPECT_EQ(Shown(g->ratePopup.Get()), c.ratePrompts == 1) << "the rating prompt is offered from level 3";
        EXPECT_TRUE(Shown(g->menuHome.Get()));
        EXPECT_FALSE(Shown(g->menuGame.Get()));
        EXPECT_FALSE(Shown(g->menuLose.Get()));
        EXPECT_FALSE(Shown(g->menuWin.Get()));
        // The bonus offer opens from level 2 on, in Play's place.
        EXPECT_EQ(Shown(Home(g)->bonusMenu.Get()), c.level != 1);
        EXPECT_EQ(Shown(Home(g)->bPlay.Get()), c.level == 1);
        EXPECT_EQ(Prefs::GetInt("TEAMDOG1", 0), c.level >= 2 ? 1 : 0) << "the team cards the level allows are unlocked";
        EXPECT_EQ(QXBehaviour::PLAYER->resetCount(), 1);
        EXPECT_EQ(g->map()->transform()->parent(), g->transform());
        engine::Random::ClearScript();
    }
}

TEST_F(GameTest, ListenersSeeTheNewStateBeforeGameActsAndARepeatDoesNothing) {
    Game* g = Launch(1);
    // Taken inside the listener: `arg` and `state` must both be the new state, while the hub and
    // the game screen must still be as they were before the change.
    struct Seen { States arg; States state; bool hubOpen; bool gameScreen; };
    std::vector<Seen> seen;
    std::vector<int> order;
    g->onStateChanged.Add([&](States s) {
        seen.push_back({s, g->state(), hub()->HasGameStarted(), Shown(g->menuGame.Get())});
        order.push_back(1);
    });
    g->onStateChanged.Add([&](States) { order.push_back(2); });

    g->SetState(States::Playing);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].arg, States::Playing);
    EXPECT_EQ(seen[0].state, States::Playing);
    EXPECT_FALSE(seen[0].hubOpen);
    EXPECT_FALSE(seen[0].gameScreen);
    EXPECT_TRUE(hub()->HasGameStarted());
    EXPECT_EQ(hub()->currentLevel(), 1);
    EXPECT_TRUE(Shown(g->menuGame.Get()));
    EXPECT_FALSE(Shown(g->menuHome.Get()));

    Map* level = g->map();
    g->SetState(States::Playing);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    g->SetState(States::Home);
    eng().Frame();
    size_t calls = seen.size();
    Map* rebuilt = g->map();
    // Addresses can be compared because the new level is created while the old one still exists,
    // so it cannot take over the old address.
    EXPECT_NE(rebuilt, level);
    g->SetState(States::Home);   // already home: the level is not rebuilt
    eng().Frame();
    EXPECT_EQ(seen.size(), calls);
    EXPECT_EQ(g->map(), rebuilt);
}

TEST_F(GameTest, WinClosesTheGameAdvancesTheLevelAndTheNextHomeBuildsTheNext) {
    Game* g = Launch(1);
    Map* played = g->map();
    g->SetState(States::Playing);
    eng().Frames(3);
    engine::AudioSystem::Get()->ClearPlays();
    g->SetState(States::Win);

    // The level moves on as Win is entered, not when Home comes back, and is saved in the same
    // step.
    EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), 2);
    EXPECT_EQ(Prefs::GetInt("LEVEL1", 0), 2);
    // With no remembered template, the next Home has to choose by level, which gives Map1 for
    // level 2 instead of Map0 again.
    EXPECT_EQ(QXBehaviour::RESOURCESMANAGER->mapLast(), nullptr);
    EXPECT_FALSE(hub()->HasGameStarted());
    EXPECT_EQ(hub()->dataManager->GetPlayerGameCount(), 1);
    ASSERT_EQ(AnalyticsManager::OfHub()->games().size(), 1u);
    EXPECT_EQ(AnalyticsManager::OfHub()->games()[0].status, "WIN");
    EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_level_finished"), 1);
    EXPECT_TRUE(Shown(g->menuWin.Get()));
    EXPECT_FALSE(Shown(g->menuGame.Get()));
    ASSERT_EQ(PlaysOf("Win"), 1);
    EXPECT_FLOAT_EQ(Plays().back().pitch, 1.f);
    EXPECT_FLOAT_EQ(Plays().back().volume, 1.f);
    eng().Frames(2);
    EXPECT_EQ(g->map(), played);   // still behind the win screen

    g->SetState(States::Home);
    eng().Frame();
    EXPECT_EQ(LevelName(), "Map1");
    EXPECT_EQ(squad_test::CountObjects(world(), "Map0"), 0);
}

TEST_F(GameTest, LossOrTheBackButtonReplaysTheSameTemplate) {
    // Level 15 lies past the twelve templates: the draw is kept after a loss.
    Game* g = Launch(15, {0.0, 0.99, 0.99});
    ASSERT_EQ(LevelName(), "Map4");
    g->SetState(States::Playing);
    engine::AudioSystem::Get()->ClearPlays();
    g->SetState(States::Lose);
    EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), 15);
    EXPECT_TRUE(Shown(g->menuLose.Get()));
    EXPECT_EQ(PlaysOf("Lose"), 1);
    EXPECT_EQ(AnalyticsManager::OfHub()->games().back().status, "LOSE");
    EXPECT_FALSE(hub()->dataManager->IsMmpEventSent("15_level_reached"));

    g->SetState(States::Home);
    eng().Frame();
    EXPECT_EQ(LevelName(), "Map4");

    // Back button: home without finishing; the hub's game stays open.
    g->SetState(States::Playing);
    g->SetState(States::Home);
    eng().Frame();
    EXPECT_EQ(LevelName(), "Map4");
    EXPECT_TRUE(hub()->HasGameStarted());
    // The saved level is changed under the open game to tell the two apart: the hub must report
    // the level it noted when its game started, 15, and not the 20 now in the prefs.
    Prefs::SetInt("LEVEL1", 20);
    g->SetState(States::Playing);   // ignored by the hub
    // The game that was lost and the one left through the back button make two; the third Playing
    // adds none, since the hub still has a game open.
    EXPECT_EQ(hub()->dataManager->GetPlayerGameCount(), 2);
    g->SetState(States::Win);       // closes the older game, with its level
    EXPECT_TRUE(hub()->dataManager->IsMmpEventSent("15_level_reached"));
    EXPECT_FALSE(hub()->dataManager->IsMmpEventSent("20_level_reached"));
}

TEST_F(GameTest, WinAndLoseActOnlyWhilePlayingButTheStateItselfForbidsNothing) {
    Game* g = Launch(1);
    struct Step { std::function<void()> act; States expected; };
    // Steps run in order on one game, each starting from the state the last one left. Win and Lose
    // act only from Playing, while SetState goes to the state it is given, which is how Lose can
    // still turn into Win.
    const std::vector<Step> steps = {
        {[g] { g->Win(); }, States::Home},
        {[g] { g->Lose(); }, States::Home},
        {[g] { g->SetState(States::Playing); }, States::Playing},
        {[g] { g->Lose(); }, States::Lose},
        {[g] { g->Lose(); }, States::Lose},   // a second death in the same frame
        {[g] { g->Win(); }, States::Lose},    // skip after the state left Playing
        {[g] { g->SetState(States::Win); }, States::Win},   // the delayed win arrives anyway
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        EXPECT_EQ(g->state(), steps[i].expected) << i;
    }
    // The late win still advances the level; the hub ignored the second end.
    EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), 2);
    EXPECT_EQ(QXBehaviour::RESOURCESMANAGER->mapLast(), nullptr);
    // The loss already sent the one finish event, so the later win moves the level from 1 to 2
    // without a second event.
    EXPECT_EQ(sdk::AnalyticsSdk::Count("qx_level_finished"), 1);
    EXPECT_EQ(g->AbTeam(), false);
    EXPECT_EQ(g->AbTeamUpgrade(), false);
}

// An effect of a yellow core, a white spark system, a red smoke system, a
// system whose colour over lifetime is one colour, and an inactive green one.
std::shared_ptr<engine::Template> RecolourEffect() {
    // Builds a component list with one particle system. Four plain numbers for `overLifetime` give
    // a single colour, an object with a mode gives a gradient.
    auto system = [](json startColor, json overLifetime) {
        return json::array({{{"type", "ParticleSystem"},
                             {"main", {{"startColor", startColor}, {"playOnAwake", false}}},
                             {"colorOverLifetime", {{"enabled", true}, {"color", overLifetime}}}}});
    };
    json sparksOver = {{"mode", "Gradient"},
                       {"colorKeys", json::array({{{"color", {1, 0.9, 0.2, 1}}, {"time", 0}}, {{"color", {1, 0.2, 0, 1}}, {"time", 1}}})},
                       {"alphaKeys", json::array({{{"alpha", 1}, {"time", 0}}, {{"alpha", 0}, {"time", 1}}})}};
    // Three colour keys stand against two alpha keys, at different times (0.3 and 0.7), so code
    // that mixed up the two lists or rebuilt them would be noticed.
    json smokeOver = {{"mode", "Gradient"},
                      {"colorKeys", json::array({{{"color", {0.3, 0.3, 0.3, 1}}, {"time", 0}}, {{"color", {0.6, 0.6, 0.6, 1}}, {"time", 0.3}},
                                                 {{"color", {1, 1, 1, 1}}, {"time", 1}}})},
                      {"alphaKeys", json::array({{{"alpha", 0.6}, {"time", 0}}, {{"alpha", 0.2}, {"time", 0.7}}})}};
    // The five start alphas all differ (0.9, 0.8, 0.4, 1 and 0.3), so each check shows that a
    // system kept its own alpha and not a neighbour's.
    json fx = {{"name", "Fx"},
               {"components", system({1, 1, 0, 0.9}, sparksOver)},
               {"children", json::array({{{"name", "Sparks"}, {"components", system({1, 1, 1, 0.8}, sparksOver)}},
                                         {{"name", "Smoke"}, {"components", system({1, 0, 0, 0.4}, smokeOver)}},
                                         {{"name", "Plain"}, {"components", system({0, 1, 0, 1}, {1, 0, 0, 1})}},
                                         {{"name", "Hidden"}, {"active", false}, {"components", system({0, 1, 0, 0.3}, sparksOver)}}})}};
    return engine::Template::FromJson(fx, "Fx");
}

// An empty path means the effect's root. The result of Find is used unchecked, so the path must
// exist; inactive children such as Hidden are found too.
engine::ParticleSystem* SystemAt(engine::GameObject* fx, const std::string& path) {
    engine::GameObject* go = path.empty() ? fx : fx->transform()->Find(path)->gameObject();
    return go->GetComponent<engine::ParticleSystem>();
}

// The two calls treat opposite parts. SetColorAll spares white start colours but recolours
// gradients; PlayVfxWithColor changes white start colours too and leaves gradients as they are.
// Both keep each system's alpha and pass over inactive systems.
TEST_F(GameTest, RecolouringKeepsWhiteSparksOwnAlphasAndAlphaKeys) {
    Game* g = Launch(1);
    VfxManager* vfx = g->vfxManager.Get();
    auto tpl = RecolourEffect();
    const engine::Color blue(0, 0, 1, 1);
    const engine::Vector3 at(1, 2, 3);
    const engine::Quaternion id(1, 0, 0, 0);
    using Mode = engine::MinMaxGradient::Mode;
    {
        SCOPED_TRACE("SetColorAll");
        vfx->PlayVfx(tpl, at, id, 2);
        // The call above hands nothing back here, so the instance is picked up as the last child
        // of the trash, where effects are parented.
        engine::GameObject* fx = g->trash->transform()->GetChild(g->trash->transform()->childCount() - 1)->gameObject();
        auto* smoke = SystemAt(fx, "Smoke");
        // Copied before the recolouring, as `auto` drops references; reading them only afterwards
        // would compare the keys with themselves.
        const auto smokeAlphas = smoke->colorOverLifetime.color.gradient.alphaKeys;
        const auto sparksAlphas = SystemAt(fx, "Sparks")->colorOverLifetime.color.gradient.alphaKeys;
        vfx->SetColorAll(fx, blue);
        EXPECT_EQ(SystemAt(fx, "Sparks")->main.startColor.color, engine::Color(1, 1, 1, 0.8f)) << "white stays white";
        EXPECT_EQ(smoke->main.startColor.color, engine::Color(0, 0, 1, 0.4f)) << "blue with its own alpha";
        EXPECT_EQ(SystemAt(fx, "")->main.startColor.color, engine::Color(0, 0, 1, 0.9f));
        struct Case { const char* path; std::vector<float> times; std::vector<engine::Gradient::AlphaKey> alphas; } cases[] = {
            {"Sparks", {0, 1}, sparksAlphas}, {"Smoke", {0, 0.3f, 1}, smokeAlphas}, {"", {0, 1}, sparksAlphas}};
        for (auto& c : cases) {
            SCOPED_TRACE(c.path);
            const auto& over = SystemAt(fx, c.path)->colorOverLifetime.color;
            ASSERT_EQ(over.mode, Mode::Gradient);
            // The colour keys turn blue yet keep their number and times, three for the smoke at 0,
            // 0.3 and 1, so what still varies over the lifetime is the alpha.
            ASSERT_EQ(over.gradient.colorKeys.size(), c.times.size());
            for (size_t i = 0; i < c.times.size(); ++i) {
                EXPECT_EQ(over.gradient.colorKeys[i].color, blue);
                EXPECT_FLOAT_EQ(over.gradient.colorKeys[i].time, c.times[i]);
            }
            EXPECT_EQ(over.gradient.alphaKeys, c.alphas);
        }
        // A colour over lifetime that is not a gradient is left alone.
        auto* plain = SystemAt(fx, "Plain");
        EXPECT_EQ(plain->colorOverLifetime.color.mode, Mode::Color);
        EXPECT_EQ(plain->colorOverLifetime.color.color, engine::Color(1, 0, 0, 1));
        EXPECT_EQ(plain->main.startColor.color, engine::Color(0, 0, 1, 1));
        // Inactive systems are not touched.
        EXPECT_EQ(SystemAt(fx, "Hidden")->main.startColor.color, engine::Color(0, 1, 0, 0.3f));
        EXPECT_EQ(SystemAt(fx, "Hidden")->colorOverLifetime.color.gradient.colorKeys[0].color, engine::Color(1, 0.9f, 0.2f, 1));
        vfx->SetColorAll(nullptr, blue);   // nothing to recolour
    }
    {
        SCOPED_TRACE("PlayVfxWithColor");
        vfx->PlayVfxWithColor(tpl, at, id, 2, blue);
        engine::GameObject* fx = g->trash->transform()->GetChild(g->trash->transform()->childCount() - 1)->gameObject();
        EXPECT_EQ(fx->transform()->position(), at);
        EXPECT_EQ(fx->transform()->localScale(), engine::Vector3(2));
        struct Case { const char* path; engine::Color want; } cases[] = {
            {"", {0, 0, 1, 0.9f}}, {"Sparks", {0, 0, 1, 0.8f}}, {"Smoke", {0, 0, 1, 0.4f}}, {"Plain", {0, 0, 1, 1}}, {"Hidden", {0, 1, 0, 0.3f}}};
        for (auto& c : cases) EXPECT_EQ(SystemAt(fx, c.path)->main.startColor.color, c.want) << c.path;
        // Only the start colour changes.
        EXPECT_EQ(SystemAt(fx, "Smoke")->colorOverLifetime.color.gradient.colorKeys[0].color, engine::Color(0.3f, 0.3f, 0.3f, 1));
        // Naming a system directly reaches it even when inactive, and the alpha passed in is
        // dropped: 0.1 is given, 0.3 stays.
        vfx->SetColorMain(SystemAt(fx, "Hidden"), engine::Color(1, 0, 0, 0.1f));
        EXPECT_EQ(SystemAt(fx, "Hidden")->main.startColor.color, engine::Color(1, 0, 0, 0.3f));
        vfx->SetColorMain(nullptr, blue);
    }
}

TEST_F(GameTest, HomeEmptiesTrashAndTheOldLevelByTheEndOfTheFrame) {
    Game* g = Launch(1);
    auto splash = engine::Template::FromJson({{"name", "Splash"}}, "Splash");
    g->vfxManager->effects.push_back({"Splash", splash});
    engine::Vector3 p(1, 2, 3);
    g->vfxManager->PlayVfx(g->vfxManager->GetTemplate("Splash"), p, engine::Quaternion(1, 0, 0, 0), 1.5f);
    world().CreateObject("Unit", g->trash->transform());
    world().CreateObject("Unit", g->trash->transform());
    engine::GameObject* fx = g->trash->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(fx->name, "Splash");
    EXPECT_EQ(fx->transform()->position(), p);
    EXPECT_EQ(fx->transform()->localScale(), engine::Vector3(1.5f));

    LogCapture cap;
    EXPECT_EQ(g->vfxManager->GetTemplate("Nope"), nullptr);
    g->vfxManager->PlayVfx(nullptr, p, engine::Quaternion(1, 0, 0, 0), 1);
    EXPECT_TRUE(cap.Contains("VfxManager: no effect named \"Nope\""));

    // A Ref turns false once its object is destroyed, so it can be tested after the frame, when a
    // raw pointer would dangle.
    engine::Ref<Map> old(g->map());
    g->SetState(States::Playing);
    g->SetState(States::Win);
    g->SetState(States::Home);
    EXPECT_EQ(g->trash->transform()->childCount(), 3);   // destruction waits for the end of the frame
    EXPECT_TRUE(old);
    EXPECT_NE(g->map(), old.Get());                       // the new instance exists already
    eng().Frame();
    EXPECT_EQ(g->trash->transform()->childCount(), 0);
    EXPECT_FALSE(old);
    EXPECT_EQ(Levels().size(), 1u);
}

// The shipped game scene over a resource folder that lacks parts of the kit or the levels.
class BrokenDataTest : public GameTest {
protected:
    static json ShippedScene() {
        std::ifstream in(squad_test::SourceResources() + "/Scenes/Game.json");
        return json::parse(in);
    }
    static void SetNumberMaps(json& scene, int n) {
        // Only components on direct children of the Managers root are looked at; if none is a
        // ResourcesManager, the scene is left as it is with no report.
        for (auto& root : scene["roots"])
            if (root.value("name", "") == "Managers")
                for (auto& child : root["children"])
                    for (auto& comp : child["components"])
                        if (comp["type"] == "ResourcesManager") comp["numberMaps"] = n;
    }
    void CopyShipped(const squad_test::TempDir& res, const std::string& rel) {
        std::ifstream in(squad_test::SourceResources() + "/" + rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        res.Write(rel, ss.str());
    }
    // Every file of a shipped folder, its subfolders included.
    void CopyShippedFolder(const squad_test::TempDir& res, const std::string& rel) {
        // The trailing slash counts in base.size(), so cutting that many characters leaves a path
        // relative to the resource root, such as Maps/Map0.json, which CopyShipped expects.
        std::string base = squad_test::SourceResources() + "/";
        for (auto& e : std::filesystem::recursive_directory_iterator(base + rel))
            if (e.is_regular_file()) CopyShipped(res, e.path().string().substr(base.size()));
    }
};

TEST_F(BrokenDataTest, HomeStillRunsWithoutHubLevelTemplatesOrACount) {
    // `hub` and `maps` decide which files are copied, `numberMaps` is written into the scene, and
    // `log` is the message that the gap must cause.
    struct Case { const char* name; bool hub; bool maps; int numberMaps; const char* log; };
    const std::vector<Case> cases = {
        {"no hub template", false, true, 3, "[Tessaron] QXBootstrapper : the hub template \"QXManager\" is missing; the kit does not start"},
        {"no level templates", true, false, 3, "ResourcesManager: level template Maps/Map0 not found"},
        {"no template count", true, true, 0, "ResourcesManager: numberMaps is 0; no level template can be chosen"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case wins a level and so saves level 2; without a reset the next launch would not
        // start at level 1.
        FreshData();
        squad_test::TempDir res("squad-broken");
        json scene = ShippedScene();
        SetNumberMaps(scene, c.numberMaps);
        res.WriteJson("Scenes/Game.json", scene);
        // The rigs, the screens and the interface the scene is made of.
        for (const char* f : {"Player", "Cam", "UI", "City", "Materials", "Sprites/UI", "Sprites/World", "Sprites/Icons", "Sprites/Units", "Sprites/Upgrades", "Screens", "Showcase", "Crowds", "Pickups", "Protesters", "Animators", "Units", "Effects", "Weapons",
                              "Sounds/Vehicle", "Bonuses", "Chests",
                              "Sprites/Skins", "Sprites/I18n", "I18n", "I18nBase"})
            CopyShippedFolder(res, f);
        if (c.hub)
            for (const char* f : {"QXManager.json", "QXConfigData.json", "Kit/SoundElement.json"}) CopyShipped(res, f);
        if (c.maps)
            for (const char* f : {"Maps/Map0.json", "Maps/Map1.json", "Maps/Map2.json"}) CopyShipped(res, f);

        // Set up before Launch, because the messages appear during boot and the first frame.
        LogCapture cap;
        Game* g = Launch(1, {}, res.path);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->state(), States::Home);
        EXPECT_TRUE(cap.Contains(c.log)) << c.log;
        // A count without templates is as little use as templates without a count: of the three
        // cases only the one without the hub has a level.
        bool level = c.maps && c.numberMaps > 0;
        EXPECT_EQ(Levels().size(), level ? 1u : 0u);
        EXPECT_EQ(g->map() != nullptr, level);
        // The rest of the Home action ran.
        EXPECT_TRUE(Shown(g->menuHome.Get()));
        EXPECT_TRUE(Shown(Home(g)->bPlay.Get())) << "level 1: the bonus offer closed at once";

        // A whole round goes through without a crash.
        g->SetState(States::Playing);
        g->SetState(States::Win);
        g->SetState(States::Home);
        g->SetState(States::Playing);
        g->SetState(States::Lose);
        eng().Frames(3);
        // One win takes the level from 1 to 2 and the loss adds nothing; the level advances even
        // when the hub is absent.
        EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), 2);
        if (!c.hub) {
            // The round goes through five state changes, yet the hub's absence is reported just
            // once.
            EXPECT_EQ(cap.Count("Game: the kit hub is not set"), 1);
        } else {
            // No clips in this folder: the effects are reported, not played.
            EXPECT_TRUE(cap.Contains("[SOUNDMANAGER] EFFECT NOT FOUND Win"));
        }
    }
}

} // namespace
