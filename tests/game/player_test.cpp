// The player on the shipped scene: vehicle choice per level, the reset before
// each level, brake and rigid body by state and finger, skins, stepping out,
// the distance volume and the delayed win.
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/data/template.h"
#include "game/data_manager.h"
#include "rig_fixture.h"
#include "screens/menu_win.h"

using engine::LogCapture;
using namespace rig_test;

namespace {

// Adds small readers of the booted scene to RigTest. Nothing is booted in a SetUp, so each test
// calls Boot itself, often once per case, and fetches player() again afterwards.
class PlayerTest : public RigTest {
protected:
    engine::Collider* ColliderAt(const std::string& path) { return Find(path)->GetComponent<engine::Collider>(); }
    // Gives the index of the shown skin only when exactly one is active. Otherwise it returns -10
    // minus the count, so no skin gives -10 and two give -12: neither can equal a real index, and
    // the failure message tells how many were on.
    int ActiveSkin() {
        int found = -1, count = 0;
        for (size_t i = 0; i < player()->carSkins.size(); ++i)
            if (player()->carSkins[i]->activeSelf()) {
                found = static_cast<int>(i);
                ++count;
            }
        return count == 1 ? found : -10 - count;
    }
    // The three camera priorities, compared as one value. In the expectations below, 20 marks the
    // followed camera and 10 the other two, so a comparison also catches two cameras raised at
    // once.
    struct Priorities {
        int car, heli, onFoot;
        bool operator==(const Priorities&) const = default;
    };
    Priorities Prio() { return {cam()->vCamCar->priority, cam()->vCamHelicopter->priority, cam()->vCamPlayer->priority}; }
};

TEST_F(PlayerTest, EachLevelChoosesItsVehicleWithItsCameraSpawnPointReturnPointAndLights) {
    struct Case {
        int level;   // saved level (template Map(level - 1))
        bool heli;
    };
    // Car and helicopter levels alternate, so both kinds are checked more than once. Saved level 5
    // is template Map4, and level 10 is Map9.
    for (Case c : {Case{1, false}, Case{5, true}, Case{2, false}, Case{10, true}}) {
        SCOPED_TRACE(c.level);
        Boot(c.level);
        Player* p = player();
        CopSpawner* s = p->copSpawner.Get();
        const std::string v = c.heli ? "Player/Helicopter" : "Player/Car";
        EXPECT_EQ(map()->isHelicopterMap, c.heli);
        EXPECT_EQ(p->car->activeSelf(), !c.heli);
        EXPECT_EQ(p->helicopter->activeSelf(), c.heli);
        EXPECT_EQ(p->currentVehicule.Get(), Find(v));
        EXPECT_EQ(s->spwanPoint.Get(), Find(v + "/SpawnPoint"));
        EXPECT_EQ(s->killCollider.Get(), ColliderAt(v + "/FinalTarget"));
        EXPECT_EQ(Find(v + "/FinalTarget")->tag, "FinalTarget");
        EXPECT_EQ(p->finalDestination.Get(), Find(v + "/FinalTarget")->GetComponent<Protester>());
        EXPECT_EQ(p->policeLight.Get(), c.heli ? p->heliPoliceLights.Get() : p->carPoliceLight.Get());
        EXPECT_FALSE(p->policeLight->activeLight);
        // The on-foot camera stays at 10 in both cases, because a level starts with the player in
        // the vehicle.
        EXPECT_EQ(Prio(), c.heli ? (Priorities{10, 20, 10}) : (Priorities{20, 10, 10}));
        // The real camera shows the chosen vehicle's camera once the brain has run.
        eng().Frame();
        auto* brain = cam()->qxCamera->GetComponent<engine::CameraBrain>();
        EXPECT_EQ(brain->ActiveVirtualCamera(), c.heli ? cam()->vCamHelicopter.Get() : cam()->vCamCar.Get());
    }
}

TEST_F(PlayerTest, SwitchingToTheHelicopterTurnsOnlyItsOwnLightsOff) {
    Boot(1);
    Player* p = player();
    // Both flags are raised by hand first, so each switch below shows which one it clears.
    p->carPoliceLight->activeLight = true;
    p->heliPoliceLights->activeLight = true;
    p->SetVehicule(true);
    EXPECT_FALSE(p->heliPoliceLights->activeLight);
    EXPECT_TRUE(p->carPoliceLight->activeLight) << "the car's lights keep their flag";
    EXPECT_EQ(p->copSpawner->spwanPoint.Get(), Find("Player/Helicopter/SpawnPoint"));
    p->SetVehicule(false);
    // This flag was still true after the switch to the helicopter, so only the switch back to the
    // car can have cleared it.
    EXPECT_FALSE(p->carPoliceLight->activeLight);
    EXPECT_EQ(p->finalDestination.Get(), Find("Player/Car/FinalTarget")->GetComponent<Protester>());
}

TEST_F(PlayerTest, ResetPutsTheVehiclesLightsSpawnerCameraAndCopBack) {
    for (bool onHeli : {false, true}) {
        SCOPED_TRACE(onHeli);
        Boot(onHeli ? 5 : 1);
        Player* p = player();
        // Playing frees the car body, as the assertion before Reset confirms. Without it the
        // kinematic check after Reset would pass on a body that never changed.
        Play();
        // The player's total is 4 while the spawner's own count is set to 9 below. Both spawner
        // counts reading 4 afterwards show that Reset fills them from the player's total.
        p->totalCopNumber = 4;
        p->GoOut();
        ASSERT_TRUE(p->isOut);
        ASSERT_TRUE(p->cop->gameObject()->activeSelf());
        p->policeLight->activeLight = true;
        p->copSpawner->inZone = true;
        p->copSpawner->canSpawn = true;
        p->copSpawner->copNumber = 9;
        // Both vehicles are turned, whichever one the level uses, because Reset has to straighten
        // the unused one too.
        carControl()->transform()->SetRotation(engine::math::Euler(10, 40, 5));
        heli()->transform()->SetRotation(engine::math::Euler(0, 130, 0));
        Vector3 carAt = carControl()->transform()->position();
        ASSERT_FALSE(carBody()->isKinematic);

        p->Reset();
        EXPECT_EQ(p->copSpawner->copNumber, 4);
        EXPECT_EQ(p->copSpawner->totalCopNumber, 4);
        EXPECT_LT(engine::math::Angle(carControl()->transform()->rotation(), engine::math::Identity()), 1e-3f);
        EXPECT_LT(engine::math::Angle(heli()->transform()->rotation(), engine::math::Identity()), 1e-3f);
        EXPECT_EQ(carControl()->transform()->position(), carAt) << "positions are the level's business";
        EXPECT_TRUE(carBody()->isKinematic);
        EXPECT_FALSE(p->policeLight->activeLight);
        EXPECT_FALSE(p->copSpawner->inZone);
        EXPECT_FALSE(p->copSpawner->canSpawn);
        EXPECT_FALSE(p->isOut);
        EXPECT_FALSE(p->cop->gameObject()->activeSelf());
        // GoOut had moved the priority of 20 to the on-foot camera, so Reset must hand it back to
        // the vehicle of this level.
        EXPECT_EQ(Prio(), onHeli ? (Priorities{10, 20, 10}) : (Priorities{20, 10, 10}));
    }
}

TEST_F(PlayerTest, BrakeAndCarBodyFollowTheStateAndWhenConfiguredTheFinger) {
    // One action and the brake and kinematic flags expected right after it. The action receives
    // the fixture as an argument, so the helper lambdas need no capture of it.
    struct Step {
        const char* what;
        std::function<void(PlayerTest&)> act;
        bool brake;
        bool kinematic;
    };
    // The inner lambda copies s, because it runs long after this call and its parameter are gone.
    auto state = [](States s) { return [s](PlayerTest& t) { t.game()->SetState(s); }; };
    auto touch = [](PlayerTest& t) { t.stick()->BeginScripted({0, 1}); };
    auto lift = [](PlayerTest& t) { t.stick()->EndScripted(); };
    for (bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "breakOnJoystickUp" : "brake by state only");
        Boot(1);
        player()->breakOnJoystickUp = finger;
        EXPECT_TRUE(carBody()->isKinematic) << "kinematic from the first frame";
        // The steps share one boot and build on each other, so their order matters. The table is
        // made inside the loop because two rows depend on finger. With it on, lifting brakes
        // during play and touching in Win lets go of the brake; with it off, both leave the brake
        // as the state set it.
        const std::vector<Step> steps = {
            {"Playing", state(States::Playing), false, false},
            {"touch", touch, false, false},
            {"lift", lift, finger, false},
            {"touch again", touch, false, false},
            {"Win", state(States::Win), true, false},
            {"touch in Win", touch, !finger, false},
            {"Home", state(States::Home), true, true},
            {"Playing", state(States::Playing), false, false},
            {"Lose", state(States::Lose), true, false},
        };
        for (auto& s : steps) {
            SCOPED_TRACE(s.what);
            // A fresh capture for each step, so a line logged by an earlier step can't satisfy the
            // checks of this one.
            LogCapture cap;
            s.act(*this);
            EXPECT_EQ(carControl()->pleaseBreak, s.brake);
            EXPECT_EQ(carBody()->isKinematic, s.kinematic);
            // what is a char pointer, so it is wrapped in a string to compare the text and not the
            // address. Both Playing rows match.
            if (std::string(s.what) == "Playing") {
                EXPECT_TRUE(cap.Contains("Game Started , canMove set to True"));
            }
            // Win and Home arrive while the stick is held. Lose follows Home and Playing with no
            // touch in between, so the release must be heard even when the finger is already up.
            if (std::string(s.what) == "Win" || std::string(s.what) == "Lose" || std::string(s.what) == "Home") {
                EXPECT_EQ(stick()->Direction(), Vector2(0.f)) << "the stick is released";
                EXPECT_FALSE(stick()->touched());
                EXPECT_TRUE(cap.Contains(" UPPPP TEST !!! ")) << "the touch listener hears the release";
            }
            // A search that may only match at position 0 is a prefix test: it takes "touch",
            // "touch again" and "touch in Win".
            if (std::string(s.what).rfind("touch", 0) == 0) {
                EXPECT_TRUE(cap.Contains(" DOWWWW N TEST"));
            }
        }
        // The frame runs only after the whole table. Within it no frame passes between an action
        // and its checks, so brake and body must change inside the call itself.
        eng().Frame();
    }
}

TEST_F(PlayerTest, SkinsShowOneAtATimeAndABadIndexChangesNothing) {
    Boot(1);
    Player* p = player();
    // Index 2 serves below as the known good skin, so a shorter list would make those checks
    // meaningless.
    ASSERT_GE(p->carSkins.size(), 4u);
    EXPECT_EQ(ActiveSkin(), map()->carSkinIndex);
    const int n = static_cast<int>(p->carSkins.size());
    // Going down means each call has to turn off a skin with a higher index than the one it shows.
    for (int i = n - 1; i >= 0; --i) {
        p->SetSkinCar(i);
        EXPECT_EQ(ActiveSkin(), i);
    }
    // One below the range, the first index past the end, and one far past it.
    for (int bad : {-1, n, 99}) {
        SCOPED_TRACE(bad);
        // The good skin is chosen before the capture starts, so the log holds only what the bad
        // call writes.
        p->SetSkinCar(2);
        LogCapture cap;
        p->SetSkinCar(bad);
        EXPECT_EQ(ActiveSkin(), 2);
        EXPECT_TRUE(cap.Contains("Player: car skin " + std::to_string(bad) + " is outside carSkins (" + std::to_string(n) +
                                 " skins); the skin is left as it is"));
    }
    // A uniform draw over every skin.
    for (auto [draw, expected] : {std::pair{0.0, 0}, std::pair{0.999, n - 1}, std::pair{0.5, n / 2}}) {
        // The draw is scaled by the number of skins and cut to a whole number. With 4 skins, 0.0
        // gives 0, 0.5 gives 2 and 0.999 gives 3, so both ends can be reached and the end index
        // can't.
        engine::Random::Script({draw});
        p->SetRandomSkin();
        EXPECT_EQ(ActiveSkin(), expected) << draw;
    }
    engine::Random::ClearScript();
}

TEST_F(PlayerTest, ARandomSkinLevelDrawsOnEveryStart) {
    Boot(1);
    // A fixed carSkinIndex of 0 is given next to randomSkin, so the draws that land on another
    // skin show that the random choice wins over it.
    auto level = engine::Template::FromJson(
        {{"name", "RandomSkinLevel"},
         {"components", {{{"type", "Map"}, {"playerStartPos", "Start"}, {"randomSkin", true}, {"carSkinIndex", 0}, {"fov", 50}}}},
         {"children", {{{"name", "Start"}, {"transform", {{"position", {3, 0, 4}}}}}}}},
        "RandomSkinLevel");
    int n = static_cast<int>(player()->carSkins.size());
    for (double draw : {0.1, 0.9, 0.45}) {
        engine::GameObject* go = level->Instantiate(world(), game()->transform());
        // The script must be in place before the frame, because the level draws its skin in its
        // first frame and not when it is instantiated.
        engine::Random::Script({draw});
        eng().Frame();   // the level's first frame
        engine::Random::ClearScript();
        // With 4 skins the draws 0.1, 0.9 and 0.45 give 0, 3 and 1.
        EXPECT_EQ(ActiveSkin(), static_cast<int>(draw * n)) << draw;
        EXPECT_FLOAT_EQ(cam()->vCamCar->lens.fieldOfView, 50.f);
        // Removed at once, so the next round's frame runs with only its own new level.
        engine::DestroyImmediate(go);
    }
}

TEST_F(PlayerTest, SteppingOutPlacesTheCopThreeUnitsLeftAndSteppingBackHidesIt) {
    struct Case {
        bool heli;
        float yaw;
    };
    for (Case c : {Case{false, 0}, Case{false, 90}, Case{false, 200}, Case{true, 0}, Case{true, -45}}) {
        SCOPED_TRACE(testing::Message() << (c.heli ? "helicopter " : "car ") << c.yaw);
        Boot(c.heli ? 5 : 1);
        Player* p = player();
        engine::Transform* v = p->currentVehicule->transform();
        v->SetRotation(engine::math::Euler(0, c.yaw, 0));
        // The offset follows the vehicle's own right axis, so the turned cases would fail if the
        // cop were placed along a fixed world axis.
        Vector3 expected = v->position() - v->right() * 3.f;

        p->GoOut();
        EXPECT_TRUE(p->isOut);
        EXPECT_TRUE(p->cop->gameObject()->activeSelf());
        EXPECT_LT(glm::length(p->cop->transform()->position() - expected), 1e-4f);
        EXPECT_NEAR(glm::length(p->cop->transform()->position() - v->position()), 3.f, 1e-4f);
        // Init ran on the shown cop: its attack loop is on (showing resets the animator).
        ASSERT_TRUE(p->cop->copAnimator);
        EXPECT_TRUE(p->cop->copAnimator->GetBool("Attacking"));
        EXPECT_EQ(Prio(), (Priorities{10, 10, 20}));

        p->cop->transform()->SetPosition(expected + Vector3(5, 0, 5));   // it ran somewhere
        // GoOut is a toggle: the same call that stepped out now steps back in.
        p->GoOut();
        EXPECT_FALSE(p->isOut);
        EXPECT_FALSE(p->cop->gameObject()->activeSelf());
        EXPECT_EQ(p->cop->transform()->position(), expected + Vector3(5, 0, 5)) << "left where it was";
        EXPECT_EQ(Prio(), c.heli ? (Priorities{10, 20, 10}) : (Priorities{20, 10, 10}));
    }
}

TEST_F(PlayerTest, DistanceSoundFallsLinearlyToZeroAtFifty) {
    Boot(1);
    struct Case {
        Vector3 a, b;
        float volume;
    };
    // The volume is 1 - distance / 50. A distance of 12.5 gives 0.75, and (0, 15, 20) is 25 long
    // and gives 0.5. At 60 the formula would give -0.2, so the last two cases check that it stops
    // at 0.
    for (Case c : {Case{{1, 2, 3}, {1, 2, 3}, 1.f}, Case{{0, 0, 0}, {12.5f, 0, 0}, 0.75f}, Case{{0, 0, 0}, {0, 15, 20}, 0.5f},
                   Case{{10, 0, 0}, {10, 0, 60}, 0.f}, Case{{0, 0, 0}, {0, 0, -80}, 0.f}}) {
        EXPECT_NEAR(player()->DistanceSound(c.a, c.b), c.volume, 1e-6f);
    }
}

TEST_F(PlayerTest, WinComesOneAndAHalfSecondsOfGameTimeLaterWhateverTheStateIsThen) {
    struct Case {
        const char* name;
        double pauseSeconds;   // real seconds at time scale 0 right after the request
        bool backHome;         // back to Home inside the wait
    };
    for (Case c : {Case{"plain", 0, false}, Case{"through an ad's time-scale 0", 3.0, false}, Case{"after going home", 0, true}}) {
        SCOPED_TRACE(c.name);
        Boot(1);
        Play();
        int level = QXBehaviour::DATAMANAGER->GetLevel();
        player()->Win();
        if (c.pauseSeconds > 0) {
            engine::Time::SetTimeScale(0);
            // Three seconds is twice the delay, so a wait counted in real time would already have
            // ended in Win.
            eng().Advance(c.pauseSeconds);
            EXPECT_EQ(game()->state(), States::Playing) << "the wait stands still";
            engine::Time::SetTimeScale(1);
        }
        if (c.backHome) {
            eng().Advance(0.5);
            game()->SetState(States::Home);
            EXPECT_EQ(game()->state(), States::Home);
        }
        // Read after the pause and after going home, so the pause is never part of the measured
        // time.
        double start = engine::Time::timeD();
        while (game()->state() != States::Win && engine::Time::timeD() - start < 3.0) eng().Frame(0.01);
        // Half a second had already passed before start was read in the home case, so about 1.0
        // measured becomes 1.5.
        double waited = engine::Time::timeD() - start + (c.backHome ? 0.5 : 0.0);
        EXPECT_EQ(game()->state(), States::Win);
        // The tolerance is two of the 0.01 s frames the loop runs.
        EXPECT_NEAR(waited, 1.5, 0.02);
        EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), level + 1);
        EXPECT_TRUE(game()->menuWin->gameObject()->activeSelf());
        // A second call sets Win again, which changes nothing.
        player()->Win();
        // Longer than the 1.5 s delay, so the second Win has taken effect before the level is read
        // again. It would be level + 2 if that Win counted too.
        eng().Advance(2.0);
        EXPECT_EQ(QXBehaviour::DATAMANAGER->GetLevel(), level + 1);
    }
}

} // namespace
