/*
 * Checks the component base classes on a live engine: how service references get filled, when
 * delayed calls run or drop, what teardown, singletons, menus and modules do, and how keyboard
 * input reaches its action. The probe classes record their callbacks in file-level counters, which
 * outlive engine restarts and so are zeroed before counting. Scenes are assembled as JSON with
 * components given by type name, so the probes are registered with the engine. BaseTest starts an
 * engine for each test, and loops that need untouched state call Start() again.
 */
#include <cmath>
#include <memory>

#include "engine/app/script.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/template.h"
#include "engine/ui/keyboard.h"
#include "game/a_menu.h"
#include "game/cam.h"
#include "game/data_manager.h"
#include "game/game.h"
#include "game/i_singleton.h"
#include "game/module.h"
#include "game/player.h"
#include "game/resources_manager.h"
#include "kit/base_manager.h"
#include "kit/qx_bootstrapper.h"
#include "squad_harness.h"

using engine::Prefs;
using nlohmann::json;

namespace {

int g_teardowns = 0;

class TeardownProbe : public QXBehaviour {
protected:
    void OnDestroyNotQuitting() override { ++g_teardowns; }
};
class KitTeardownProbe : public BaseManager {
protected:
    void OnDestroyNotQuitting() override { ++g_teardowns; }
};

// Lives outside the engine, so its listener count can be read after the singleton is gone.
// TestSingleton subscribes with itself as owner and never unsubscribes; the count must still drop
// to 0 when it is destroyed.
engine::Event<int> g_bus;
int g_singletonAwakes = 0, g_singletonDestroys = 0;

class TestSingleton : public ISingleton<TestSingleton> {
protected:
    void OnSingletonAwake() override {
        ++g_singletonAwakes;
        g_bus.Add(this, [](int) {});
    }
    void OnSingletonDestroy() override { ++g_singletonDestroys; }
};
using TestSingletonBase = ISingleton<TestSingleton>;

class TestMenu : public AMenu {};

class TestModule : public Module {
public:
    using Module::GetFloat;
    using Module::GetInt;
    using Module::GetString;
    using Module::SetFloat;
    using Module::SetInt;
    using Module::SetString;
};

} // namespace

ENGINE_REGISTER_COMPONENT(TeardownProbe, QXBehaviour)
ENGINE_REGISTER_COMPONENT(KitTeardownProbe, BaseManager)
ENGINE_REGISTER_COMPONENT(TestSingletonBase, Module)
ENGINE_REGISTER_COMPONENT(TestSingleton, TestSingletonBase)
ENGINE_REGISTER_COMPONENT(TestMenu, AMenu)
ENGINE_REGISTER_COMPONENT(TestModule, Module)

namespace {

json Obj(const std::string& name, std::vector<std::string> types, json children = json::array(), bool active = true) {
    // Starts as an explicit array: a default json value is null, which an object without
    // components would then carry.
    json comps = json::array();
    for (auto& t : types) comps.push_back({{"type", t}});
    return {{"name", name}, {"active", active}, {"components", comps}, {"children", children}};
}

std::string OwnerName(engine::Component* c) { return c ? c->gameObject()->name : "-"; }

class BaseTest : public squad_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Start();
        g_teardowns = 0;
    }
    std::vector<std::string> Services() {
        return {OwnerName(QXBehaviour::GAME.Get()), OwnerName(QXBehaviour::DATAMANAGER.Get()),
                OwnerName(QXBehaviour::RESOURCESMANAGER.Get()), OwnerName(QXBehaviour::PLAYER.Get()),
                OwnerName(QXBehaviour::CAM.Get())};
    }
};

TEST(ExecutionOrderTest, TheKitsTableReachesTheClassesOfTheLayersAbove) {
    QXBootstrapper::ApplyExecutionOrder();
    const std::vector<std::pair<std::string, int>> expected = {
        {"AnalyticsManager", -15}, {"MmpManager", -15}, {"AdsManager", -10}, {"DataManager", -1},
        {"ResourcesManager", -1},  {"Game", 0},         {"Player", 0},
    };
    auto& reg = engine::ComponentRegistry::Get();
    for (auto& [name, order] : expected) {
        const engine::ComponentType* t = reg.Find(name);
        // Stops the test on an unknown name, since the next line dereferences the pointer.
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(reg.SetupOrderOf(*t), order) << name;
    }
}

TEST_F(BaseTest, RootWalkFillsEachServiceWithTheFirstFoundInRootOrder) {
    struct Case {
        const char* name;
        json roots;
        std::vector<std::string> expected;   // GAME, DATAMANAGER, RESOURCESMANAGER, PLAYER, CAM
    };
    // In the second case R1 supplies GAME and its inactive child X supplies DATAMANAGER. Under R2
    // the walk goes down through inactive A to Y before reaching Z, so PLAYER is Y and Z is left
    // with CAM. R3 still provides RESOURCESMANAGER, but its Game comes too late.
    const std::vector<Case> cases = {
        {"all in the first root; the second is never used",
         {Obj("R1", {}, {Obj("G", {"Game"}), Obj("D", {"DataManager"}), Obj("RM", {"ResourcesManager"}), Obj("P", {"Player"}),
                         Obj("C", {"Cam"})}),
          Obj("R2", {"Game", "DataManager", "Player"})},
         {"G", "D", "RM", "P", "C"}},
        {"spread over roots, root first, pre-order, inactive included",
         {Obj("R1", {"Game"}, {Obj("X", {"DataManager"}, json::array(), false)}),
          Obj("R2", {}, {Obj("A", {}, {Obj("Y", {"Player"})}, false), Obj("Z", {"Player", "Cam"})}),
          Obj("R3", {"Game", "ResourcesManager"})},
         {"R1", "X", "R3", "Y", "Z"}},
        {"a service the scene lacks stays unset",
         {Obj("R1", {"Game", "DataManager", "ResourcesManager", "Player"})},
         {"R1", "R1", "R1", "R1", "-"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        ASSERT_TRUE(LoadSceneJson({{"scene", "Walk"}, {"roots", c.roots}}));
        EXPECT_EQ(Services(), c.expected);
    }

    // The missing one is found by the next creation step; the others stay.
    world().CreateObject("LateCam")->AddComponent<Cam>();
    // Continues in the world of the last case, so that row has to stay last: it leaves the camera
    // unset and the other four filled.
    EXPECT_EQ(Services(), (std::vector<std::string>{"R1", "R1", "R1", "R1", "LateCam"}));
}

TEST_F(BaseTest, SurvivorsAreNotSearchedAndDestroyedServicesAreFoundAgain) {
    auto* kept = world().CreateObject("Kept");
    kept->SetActive(false);
    engine::DontDestroyOnLoad(kept);
    // Kept holds a Game before the scene is loaded and survives the load, yet GAME must name A:
    // the search covers the loaded scene's roots, not survivors.
    kept->AddComponent<Game>();
    ASSERT_TRUE(LoadSceneJson({{"scene", "S"},
                               {"roots", {Obj("A", {"Game", "DataManager", "ResourcesManager", "Player", "Cam"}), Obj("B", {"Game"})}}}));
    EXPECT_EQ(OwnerName(QXBehaviour::GAME.Get()), "A");

    engine::DestroyImmediate(world().Find("A")->GetComponent<Game>());
    EXPECT_FALSE(QXBehaviour::GAME);
    // Adding a Shortcut to an unrelated object is enough to start a new search. A has no Game
    // left, so the next in root order is B.
    world().CreateObject("Later")->AddComponent<Shortcut>();
    EXPECT_EQ(OwnerName(QXBehaviour::GAME.Get()), "B");
}

TEST_F(BaseTest, EveryCreationStepRefreshesTheHubReference) {
    QXBootstrapper::ExecuteQXManager();
    QXManager* first = QXManager::instance.Get();
    world().CreateObject("One")->AddComponent<Shortcut>();
    EXPECT_EQ(QXBehaviour::QXMANAGER.Get(), first);

    engine::DestroyImmediate(first->gameObject());
    EXPECT_FALSE(QXBehaviour::QXMANAGER);
    QXBootstrapper::ExecuteQXManager();
    world().CreateObject("Two")->AddComponent<Shortcut>();
    EXPECT_EQ(QXBehaviour::QXMANAGER.Get(), QXManager::instance.Get());
    // Needed beside the comparison above, which would also hold if both references were empty.
    EXPECT_TRUE(QXBehaviour::QXMANAGER);
}

TEST_F(BaseTest, DelayedCallsBelongToTheirComponent) {
    struct Case {
        const char* name;
        float delay;
        bool unscaled;
        std::function<void(Shortcut*)> after;   // applied right after the request
        double timeScale;
        double wait;                             // real seconds advanced
        bool runs;
    };
    // The dropped cases wait 2 s for a delay of 1 s, so a call that survived would have had time
    // to run. The delayed cases that do run wait just past their delay, 1.05 s for 1 and 1.55 s
    // for 1.5, to leave room for the frame step.
    const std::vector<Case> cases = {
        {"delay 0 runs on a later frame", 0, false, nullptr, 1, 1.0 / 60, true},
        {"object deactivated: dropped", 1, false, [](Shortcut* s) { s->gameObject()->SetActive(false); }, 1, 2, false},
        {"component disabled: kept", 1, false, [](Shortcut* s) { s->SetEnabled(false); }, 1, 1.05, true},
        {"component destroyed: dropped", 1, false, [](Shortcut* s) { engine::Destroy(s); }, 1, 2, false},
        {"time scale 0 holds game time", 1.5f, false, nullptr, 0, 3, false},
        {"real time runs on at time scale 0", 1.5f, true, nullptr, 0, 1.55, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* go = world().CreateObject(c.name);
        auto* s = go->AddComponent<Shortcut>();
        // Shared with the call: a call still waiting after its case must not
        // write to a flag that is gone.
        auto ran = std::make_shared<bool>(false);
        s->InvokeCallback(c.delay, [ran] { *ran = true; }, c.unscaled);
        if (c.after) c.after(s);
        // No frame has passed yet, so even a delay of 0 must not have run inside InvokeCallback
        // itself.
        EXPECT_FALSE(*ran);
        // Set after the request, so a scaled wait has to follow the current time scale, not the
        // one in force when it was made.
        engine::Time::SetTimeScale(c.timeScale);
        eng().Advance(c.wait);
        EXPECT_EQ(*ran, c.runs);
        engine::Time::SetTimeScale(1);
        engine::DestroyImmediate(go);
    }
    // A wait held by time scale 0 completes once scaled time runs again.
    auto* s = world().CreateObject("Held")->AddComponent<Shortcut>();
    bool ran = false;
    s->InvokeCallback(1.5f, [&ran] { ran = true; }, false);
    engine::Time::SetTimeScale(0);
    eng().Advance(2);
    engine::Time::SetTimeScale(1);
    // The 2 s at scale 0 counted nothing, so 1.4 s of the 1.5 s have now passed; the next 0.15 s
    // bring it to 1.55 and the call runs.
    eng().Advance(1.4);
    EXPECT_FALSE(ran);
    eng().Advance(0.15);
    EXPECT_TRUE(ran);
}

TEST_F(BaseTest, ScreenScalesUseTheReferenceLayout) {
    engine::Device::SetScreenSize(1080, 2340);
    EXPECT_NEAR(QXBehaviour::ScreenScaleH(), 0.8705f, 1e-4);
    EXPECT_NEAR(QXBehaviour::ScreenScaleW(), 1080.f / 1248.f, 1e-6);
}

TEST_F(BaseTest, TeardownRunsOnlyWhenNotQuitting) {
    for (const char* type : {"TeardownProbe", "KitTeardownProbe"}) {
        SCOPED_TRACE(type);
        g_teardowns = 0;
        Start();
        // Three probes: one destroyed in play and two left at quit, one of those inactive. The
        // count must be 1 after the frame and stay 1 after Stop(); it would grow if quitting ran
        // the hook.
        auto* a = Spawn(Obj("Destroyed", {type}));
        Spawn(Obj("ActiveAtQuit", {type}));
        auto* inactive = Spawn(Obj("InactiveAtQuit", {type}));
        inactive->SetActive(false);   // created, then no quit step reaches it
        engine::Destroy(a);
        eng().Frame();
        EXPECT_EQ(g_teardowns, 1);
        Stop();
        EXPECT_EQ(g_teardowns, 1);
    }
}

TEST_F(BaseTest, DuplicateSingletonStopsAfterTheSingletonStep) {
    g_singletonAwakes = g_singletonDestroys = 0;
    auto* first = Spawn(Obj("First", {"TestSingleton"}))->GetComponent<TestSingleton>();
    // The object is kept beside the component pointer: the duplicate component is removed during
    // the next frame, after which dup must not be used, while its object lives on.
    auto* dupObject = Spawn(Obj("Second", {"TestSingleton"}));
    auto* dup = dupObject->GetComponent<TestSingleton>();
    EXPECT_EQ(TestSingleton::Instance(), first);
    EXPECT_TRUE(dup->isDuplicate());
    EXPECT_FALSE(dup->enabled());
    EXPECT_EQ(g_singletonAwakes, 1);
    EXPECT_EQ(g_bus.Count(), 1u);   // no listener from the duplicate

    eng().Frame();
    EXPECT_EQ(dupObject->GetComponent<TestSingleton>(), nullptr);   // removed at the end of the frame
    EXPECT_EQ(TestSingleton::Instance(), first);
    // The duplicate never got past the singleton step, so its removal must neither call the
    // destroy hook nor free the slot that first holds.
    EXPECT_EQ(g_singletonDestroys, 0);

    engine::Destroy(first->gameObject());
    eng().Frame();
    EXPECT_EQ(TestSingleton::Instance(), nullptr);
    EXPECT_EQ(g_singletonDestroys, 1);
    EXPECT_EQ(g_bus.Count(), 0u);

    auto* next = Spawn(Obj("Next", {"TestSingleton"}))->GetComponent<TestSingleton>();
    EXPECT_EQ(TestSingleton::Instance(), next);
    next->ResetInstance();
    EXPECT_EQ(TestSingleton::Instance(), nullptr);
}

TEST_F(BaseTest, MenusShowAndHideTheirObject) {
    auto* menu = Spawn(Obj("Menu", {"TestMenu"}))->GetComponent<TestMenu>();
    bool ran = false;
    // 4 s pass before Hide and 7 s after Display, 11 s against a delay of 10, so a call that lived
    // through the hiding would have run by the end.
    menu->InvokeCallback(10, [&ran] { ran = true; }, false);
    eng().Advance(4);
    menu->Hide();
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    menu->Display();
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    eng().Advance(7);
    EXPECT_FALSE(ran);   // hiding the screen dropped its delayed call
}

TEST_F(BaseTest, ModulesUseRawKeys) {
    auto* m = world().CreateObject("M")->AddComponent<TestModule>();
    m->SetInt("COINS", 5);
    m->SetFloat("BONUSSpeed", 2.5f);
    m->SetString("SKIN", "Red");
    // Read through Prefs rather than the module, so a key altered alike on writing and reading
    // would show up; the next line rules out a trailing 1.
    EXPECT_EQ(Prefs::GetInt("COINS", 0), 5);
    EXPECT_FALSE(Prefs::HasKey("COINS1"));
    EXPECT_EQ(m->GetFloat("BONUSSpeed", 0), 2.5f);
    EXPECT_EQ(m->GetString("SKIN", ""), "Red");
    EXPECT_EQ(m->GetInt("absent", -4), -4);
}

} // namespace

namespace {

// Runs a script to its end, one frame per step, then two more frames.
void RunScript(engine::Engine& eng, const std::string& text) {
    auto runner = engine::ScriptRunner::FromText(text);
    // A script that never ends is cut off after 1000 frames, without failing here.
    for (int guard = 0; guard < 1000 && runner->BeforeFrame(eng); ++guard) eng.Frame();
    eng.Frames(2);
}

} // namespace

TEST_F(BaseTest, KeyboardActionRunsOnlyWhenDone) {
    using Kind = engine::TouchScreenKeyboardType;
    struct Case {
        const char* name;
        const char* script;
        int limit;
        std::vector<std::string> want;
    };
    // In the edited case Backspace turns abcd into abc and X follows. With a limit of 4, abcdef is
    // cut to abcd and gh finds no room. A limit of 0 means none, as hello world with its 11
    // characters passes whole.
    const std::vector<Case> cases = {
        {"done", "type hello world\nkey Return\n", 0, {"hello world"}},
        {"edited, then done", "type abcd\nkey Backspace\ntype X\nkey Return\n", 0, {"abcX"}},
        {"character limit", "type abcdef\ntype gh\nkey Return\n", 4, {"abcd"}},
        {"cancelled", "type abc\nkey Escape\n", 0, {}},
        {"still open", "type abc\n", 0, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = world().CreateObject(c.name)->AddComponent<Shortcut>();
        std::vector<std::string> got;
        s->OpenKeyboard([&got](const std::string& t) { got.push_back(t); }, "", Kind::Default, true, false, false, false, "Name", c.limit);
        ASSERT_TRUE(s->_keyboard);
        RunScript(eng(), c.script);
        EXPECT_EQ(got, c.want);
        // The still open case ends with a live keyboard whose action refers to got. It is
        // cancelled here and given two frames while got still exists; after Escape in the script
        // the keyboard is already inactive.
        if (c.want.empty() && s->_keyboard->active()) engine::Input::KeyPress("Escape");
        eng().Frames(2);
    }
}

TEST_F(BaseTest, AReplacedKeyboardNeverRunsItsAction) {
    using Kind = engine::TouchScreenKeyboardType;
    auto* a = world().CreateObject("A")->AddComponent<Shortcut>();
    auto* b = world().CreateObject("B")->AddComponent<Shortcut>();
    std::vector<std::string> got;
    // The inner lambda refers to got itself, not to the outer lambda's capture, so the returned
    // action stays valid; who points to a string literal.
    auto record = [&got](const char* who) { return [&got, who](const std::string& t) { got.push_back(std::string(who) + ":" + t); }; };
    // Another component's keyboard takes the focus from A's.
    a->OpenKeyboard(record("a1"), "", Kind::Default, true, false, false, false, "", 0);
    RunScript(eng(), "type one\n");
    b->OpenKeyboard(record("b"), "", Kind::Default, true, false, false, false, "", 0);
    EXPECT_EQ(a->_keyboard->status(), engine::TouchScreenKeyboard::Status::LostFocus);
    // A second keyboard of the same component replaces the first.
    a->OpenKeyboard(record("a2"), "start ", Kind::Default, true, false, false, false, "", 0);
    EXPECT_EQ(b->_keyboard->status(), engine::TouchScreenKeyboard::Status::LostFocus);
    RunScript(eng(), "type two\nkey Return\n");
    // One entry shows that neither a1 nor b ran. The text is the initial start plus the typed two;
    // what was typed for a1 is not carried over.
    EXPECT_EQ(got, std::vector<std::string>{"a2:start two"});
    // The overlay went with the keyboard.
    eng().Frames(1);
    EXPECT_EQ(world().Find("TouchScreenKeyboard"), nullptr);
}

TEST_F(BaseTest, SecureKeyboardTextStaysOutOfTheLogAndTheDump) {
    engine::LogCapture cap;
    auto* s = world().CreateObject("Login")->AddComponent<Shortcut>();
    std::string got;
    s->OpenKeyboard([&got](const std::string& t) { got = t; }, "", engine::TouchScreenKeyboardType::Default, false, false, true, false,
                    "Password", 0);
    // Return is not pressed yet, so the keyboard is open and its entry box is part of the dump.
    auto runner = engine::ScriptRunner::FromText("type s3cr3t!\nframes 2\n");
    for (int guard = 0; guard < 100 && runner->BeforeFrame(eng()); ++guard) eng().Frame();
    const std::string dump = engine::DumpWorld(world()).dump();
    EXPECT_EQ(dump.find("s3cr3t"), std::string::npos);
    // The quotes make the count exact: seven typed characters, seven stars.
    EXPECT_NE(dump.find("\"*******\""), std::string::npos) << "the entry box shows one star per character";
    RunScript(eng(), "key Return\n");
    EXPECT_EQ(got, "s3cr3t!");
    for (auto& l : cap.Lines()) EXPECT_EQ(l.text.find("s3cr3t"), std::string::npos) << l.text;
}
