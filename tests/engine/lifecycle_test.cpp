/*
 * Checks the order in which components are created, enabled, started, updated and destroyed, and
 * the delayed calls, events and JSON templates built on that. Recorder components append a line to
 * one shared list at each step, and the tests compare that list with the expected order. Objects
 * come from templates or directly from the world, and frames are then run by hand. The list
 * outlives a single test, so the fixture empties it before building a new engine. Setup orders are
 * registered by type name before any object exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/codecs.h"
#include "engine/data/template.h"

using namespace engine;

namespace {

// Shared by the recorders in this file. Tests clear it midway to look just at what follows.
std::vector<std::string> g_calls;

// Records each lifecycle step as "<step>:<object name>".
class Recorder : public Component {
public:
    // The entry is written before the hook runs, so whatever the hook causes is listed after this
    // object's own Awake.
    void Awake() override { g_calls.push_back("Awake:" + name()); if (onAwake) onAwake(this); }
    void OnEnable() override { g_calls.push_back("OnEnable:" + name()); }
    void Start() override { g_calls.push_back("Start:" + name()); }
    void Update() override { g_calls.push_back("Update:" + name()); }
    void FixedUpdate() override { g_calls.push_back("FixedUpdate:" + name()); }
    void OnDisable() override { g_calls.push_back("OnDisable:" + name()); }
    void OnDestroy() override { g_calls.push_back("OnDestroy:" + name()); }
    // Has to be set before Awake runs. Tests that use it therefore build the object detached and
    // activate it afterwards.
    std::function<void(Recorder*)> onAwake;
};
// These types add nothing to Recorder. They exist so that a setup order can be attached to each
// type name.
class OrderM20 : public Recorder {};
class OrderM15 : public Recorder {};
class OrderM14 : public Recorder {};
class OrderM10 : public Recorder {};
class OrderM1 : public Recorder {};

// Holds one field of each kind the binding test covers: numbers, text, an object reference, a
// component reference and a list.
class Fielded : public Component {
public:
    int count = 3;
    float speed = 1.5f;
    std::string label = "x";
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    std::vector<int> list;
    // The strings given here are the keys a template may use. A key outside this list makes the
    // load fail, as the "unknown_field" case shows.
    static void Reflect(TypeBuilder<Fielded>& t) {
        t.Field("count", &Fielded::count).Field("speed", &Fielded::speed).Field("label", &Fielded::label)
            .Field("target", &Fielded::target).Field("recorder", &Fielded::recorder).Field("list", &Fielded::list);
    }
};

} // namespace

// Registering makes the type name usable as "type" in a template. The second argument names the
// base class.
ENGINE_REGISTER_COMPONENT(Recorder, Component)
ENGINE_REGISTER_COMPONENT(OrderM20, Recorder)
ENGINE_REGISTER_COMPONENT(OrderM15, Recorder)
ENGINE_REGISTER_COMPONENT(OrderM14, Recorder)
ENGINE_REGISTER_COMPONENT(OrderM10, Recorder)
ENGINE_REGISTER_COMPONENT(OrderM1, Recorder)
ENGINE_REGISTER_COMPONENT(Fielded, Component)

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        auto& r = ComponentRegistry::Get();
        // Lower numbers run earlier: -20 comes before -1, and a plain Recorder, given no order
        // here, comes after them.
        r.SetSetupOrder("OrderM20", -20);
        r.SetSetupOrder("OrderM15", -15);
        r.SetSetupOrder("OrderM14", -14);
        r.SetSetupOrder("OrderM10", -10);
        r.SetSetupOrder("OrderM1", -1);
        g_calls.clear();
        engine_ = std::make_unique<Engine>();
    }
    void TearDown() override { engine_.reset(); }
    World& world() { return engine_->world(); }
    // Gives null when the template is broken, which the error tests rely on.
    GameObject* Load(const Json& j) { return Template::FromJson(j, "test")->Instantiate(world()); }
    // Picks the entries that start with the prefix and strips it, so "Awake:m20" with prefix
    // "Awake:" gives "m20". The order of the list is kept.
    std::vector<std::string> Only(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& c : g_calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
        return out;
    }
    std::unique_ptr<Engine> engine_;
};

TEST_F(LifecycleTest, CreationAndEnablingFollowSetupOrderThenTreeOrder) {
    Load(Json::parse(R"({"name":"root","components":[{"type":"Recorder"}],"children":[
        {"name":"a0","components":[{"type":"Recorder"}]},
        {"name":"m1","components":[{"type":"OrderM1"}]},
        {"name":"m10","components":[{"type":"OrderM10"}]},
        {"name":"m14","components":[{"type":"OrderM14"}],"children":[{"name":"m20","components":[{"type":"OrderM20"}]}]},
        {"name":"m15","components":[{"type":"OrderM15"}]},
        {"name":"off","active":false,"components":[{"type":"OrderM20"}]}
    ]})"));
    // m20 comes first although it is a child of m14, because setup order outranks the tree. root
    // and a0 have no order of their own, so they come last, parent before child. "off" is missing
    // because it is inactive.
    std::vector<std::string> expected = {"m20", "m15", "m14", "m10", "m1", "root", "a0"};
    EXPECT_EQ(Only("Awake:"), expected);
    EXPECT_EQ(Only("OnEnable:"), expected);
    // Every creation step before the first enabling step.
    EXPECT_EQ(g_calls[6], "Awake:a0");
    // Seven objects fill entries 0 to 6 with Awake, so the first OnEnable must be at 7.
    EXPECT_EQ(g_calls[7], "OnEnable:m20");
    // Start is held back until the next frame, where it follows the same order.
    EXPECT_TRUE(Only("Start:").empty());
    engine_->Frame();
    EXPECT_EQ(Only("Start:"), expected);
}

TEST_F(LifecycleTest, InactiveObjectActivatedLaterRunsPendingStepsAtOnce) {
    GameObject* root = Load(Json::parse(R"({"name":"root","children":[
        {"name":"off","active":false,"components":[{"type":"Recorder"}],"children":[{"name":"kid","components":[{"type":"OrderM10"}]}]}]})"));
    EXPECT_TRUE(g_calls.empty());
    GameObject* off = root->transform()->Find("off")->gameObject();
    off->SetActive(true);
    // SetActive has done everything by the time it returns. kid precedes its parent because of its
    // order of -10, and both Awakes come before the first OnEnable.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Awake:kid", "Awake:off", "OnEnable:kid", "OnEnable:off"}));
    g_calls.clear();
    off->SetActive(false);
    EXPECT_EQ(Only("OnDisable:").size(), 2u);
    off->SetActive(true);
    EXPECT_TRUE(Only("Awake:").empty()) << "creation runs once";
    EXPECT_EQ(Only("OnEnable:").size(), 2u);
}

TEST_F(LifecycleTest, InstantiateFromCreationStepRunsItsStepsBeforeReturning) {
    GameObject* parent = world().CreateObject("parent");
    auto* r = parent->AddComponent<Recorder>();
    (void)r;
    g_calls.clear();
    auto child = Template::FromJson(Json::parse(R"({"name":"spawned","components":[{"type":"Recorder"}]})"), "child");
    GameObject* spawnedSeenParent = nullptr;
    // Building the object detached gives time to set the hook; its steps run when ActivateTrees is
    // called.
    GameObject* outer = world().CreateDetached("outer");
    world().AttachLoaded(outer, nullptr);
    auto* rec = outer->AddComponentRaw(std::make_unique<Recorder>(), false);
    static_cast<Recorder*>(rec)->onAwake = [&](Recorder* self) {
        // The new object's Awake and OnEnable must happen inside this call, before "returned" is
        // logged. Its parent is awake but not yet enabled at that point.
        GameObject* s = child->Instantiate(world(), self->transform());
        spawnedSeenParent = s->transform()->parent()->gameObject();
        g_calls.push_back("returned");
    };
    world().ActivateTrees({outer});
    EXPECT_EQ(spawnedSeenParent, outer);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Awake:outer", "Awake:spawned", "OnEnable:spawned", "returned", "OnEnable:outer"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndMayBeRequestedTwice) {
    GameObject* go = world().CreateObject("doomed");
    go->AddComponent<Recorder>();
    Ref<GameObject> ref(go);
    Destroy(go);
    // The second request must not queue a second destruction; the single OnDestroy below proves
    // it.
    Destroy(go);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    engine_->Frame();
    // The reference turns false by itself once the object is gone, so holders can test it instead
    // of keeping a dangling pointer.
    EXPECT_FALSE(ref);
    EXPECT_EQ(Only("OnDestroy:").size(), 1u);
}

TEST_F(LifecycleTest, DestroyImmediateFromCreationStepStopsTheRestOfThatObject) {
    GameObject* go = world().CreateDetached("victim");
    world().AttachLoaded(go, nullptr);
    // The order of -10 puts this component ahead of the plain Recorder on the same object, so the
    // destruction happens before that one is created.
    auto* first = static_cast<Recorder*>(go->AddComponentRaw(std::make_unique<OrderM10>(), false));
    go->AddComponentRaw(std::make_unique<Recorder>(), false);
    GameObject* other = world().CreateDetached("other");
    world().AttachLoaded(other, nullptr);
    other->AddComponentRaw(std::make_unique<Recorder>(), false);
    first->onAwake = [&](Recorder* self) { DestroyImmediate(self->gameObject()); };
    world().ActivateTrees({go, other});
    // Both components would log the name "victim", so a second Awake would show here. The
    // component that never woke gets no OnDestroy, and the next object in the batch still runs
    // normally.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Awake:victim", "OnDestroy:victim", "Awake:other", "OnEnable:other"}));
}

TEST_F(LifecycleTest, FirstFrameStepRunsBeforeFirstPhysicsStep) {
    GameObject* go = world().CreateObject("a");
    go->AddComponent<Recorder>();
    // Removes the Awake and OnEnable entries logged while the component was added.
    g_calls.clear();
    // Two steps of 0.02 s use 0.04 s and leave 0.01 s, too little for a third. The frame therefore
    // logs Start, FixedUpdate twice, then Update.
    engine_->Frame(0.05);
    ASSERT_GE(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0], "Start:a");
    EXPECT_EQ(g_calls[1], "FixedUpdate:a");
    EXPECT_EQ(Only("FixedUpdate:").size(), 2u) << "0.05 s holds two 0.02 s steps";
    EXPECT_EQ(g_calls.back(), "Update:a");
}

TEST_F(LifecycleTest, TimeScaleZeroStopsPhysicsSteps) {
    GameObject* go = world().CreateObject("a");
    go->AddComponent<Recorder>();
    Time::SetTimeScale(0);
    engine_->Frames(10);
    EXPECT_TRUE(Only("FixedUpdate:").empty());
    // Update keeps running at scale 0; scaled time stands still while unscaled time goes on.
    EXPECT_EQ(Only("Update:").size(), 10u);
    EXPECT_FLOAT_EQ(Time::time(), 0.f);
    EXPECT_GT(Time::unscaledTime(), 0.1f);
}

struct DelayCase {
    const char* name;
    bool unscaled;
    double timeScale;
    // Null means nothing happens between scheduling and the first frame.
    std::function<void(GameObject*, Component*)> between;   // done after scheduling
    bool expectRun;
};

class DelayedCallTest : public LifecycleTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedCallTest, Table) {
    const DelayCase& c = GetParam();
    GameObject* go = world().CreateObject("owner");
    auto* r = go->AddComponent<Recorder>();
    int runs = 0;
    // Compared with the frame of the run below: even a delay of 0 must wait for a later frame and
    // never run inside InvokeDelayed.
    int64_t requestFrame = Time::frameCount();
    int64_t ranFrame = -1;
    Time::SetTimeScale(c.timeScale);
    r->InvokeDelayed(0.0, [&] { ++runs; ranFrame = Time::frameCount(); }, c.unscaled);
    if (c.between) c.between(go, r);
    engine_->Frames(5);
    EXPECT_EQ(runs, c.expectRun ? 1 : 0);
    if (c.expectRun) {
        EXPECT_GT(ranFrame, requestFrame);
    }
}

// Disabling the component keeps its pending call, while deactivating the object drops it for good:
// switching the object back on does not revive it. The lambda at the end turns each case name into
// the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, DelayedCallTest, ::testing::Values(
    DelayCase{"plain", false, 1, nullptr, true},
    DelayCase{"disabled_kept", false, 1, [](GameObject*, Component* c) { c->SetEnabled(false); }, true},
    DelayCase{"deactivated_dropped", false, 1, [](GameObject* g, Component*) { g->SetActive(false); }, false},
    DelayCase{"reactivated_still_dropped", false, 1, [](GameObject* g, Component*) { g->SetActive(false); g->SetActive(true); }, false},
    DelayCase{"destroyed_dropped", false, 1, [](GameObject* g, Component*) { Destroy(g); }, false},
    DelayCase{"component_destroyed_dropped", false, 1, [](GameObject*, Component* c) { Destroy(c); }, false},
    DelayCase{"paused_scaled_waits", false, 0, nullptr, true},   // delay 0 is due at once even at scale 0
    DelayCase{"unscaled_runs_while_paused", true, 0, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, ScaledDelayWaitsWhileTimeIsStopped) {
    GameObject* go = world().CreateObject("owner");
    auto* r = go->AddComponent<Recorder>();
    int scaled = 0, unscaled = 0;
    r->InvokeDelayed(0.5, [&] { ++scaled; });
    r->InvokeDelayed(0.5, [&] { ++unscaled; }, true);
    Time::SetTimeScale(0);
    // One unscaled second passes the 0.5 s delay, but no scaled time has gone by, so just the
    // unscaled call runs.
    engine_->Advance(1.0);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
    Time::SetTimeScale(1);
    // The scaled call was kept, not lost, and 0.6 s of running time now carries it past 0.5 s.
    engine_->Advance(0.6);
    EXPECT_EQ(scaled, 1);
}

TEST(Events, RaisedOverSnapshotWithSelfRemoval) {
    Event<int> ev;
    std::vector<std::string> seen;
    // Declared ahead and captured by reference, because Add returns the token after the lambda has
    // already been made.
    EventToken self = 0;
    self = ev.Add([&](int v) { seen.push_back("a" + std::to_string(v)); ev.Remove(self); });
    ev.Add([&](int v) {
        seen.push_back("b" + std::to_string(v));
        ev.Add([&](int w) { seen.push_back("late" + std::to_string(w)); });
    });
    ev.Raise(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1"})) << "listeners added during a raise wait for the next";
    seen.clear();
    ev.Raise(2);
    // "a" removed itself during the first raise, and the listener added then now fires once. The
    // one added during this second raise waits again, so "late2" appears a single time.
    EXPECT_EQ(seen, (std::vector<std::string>{"b2", "late2"}));
    Event<> empty;
    empty.Raise();
}

TEST_F(LifecycleTest, OwnedListenersDropWithTheirOwner) {
    Event<> ev;
    int calls = 0;
    GameObject* go = world().CreateObject("listener");
    auto* r = go->AddComponent<Recorder>();
    // Passing the component as owner ties the listener to its lifetime, so no Remove call is
    // needed.
    ev.Add(r, [&] { ++calls; });
    ev.Raise();
    Destroy(go);
    engine_->Frame();
    ev.Raise();
    EXPECT_EQ(calls, 1);
    // Dropped listeners must leave the list as well, not merely stay silent.
    EXPECT_EQ(ev.Count(), 0u);
}

TEST_F(LifecycleTest, TemplateFieldsAndReferencesBind) {
    GameObject* root = Load(Json::parse(R"({"name":"root","components":[
        {"type":"Fielded","count":7,"speed":2.5,"label":"hi","target":"a/b","recorder":"a","list":[1,2,3]}],
        "children":[{"name":"a","components":[{"type":"Recorder"}],"children":[{"name":"b"}]}]})"));
    ASSERT_NE(root, nullptr);
    auto* f = root->GetComponent<Fielded>();
    EXPECT_EQ(f->count, 7);
    EXPECT_FLOAT_EQ(f->speed, 2.5f);
    EXPECT_EQ(f->label, "hi");
    // The path is followed from the object that carries the component, through child names.
    EXPECT_EQ(f->target.Get(), root->transform()->Find("a/b")->gameObject());
    // The same kind of path also fills a component reference: the object is found first, then the
    // component of the wanted type on it.
    EXPECT_EQ(f->recorder.Get(), root->transform()->Find("a")->gameObject()->GetComponent<Recorder>());
    EXPECT_EQ(f->list, (std::vector<int>{1, 2, 3}));
}

// The JSON itself parses; the fault lies in what it says, so the error has to come from the
// template code.
struct BadTemplate {
    const char* name;
    const char* json;
    const char* expectInLog;
};

class TemplateErrorTest : public LifecycleTest, public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(TemplateErrorTest, IsALoadErrorNamingFileAndField) {
    LogCapture cap;
    GameObject* go = Template::FromJson(Json::parse(GetParam().json), "Maps/Broken")->Instantiate(world());
    EXPECT_EQ(go, nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("Template Maps/Broken")) << cap.Lines().size();
    EXPECT_TRUE(cap.ContainsSubstring(GetParam().expectInLog));
    EXPECT_TRUE(g_calls.empty()) << "no lifecycle step runs for a broken template";
    // A failed load must not leave a half-built tree in the world.
    EXPECT_TRUE(world().Roots().empty());
}

// In "unknown_field" a valid Recorder stands before the bad component, so waking components while
// still reading the template would show up in the call list.
INSTANTIATE_TEST_SUITE_P(Cases, TemplateErrorTest, ::testing::Values(
    BadTemplate{"unknown_type", R"({"name":"r","components":[{"type":"Nope"}]})", "unknown component type 'Nope'"},
    BadTemplate{"unknown_field", R"({"name":"r","components":[{"type":"Recorder"},{"type":"Fielded","cuont":1}]})", "Fielded.cuont"},
    BadTemplate{"wrong_type", R"({"name":"r","components":[{"type":"Fielded","count":"many"}]})", "Fielded.count"},
    BadTemplate{"broken_reference", R"({"name":"r","components":[{"type":"Fielded","target":"missing/child"}]})", "broken reference 'missing/child'"},
    BadTemplate{"missing_nested_template", R"({"name":"r","children":[{"template":"Nowhere/Thing"}]})", "missing template 'Nowhere/Thing'"},
    BadTemplate{"unknown_node_key", R"({"name":"r","colour":1})", "colour"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
