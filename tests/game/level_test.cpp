// The level instance: its first-frame set-up in order, the all-crowds test,
// vehicle placement; and the twelve shipped level templates themselves.
#include <fstream>
#include <set>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/fx/spin.h"
#include "engine/hud/offscreen_indicator.h"
#include "engine/render/mesh_renderer.h"
#include "game/crowd.h"
#include "game/resources_manager.h"
#include "rig_fixture.h"

using engine::LogCapture;
using nlohmann::json;
using namespace rig_test;

namespace {

// Records, when its object is switched on or off during a level's first
// frame, what the level set-up has done so far.
class OrderProbe : public engine::Component {
public:
    // One snapshot of the rig at the moment of an event. The fields belong to different stages of
    // the level set-up, so a snapshot shows which stages had already run by then.
    struct Seen {
        std::string event;
        size_t crowds;
        int menuResets;
        int copNumber;
        Vector3 car, heli;
        bool heliActive;
        float fov;
    };
    // Static, so all probes append to one log and an entry's index gives the order of the
    // switches. The log outlives a test, so a test clears it first and turns recording on just for
    // the frame it studies.
    static inline std::vector<Seen> seen;
    static inline bool recording = false;
    std::string onEnable, onDisable;
    void OnEnable() override { Note(onEnable); }
    void OnDisable() override { Note(onDisable); }
    void Note(const std::string& e) {
        // An empty name marks a switch of no interest: a probe given just an onDisable name stays
        // silent when its object is switched on.
        if (!recording || e.empty()) return;
        Player* p = QXBehaviour::PLAYER.Get();
        Map* m = QXBehaviour::GAME->map();
        // The values are copied, because the set-up goes on changing the same objects after this
        // call. The in-game menu has to be a MenuGame here, as the cast result is used directly.
        seen.push_back({e, m->allCrowds.size(), dynamic_cast<MenuGame*>(QXBehaviour::GAME->menuGame.Get())->resetCount(), p->copSpawner->copNumber,
                        p->carController->transform()->position(), p->heliController->transform()->position(), p->helicopter->activeSelf(),
                        QXBehaviour::CAM->vCamCar->lens.fieldOfView});
    }
};
ENGINE_REGISTER_COMPONENT(OrderProbe, engine::Component)

class LevelTest : public RigTest {
protected:
    // The names are set after the component is added, so an OnEnable raised by the adding itself
    // finds an empty name and records nothing.
    OrderProbe* ProbeOn(engine::GameObject* go, const std::string& onEnable, const std::string& onDisable) {
        auto* p = go->AddComponent<OrderProbe>();
        p->onEnable = onEnable;
        p->onDisable = onDisable;
        return p;
    }
    // A level template with a start point, and crowds that each hold one protester.
    static json LevelJson(const std::string& name, bool heli, Vector3 start, int crowds, json extra = json::array()) {
        // The Map component below refers to this child by its name, so the two strings have to
        // change together.
        json children = json::array({{{"name", "Start"}, {"transform", {{"position", {start.x, start.y, start.z}}}}}});
        for (int i = 0; i < crowds; ++i)
            children.push_back({{"name", "Crowd" + std::to_string(i)},
                                {"components", {{{"type", "Crowd"}}}},
                                {"children", {{{"name", "Someone"}, {"components", {{{"type", "Protester"}}}}}}}});
        // Extras follow the crowds, so a depth-first walk meets the crowds made here before
        // anything an extra brings in.
        for (auto& e : extra) children.push_back(e);
        return {{"name", name},
                {"components", {{{"type", "Map"}, {"playerStartPos", "Start"}, {"isHelicopterMap", heli}, {"fov", 44}, {"carSkinIndex", 1}}}},
                {"children", children}};
    }
    // The returned Map has not had its first frame: callers run one Frame before they read crowds,
    // vehicle positions or the field of view. The result is null when no object could be made.
    Map* Instantiate(const json& level) {
        engine::GameObject* go = engine::Template::FromJson(level, level["name"])->Instantiate(world(), game()->transform());
        return go ? go->GetComponent<Map>() : nullptr;
    }
};

// The whole set-up runs inside one Frame call, so the end state cannot show its order. Four probes
// therefore sit on objects that the set-up switches, and each snapshot tells which values had
// changed at that switch.
TEST_F(LevelTest, FirstFrameSetsUpInItsOrder) {
    Boot(5);   // Map4, a helicopter level
    Play();
    game()->SetState(States::Win);   // saved level 6: Map5, a car level with skin 4
    game()->SetState(States::Home);
    // Undo, before the new level's first frame, what the return Home already reset.
    Player* p = player();
    // A probe fires on a change, so the rig must first be in the opposite state: on foot with the
    // cop showing, and zoomed with the car camera's object off. The squad counts get non-zero
    // values so that a later 0 can come just from the set-up.
    p->GoOut();
    cam()->CamZoom(true);
    p->copSpawner->copNumber = 9;
    p->totalCopNumber = 5;
    // The screen may have been reset by the state changes above, so the check below counts one
    // more than this figure and not an absolute number.
    int resets = dynamic_cast<MenuGame*>(game()->menuGame.Get())->resetCount();
    Vector3 carBefore = carControl()->transform()->position();
    ProbeOn(cam()->vCamCar->gameObject(), "zoom off", "");
    ProbeOn(p->cop->gameObject(), "", "player reset");
    // The helicopter is still on from Map4. Map5 is a car level, so choosing its vehicle switches
    // the helicopter off and fires this probe.
    ProbeOn(p->helicopter.Get(), "", "vehicle chosen");
    ProbeOn(p->carSkins[4].Get(), "skin", "");
    OrderProbe::seen.clear();
    OrderProbe::recording = true;
    eng().Frame();
    OrderProbe::recording = false;

    Map* m = map();
    ASSERT_EQ(m->gameObject()->name, "Map5");
    auto& s = OrderProbe::seen;
    // Fatal, because the checks below index up to s[3]. The exact count also catches an object
    // switched the same way twice in the frame, which would add a fifth entry.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].event, "zoom off");
    EXPECT_EQ(s[0].crowds, 0u) << "crowds are gathered after the zoom";
    EXPECT_EQ(s[0].menuResets, resets);
    EXPECT_EQ(s[1].event, "player reset");
    EXPECT_EQ(s[1].crowds, m->allCrowds.size());
    // Without this the equality above would also hold for 0 and 0, and would say nothing about the
    // gathering.
    EXPECT_GT(s[1].crowds, 0u);
    EXPECT_EQ(s[1].menuResets, resets + 1) << "the in-game screen is reset before the player";
    EXPECT_EQ(s[1].copNumber, 0) << "the squad size is 0 before the reset";
    EXPECT_EQ(s[1].car, carBefore) << "the vehicles are placed after the reset";
    EXPECT_EQ(s[2].event, "vehicle chosen");
    Vector3 start = m->playerStartPos->transform()->position();
    EXPECT_EQ(s[2].car, start);
    // The height is compared with itself, so this tests x and z alone. The next test checks the
    // kept height with fixed numbers.
    EXPECT_EQ(s[2].heli, Vector3(start.x, s[2].heli.y, start.z));
    EXPECT_EQ(s[3].event, "skin");
    EXPECT_FALSE(s[3].heliActive) << "the skin after the vehicle";
    // This relies on the camera's earlier field of view being different from Map5's; two levels
    // with the same value could not show the order.
    EXPECT_NE(s[3].fov, m->fov) << "the field of view last";
    EXPECT_FLOAT_EQ(cam()->vCamCar->lens.fieldOfView, m->fov);
    EXPECT_EQ(p->totalCopNumber, 0);
    EXPECT_EQ(p->copSpawner->totalCopNumber, 0);
}

TEST_F(LevelTest, VehiclesArePlacedAtTheStartTheHelicopterAtItsOwnHeight) {
    Boot(1);
    // The height of 20 differs from the start point's 0. A helicopter simply put on the start
    // would end at (5, 0, 7), not at the expected (5, 20, 7).
    heli()->transform()->SetPosition({-30, 20, 12});
    Map* m = Instantiate(LevelJson("HeliLevel", true, {5, 0, 7}, 0));
    ASSERT_NE(m, nullptr);
    eng().Frame();
    EXPECT_EQ(heli()->transform()->position(), Vector3(5, 20, 7));
    EXPECT_EQ(carControl()->transform()->position(), Vector3(5, 0, 7));
    EXPECT_EQ(player()->currentVehicule.Get(), player()->helicopter.Get());
    EXPECT_TRUE(player()->helicopter->activeSelf());
    EXPECT_FALSE(player()->car->activeSelf());
    EXPECT_FLOAT_EQ(cam()->vCamCar->lens.fieldOfView, 44.f) << "the car camera's field of view, also on a helicopter level";
}

TEST_F(LevelTest, AllCrowdsDeadOnlyWhenEveryGatheredCrowdIsCleared) {
    Boot(1);
    struct Case {
        const char* name;
        int crowds;
        std::vector<int> cleared;
        bool dead;
    };
    // The numbers in cleared are indexes into allCrowds. A level without crowds counts as all
    // dead, since no crowd is left to say otherwise.
    const std::vector<Case> cases = {
        {"no crowd", 0, {}, true},
        {"second of three", 3, {1}, false},
        {"first and last", 3, {0, 2}, false},
        {"all three", 3, {0, 1, 2}, true},
        {"one of one", 1, {0}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Map* m = Instantiate(LevelJson("Crowded", false, {0, 0, 0}, c.crowds));
        ASSERT_NE(m, nullptr);
        eng().Frame();
        ASSERT_EQ(m->allCrowds.size(), static_cast<size_t>(c.crowds));
        // The flag is written by hand while the protesters stay in the level, so the answer has to
        // come from crowdDead and not from a count of protesters.
        for (int i : c.cleared) m->allCrowds[static_cast<size_t>(i)]->crowdDead = true;
        // Created after the set-up frame, so the captured messages belong to this one check. "Meow
        // " goes with a true answer and is absent with a false one.
        LogCapture cap;
        EXPECT_EQ(m->CheckAllCrowdsDead(), c.dead);
        EXPECT_TRUE(cap.Contains("Check if all crowds are dead !! "));
        EXPECT_EQ(cap.Contains("Meow "), c.dead);
        engine::DestroyImmediate(m->gameObject());
    }
}

TEST_F(LevelTest, OnlyCrowdsActiveAtTheFirstFrameCount) {
    Boot(1);
    // HiddenCrowd is not switched off itself, only its parent is. This tests activity through the
    // hierarchy and not just the object's own switch.
    json hidden = {{"name", "Later"}, {"active", false}, {"children", {{{"name", "HiddenCrowd"}, {"components", {{{"type", "Crowd"}}}}}}}};
    json level = LevelJson("Partial", false, {0, 0, 0}, 2, json::array({hidden}));
    level["components"][0]["isHelicopterMap"] = false;
    level["components"].push_back({{"type", "Crowd"}});   // the root counts too
    level["components"].push_back({{"type", "Protester"}});
    Map* m = Instantiate(level);
    eng().Frame();
    // Two crowds from LevelJson and the one on the root make 3; counting the hidden one would give
    // 4.
    EXPECT_EQ(m->allCrowds.size(), 3u);
    EXPECT_EQ(m->allCrowds[0].Get(), m->GetComponent<Crowd>()) << "root first, depth first";
    // Two ways for a crowd to turn up late: one is switched on, one is newly created. Gathering
    // again in the second frame would raise the count to 5.
    m->transform()->Find("Later")->gameObject()->SetActive(true);
    world().CreateObject("Extra", m->transform())->AddComponent<Crowd>();
    eng().Frame();
    EXPECT_EQ(m->allCrowds.size(), 3u) << "fixed at the first frame";
}

// ----------------------------------------------------------------- shipped levels

class ShippedLevelsTest : public RigTest {};

TEST_F(ShippedLevelsTest, TwelveCityLevelsWithStreetsBuildingsCrowdsAndPickups) {
    Boot(1);
    ResourcesManager* rm = QXBehaviour::RESOURCESMANAGER.Get();
    ASSERT_EQ(rm->numberMaps, 12);
    EXPECT_GE(rm->ignoreFirstMapRandom, 1);
    EXPECT_LT(rm->ignoreFirstMapRandom, rm->numberMaps);
    // Only the level under test stands in the world.
    engine::DestroyImmediate(map()->gameObject());

    std::set<float> fovs;
    std::set<int> skins;
    int heliLevels = 0, randomSkins = 0;
    // Carried from one level to the next, so each level is compared with the one before it. Equal
    // counts pass, a drop fails.
    size_t lastCrowds = 0;
    for (int i = 0; i < rm->numberMaps; ++i) {
        SCOPED_TRACE("Map" + std::to_string(i));
        auto tpl = engine::Resources::Load<engine::Template>("Maps/Map" + std::to_string(i));
        ASSERT_NE(tpl, nullptr);
        // Opened before the template is instantiated, so errors logged while the level is being
        // built are caught and shown with their text.
        LogCapture cap;
        engine::GameObject* go = tpl->Instantiate(world(), nullptr);
        ASSERT_NE(go, nullptr);
        for (auto& l : cap.Lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
        Map* m = go->GetComponent<Map>();
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->playerStartPos.Get(), nullptr);
        fovs.insert(m->fov);
        heliLevels += m->isHelicopterMap;
        // A level with a random skin has no fixed look to add to the set. At the end all such
        // levels together count as one more variety: three fixed skins and any number of random
        // levels give 4.
        if (m->randomSkin) ++randomSkins;
        else skins.insert(m->carSkinIndex);
        EXPECT_GE(m->carSkinIndex, 0);
        EXPECT_LT(m->carSkinIndex, static_cast<int>(player()->carSkins.size()));

        int streets = 0, buildings = 0, tall = 0;
        std::vector<engine::GameObject*> all;
        // A std::function, because the lambda calls itself by name. It collects the root and all
        // its descendants, switched off or not, and the list serves both the tag counts and the
        // street test below.
        std::function<void(engine::GameObject*)> walk = [&](engine::GameObject* g) {
            all.push_back(g);
            for (auto* ch : g->transform()->children()) walk(ch->gameObject());
        };
        walk(go);
        for (auto* g : all) {
            if (g->tag == "street") {
                ++streets;
                EXPECT_NE(g->GetComponent<engine::BoxCollider>(), nullptr) << g->transform()->Path();
            }
            if (g->tag == "Building") {
                ++buildings;
                EXPECT_NE(g->GetComponent<engine::BoxCollider>(), nullptr);
                auto* r = g->GetComponent<engine::MeshRenderer>();
                ASSERT_NE(r, nullptr);
                // A building reads lighter than the asphalt.
                auto c = r->sharedMaterial()->color;
                // The sum of the three channels stands for brightness: a grey of 0.5 gives 1.5 and
                // passes, a grey of 0.3 gives 0.9 and fails.
                EXPECT_GT(c.r + c.g + c.b, 1.2f);
                if (g->transform()->lossyScale().y >= 12) ++tall;
            }
        }
        EXPECT_GE(streets, 8);
        EXPECT_GE(buildings, 20);
        EXPECT_GE(tall, 5) << "tall enough to hide the car from the camera";

        // No frame runs in this loop, so the crowds are read from the hierarchy and not from
        // allCrowds. The level therefore needs children named Crowds and Pickups.
        auto crowds = go->transform()->Find("Crowds")->children();
        auto pickups = go->transform()->Find("Pickups")->children();
        EXPECT_GE(crowds.size(), 1u);
        EXPECT_GE(crowds.size(), lastCrowds) << "crowds grow over the levels";
        lastCrowds = crowds.size();
        EXPECT_GE(pickups.size(), crowds.size());
        // Every crowd, pickup and the start stand on a street.
        std::vector<engine::Transform*> spots(crowds.begin(), crowds.end());
        spots.insert(spots.end(), pickups.begin(), pickups.end());
        spots.push_back(m->playerStartPos->transform());
        for (engine::Transform* t : spots) {
            Vector3 p = t->position();
            bool onStreet = false;
            for (auto* g : all) {
                if (g->tag != "street") continue;
                auto* box = g->GetComponent<engine::BoxCollider>();
                Vector3 c = g->transform()->TransformPoint(box->center);
                // Half the box's size in world units: a size of 10 under a scale of 2 reaches 10
                // to each side of the centre. Rotation is not applied, so the test assumes streets
                // that lie along the world axes.
                Vector3 e = box->size * g->transform()->lossyScale() * 0.5f;
                // A spot passes when it lies within the street's rectangle in x and z and within
                // 0.2 of its top face. One matching street is enough, so crossings and overlaps do
                // no harm.
                onStreet = onStreet || (std::fabs(p.x - c.x) <= e.x && std::fabs(p.z - c.z) <= e.z && std::fabs(c.y + e.y - p.y) < 0.2f);
            }
            EXPECT_TRUE(onStreet) << t->Path() << " at " << p.x << ", " << p.z;
        }
        for (engine::Transform* c : crowds) {
            EXPECT_NE(c->gameObject()->GetComponent<Crowd>(), nullptr);
            EXPECT_NE(c->gameObject()->GetComponent<engine::SphereCollider>(), nullptr);
            // A crowd carries its off-screen target on an Indicator child, whereas a pickup has it
            // on its own object.
            EXPECT_NE(c->Find("Indicator")->gameObject()->GetComponent<engine::OffScreenTarget>(), nullptr);
        }
        for (engine::Transform* t : pickups) EXPECT_NE(t->gameObject()->GetComponent<engine::OffScreenTarget>(), nullptr);
        // Destroyed at once, so the next level is built into a world without this one's streets
        // and crowds.
        engine::DestroyImmediate(go);
    }
    EXPECT_GE(heliLevels, 2);
    EXPECT_GE(fovs.size(), 4u);
    EXPECT_GE(skins.size() + (randomSkins > 0), 4u);
}

TEST_F(ShippedLevelsTest, TheCarReadsAsAPoliceCar) {
    Boot(1);
    engine::GameObject* car = player()->car.Get();
    EXPECT_EQ(car->tag, "Player");
    ASSERT_NE(car->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_NE(car->GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_TRUE(carControl()->enabled()) << "the wheels carry the car";
    EXPECT_TRUE(mover()->enabled()) << "and the mover sets its speed in Playing";
    for (const char* w : {"WheelFL", "WheelFR", "WheelBL", "WheelBR"}) EXPECT_NE(car->transform()->Find(w), nullptr) << w;
    EXPECT_NE(car->transform()->Find("LightBar/Red"), nullptr);
    EXPECT_NE(car->transform()->Find("LightBar/Blue"), nullptr);
    EXPECT_GE(player()->carSkins.size(), 4u);
    for (auto& s : player()->carSkins) {
        EXPECT_NE(s->transform()->Find("Cabin"), nullptr);
        // Skins sit two levels below the car, so they move with it through the object between
        // them.
        EXPECT_EQ(s->transform()->parent()->parent(), car->transform());
    }
    engine::GameObject* heliBody = heli()->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(heliBody->name, "Body");
    EXPECT_NE(heliBody->transform()->Find("Rotor")->gameObject()->GetComponent<engine::Spin>(), nullptr);
    // A kinematic body is not pushed by forces or contacts, which leaves the helicopter's path to
    // its mover.
    EXPECT_TRUE(heli()->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_NE(player()->cop.Get(), nullptr);
    EXPECT_FALSE(player()->cop->gameObject()->activeSelf());
}

} // namespace
