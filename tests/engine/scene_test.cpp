/*
 * Checks how scenes and templates written as JSON become live objects, and how those objects end.
 * SceneTest writes small files into a temporary folder, starts an engine with that folder as its
 * resource root, and the tests load scenes or instantiate templates from it. The components
 * declared here are registered by name so that the JSON can ask for them, and their reflected
 * fields are what the JSON sets. QuitWatcher records its callbacks in g_seen, which SetUp empties
 * once the engine is up. Failing loads are checked through the log text as well as the missing
 * object.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/codecs.h"
#include "engine/data/named_enum.h"
#include "engine/data/template.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Shared by all QuitWatcher objects, in the order their callbacks ran; a test that reads it relies
// on SetUp having cleared it.
std::vector<std::string> g_seen;

// Base and Derived carry no data: the lookup and override tests only need a component that is also
// another component by inheritance.
class Base : public Component {};
class Derived : public Base {};
class Counts : public Component {
public:
    // The defaults 3 and 9 differ from zero so that a field the JSON leaves out can be recognised:
    // setting only small to 255 must leave count at 3.
    int count = 3;
    uint8_t small = 9;
    static void Reflect(TypeBuilder<Counts>& t) { t.Field("count", &Counts::count).Field("small", &Counts::small); }
};
// Tier gets no registered names and is bounded only by int8_t, -128 to 127. Shade is named below
// and has a gap between 0 and 5, so a number such as 3 fits the type but is no value of it.
enum class Tier : int8_t { Low, High };
enum class Shade { Light = 0, Dark = 5 };

} // namespace

namespace engine {
ENGINE_NAMED_ENUM(Shade, {"Light", Shade::Light}, {"Dark", Shade::Dark})
}

namespace {

class Kinds : public Component {
public:
    Tier tier = Tier::Low;
    Shade shade = Shade::Light;
    static void Reflect(TypeBuilder<Kinds>& t) { t.Field("tier", &Kinds::tier).Field("shade", &Kinds::shade); }
};
class Spawner : public Component {
public:
    // Given in the JSON as a resource path; the shared pointer keeps the template alive for as
    // long as the component lives.
    std::shared_ptr<Template> unit;
    static void Reflect(TypeBuilder<Spawner>& t) { t.Field("unit", &Spawner::unit); }
};
// The suffix is the quitting flag at the moment of the call, "+" when set, so one string shows
// both the order of the steps and the state they ran in.
class QuitWatcher : public Component {
public:
    void OnApplicationQuit() override { g_seen.push_back("quit:" + name() + (Application::isQuitting() ? "+" : "-")); }
    void OnDestroy() override { g_seen.push_back("destroy:" + name() + (Application::isQuitting() ? "+" : "-")); }
};

} // namespace

// The second argument names the parent type, matching the C++ inheritance; Derived therefore names
// Base, not Component.
ENGINE_REGISTER_COMPONENT(Base, Component)
ENGINE_REGISTER_COMPONENT(Derived, Base)
ENGINE_REGISTER_COMPONENT(QuitWatcher, Component)
ENGINE_REGISTER_COMPONENT(Counts, Component)
ENGINE_REGISTER_COMPONENT(Kinds, Component)
ENGINE_REGISTER_COMPONENT(Spawner, Component)

namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/squad-scene-XXXXXX";
        root_ = mkdtemp(tmpl);
        // Made before the first Write, since opening an output file does not create its folder.
        fs::create_directories(root_ + "/Scenes");
        Write("Scenes/One", R"({"scene":"One","roots":[{"name":"A","components":[{"type":"QuitWatcher"}]},{"name":"B"}]})");
        Write("Scenes/Two", R"({"scene":"Two","roots":[{"name":"C"}]})");
        Write("Hub", R"({"name":"Hub","components":[{"type":"QuitWatcher"}]})");
        EngineOptions o;
        o.resourceRoot = root_;
        engine_ = std::make_unique<Engine>(o);
        g_seen.clear();
    }
    void TearDown() override {
        // The engine goes before its resource root is deleted, so nothing it does while shutting
        // down finds the folder gone.
        engine_.reset();
        fs::remove_all(root_);
    }
    // Takes the path as resources are named, without extension: "Scenes/One" becomes
    // Scenes/One.json under the root.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root_ + "/" + path + ".json") << text; }
    std::vector<std::string> RootNames() {
        std::vector<std::string> n;
        for (auto* r : engine_->world().Roots()) n.push_back(r->name);
        return n;
    }
    std::string root_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(SceneTest, SurvivorsOutliveSceneLoadsAndAreNotSceneRoots) {
    GameObject* hub = InstantiateTemplate("Hub");
    ASSERT_NE(hub, nullptr);
    DontDestroyOnLoad(hub);
    ASSERT_TRUE(engine_->LoadScene("Scenes/One"));
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"A", "B"}));
    // A Ref can be tested after its object is destroyed, which a plain pointer does not allow.
    Ref<GameObject> a(engine_->world().Find("A"));
    ASSERT_TRUE(engine_->LoadScene("Scenes/Two"));
    EXPECT_FALSE(a) << "scene roots go with their scene";
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"C"}));
    ASSERT_EQ(engine_->world().Survivors().size(), 1u);
    // The same object is still there, not a copy made for the new scene.
    EXPECT_EQ(engine_->world().Survivors()[0], hub);
    EXPECT_FALSE(engine_->LoadScene("Scenes/Missing"));
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"C"})) << "a missing scene changes nothing";
}

TEST_F(SceneTest, ComponentLookupIsPreOrderIsAAndHonoursInactive) {
    // The inactive branch comes first on purpose: a search that forgot to skip it would stop at
    // "off" instead of reaching "deep".
    GameObject* root = Template::FromJson(Json::parse(R"({"name":"r","children":[
        {"name":"off","active":false,"components":[{"type":"Derived"}]},
        {"name":"on","children":[{"name":"deep","components":[{"type":"Base"},{"type":"Derived"}]}]}]})"), "t")->Instantiate(engine_->world());
    ASSERT_NE(root, nullptr);
    Base* active = root->GetComponentInChildren<Base>();
    Base* any = root->GetComponentInChildren<Base>(true);
    EXPECT_EQ(active->gameObject()->name, "deep");
    // typeid looks at the dynamic type, so this tells the Base on "deep" from the Derived beside
    // it, which would also satisfy the lookup.
    EXPECT_EQ(typeid(*active), typeid(Base)) << "first component of the object in component order";
    // With inactive objects included, "off" is visited first, and its Derived counts as a Base.
    EXPECT_EQ(any->gameObject()->name, "off");
    // Three are the Derived on "off" plus the Base and the Derived on "deep"; without inactive
    // objects only one Derived is left.
    EXPECT_EQ(root->GetComponentsInChildren<Base>(true).size(), 3u);
    EXPECT_EQ(root->GetComponentsInChildren<Derived>().size(), 1u);
}

TEST_F(SceneTest, OverridesReachComponentsBelowAnInstancesRoot) {
    Write("Rig", R"({"name":"Rig","components":[{"type":"Derived"}],"children":[{"name":"Car","children":[{"name":"Body","components":[{"type":"Base"}]}]}]})");
    // An override key is a component type, with an optional child path before it. The plain key
    // "Base" has to reach the root's Derived, so the type is matched through inheritance.
    Write("Scenes/Three", R"({"scene":"Three","roots":[{"name":"Stick"},
        {"template":"Rig","overrides":{"Base":{"enabled":false},"Car/Body/Base":{"enabled":false}}}]})");
    Write("Scenes/Four", R"({"scene":"Four","roots":[{"template":"Rig","overrides":{"Car/Nothing/Base":{}}}]})");
    ASSERT_TRUE(engine_->LoadScene("Scenes/Three"));
    auto roots = engine_->world().Roots();
    ASSERT_EQ(roots.size(), 2u);
    GameObject* rig = roots[1];
    EXPECT_FALSE(rig->GetComponent<Derived>()->enabled()) << "a root component, by type";
    EXPECT_FALSE(rig->transform()->Find("Car/Body")->gameObject()->GetComponent<Base>()->enabled()) << "one below the root, by path";
    // Starts after scene Three has loaded, so only messages from loading Four are looked at.
    LogCapture cap;
    engine_->LoadScene("Scenes/Four");
    EXPECT_TRUE(cap.ContainsSubstring("overrides.Car/Nothing/Base")) << "a path that leads nowhere is a load error";
}

// The templates a scene is built from are let go once it stands; one a
// component keeps (to build more later) stays the same asset; one held
// elsewhere stays too; one let go loads again, the same, when asked for.
TEST_F(SceneTest, TemplatesASceneWasBuiltFromAreLetGoOnceItStands) {
    Write("Screen", R"({"name":"Screen","children":[{"name":"Panel","components":[{"type":"Counts","count":7}]}]})");
    Write("Unit", R"({"name":"Unit","components":[{"type":"Counts","count":2}]})");
    Write("Held", R"({"name":"Held"})");
    Write("Scenes/Five", R"({"scene":"Five","roots":[{"template":"Screen"},{"template":"Held"},
        {"name":"Spawner","components":[{"type":"Spawner","unit":"Unit"}]}]})");
    // This shared pointer stands for an outside holder and must live through the scene load for
    // the comparison below to mean anything.
    auto held = Resources::Load<Template>("Held");
    // The shared pointer returned by Load dies with this statement, so the weak pointer shows
    // whether anything else still holds the template.
    std::weak_ptr<Template> screen = Resources::Load<Template>("Screen");
    EXPECT_FALSE(screen.expired()) << "cached until a scene is built";
    ASSERT_TRUE(engine_->LoadScene("Scenes/Five"));
    EXPECT_TRUE(screen.expired()) << "nothing holds the screen's template once built";
    // Equal pointers mean the same asset was handed out, not a second one read from the file.
    EXPECT_EQ(Resources::Load<Template>("Held"), held);
    auto* spawner = engine_->world().Find("Spawner")->GetComponent<Spawner>();
    ASSERT_TRUE(spawner->unit);
    EXPECT_EQ(Resources::Load<Template>("Unit"), spawner->unit) << "kept by the component: the same asset";
    GameObject* unit = Instantiate(spawner->unit);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetComponent<Counts>()->count, 2);
    // The template expired above, so this has to load it anew; the count of 7 shows that its
    // contents came back.
    GameObject* again = InstantiateTemplate("Screen");
    ASSERT_NE(again, nullptr) << "read again when asked for";
    EXPECT_EQ(again->transform()->Find("Panel")->gameObject()->GetComponent<Counts>()->count, 7);
}

// Both quit callbacks come before either destroy callback, Hub ahead of A in each round, and each
// entry ends in "+" because the flag is already set when the first one runs.
TEST_F(SceneTest, QuitStepsComeFirstThenDestructionWithTheFlagSet) {
    DontDestroyOnLoad(InstantiateTemplate("Hub"));
    engine_->LoadScene("Scenes/One");
    engine_->Frame();
    engine_->Shutdown();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"quit:Hub+", "quit:A+", "destroy:Hub+", "destroy:A+"}));
}

TEST_F(SceneTest, ReparentingKeepsWorldPose) {
    GameObject* a = engine_->world().CreateObject("a");
    GameObject* b = engine_->world().CreateObject("b");
    a->transform()->SetPosition({1, 2, 3});
    a->transform()->SetRotation(math::Euler(0, 90, 0));
    a->transform()->SetLocalScale(Vector3(2.f));
    b->transform()->SetPosition({5, 0, 0});
    b->transform()->SetRotation(math::Euler(0, 90, 0));
    b->transform()->SetParent(a->transform());
    EXPECT_NEAR(b->transform()->position().x, 5.f, 1e-4);
    EXPECT_NEAR(b->transform()->position().z, 0.f, 1e-4);
    // World scale 1 under a parent scaled by 2 needs a local scale of 0.5.
    EXPECT_NEAR(b->transform()->localScale().x, 0.5f, 1e-5);
    EXPECT_NEAR(math::Angle(b->transform()->rotation(), math::Euler(0, 90, 0)), 0.f, 1e-2);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"a"}));
    // Different Euler triples can describe one rotation, so the round trip is compared by the
    // angle between rotations and not number by number.
    Vector3 e = math::ToEuler(math::Euler(10, 200, 30));
    EXPECT_NEAR(math::Angle(math::Euler(e), math::Euler(10, 200, 30)), 0.f, 1e-2);
}

TEST_F(SceneTest, IntegerFieldsOutOfTheirRangeAreLoadErrors) {
    // For a case that must not load, count and small are not read; otherwise they are the values
    // expected of both fields.
    struct Case { const char* field; Json value; bool loads; int count; int small; };
    // The bounds are tried from both sides: 2147483647 loads and 2147483648 does not, 255 fits
    // small and 256 does not. A fraction is cut, so 7.9 loads as 7. The lowest int is written as
    // -2147483647 - 1 because 2147483648 is no int literal.
    const Case cases[] = {
        {"count", 1e10, false, 0, 0},
        {"count", -1e10, false, 0, 0},
        {"count", 2147483648.0, false, 0, 0},
        {"count", -2147483649.0, false, 0, 0},
        {"count", 1e308, false, 0, 0},
        {"small", 256, false, 0, 0},
        {"small", -1, false, 0, 0},
        {"count", 2147483647, true, 2147483647, 9},
        {"count", -2147483648LL, true, -2147483647 - 1, 9},
        {"count", 7.9, true, 7, 9},
        {"small", 255, true, 3, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        Json j = {{"name", "N"}, {"components", {{{"type", "Counts"}, {c.field, c.value}}}}};
        auto tpl = Template::FromJson(j, "Tests/Counts");
        // One capture per case, so a message from an earlier case cannot satisfy this one.
        LogCapture cap;
        GameObject* go = tpl->Instantiate(engine_->world());
        if (!c.loads) {
            EXPECT_EQ(go, nullptr);
            EXPECT_TRUE(cap.ContainsSubstring("Template Tests/Counts: field 'Counts." + std::string(c.field) + "': integer " +
                                              c.value.dump() + " is out of range"));
            continue;
        }
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->GetComponent<Counts>()->count, c.count);
        EXPECT_EQ(go->GetComponent<Counts>()->small, c.small);
    }
}

// Enum fields given as numbers: one the type cannot hold, or one that is none
// of a named enum's values, is a load error rather than some other value.
TEST_F(SceneTest, EnumNumbersOutsideTheirValuesAreLoadErrors) {
    // A null error means that the case must load; tier and shade are then the values expected,
    // with the field not given staying at its default.
    struct Case { const char* field; Json value; const char* error; Tier tier; Shade shade; };
    const char* names = " is out of range (expected one of: Light, Dark)";
    // Several numbers would look valid if narrowed before the check: cut to 8 bits, 300 becomes 44
    // and -129 becomes 127. Tier accepts 127 without a name for it, while Shade has to match a
    // listed value.
    const Case cases[] = {
        {"tier", 300, " is out of range", Tier::Low, Shade::Light},
        {"tier", -129, " is out of range", Tier::Low, Shade::Light},
        {"tier", 10000000000LL, " is out of range", Tier::Low, Shade::Light},
        {"tier", 18446744073709551615ULL, " is out of range", Tier::Low, Shade::Light},
        {"shade", 3, names, Tier::Low, Shade::Light},
        {"shade", 4294967301LL, names, Tier::Low, Shade::Light},   // 5 once cut to 32 bits
        {"shade", -1, names, Tier::Low, Shade::Light},
        {"tier", 1, nullptr, Tier::High, Shade::Light},
        {"tier", 127, nullptr, static_cast<Tier>(127), Shade::Light},   // the type holds it: flag sets need that
        {"shade", 5, nullptr, Tier::Low, Shade::Dark},
        {"shade", "Dark", nullptr, Tier::Low, Shade::Dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        Json j = {{"name", "N"}, {"components", {{{"type", "Kinds"}, {c.field, c.value}}}}};
        auto tpl = Template::FromJson(j, "Tests/Kinds");
        LogCapture cap;
        GameObject* go = tpl->Instantiate(engine_->world());
        if (c.error) {
            EXPECT_EQ(go, nullptr);
            // The text after the number depends on the field: the named enum also lists its
            // choices, the unnamed one does not.
            EXPECT_TRUE(cap.ContainsSubstring("Template Tests/Kinds: field 'Kinds." + std::string(c.field) + "': enum value " +
                                              c.value.dump() + c.error)) << (cap.Lines().empty() ? "" : cap.Lines()[0].text);
            continue;
        }
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->GetComponent<Kinds>()->tier, c.tier);
        EXPECT_EQ(go->GetComponent<Kinds>()->shade, c.shade);
    }
}

} // namespace
