/*
 * Exercises the sound manager end to end: the switches that allow a play, pooling by name and key,
 * throttling, loops, sources parented to other objects, and music. SetUp brings up a full hub, and
 * the tests then read the returned AudioSource, the manager's element table, the log and the list
 * of plays kept by the audio system. Effects are throttled in game time, so tests that repeat a
 * sound advance the clock with Wait in between. Destruction takes a frame to finish, so a frame is
 * run before its results are checked.
 */
#include "engine/audio/audio_system.h"
#include "engine/core/time.h"
#include "kit/qx_data_manager.h"
#include "kit/sound_element.h"
#include "kit/sound_manager.h"
#include "squad_harness.h"

using engine::AudioSource;
using engine::LogCapture;
using engine::Time;

namespace {

// Ends in a space because the clip name is appended directly.
const std::string kNotFound = "[SOUNDMANAGER] EFFECT NOT FOUND ";

class SoundTest : public squad_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Start();
        QXBootstrapper::ExecuteQXManager();
        hub_ = QXManager::instance.Get();
        sm_ = hub_->soundManager.Get();
        ASSERT_NE(sm_, nullptr);
        // One frame lets the hub's managers settle; clearing the plays afterwards means each test
        // sees just its own.
        eng().Frame();
        engine::AudioSystem::Get()->ClearPlays();
    }
    // Advances game time by at least `seconds`.
    void Wait(double seconds) {
        // Works towards a fixed end time and may overshoot by part of a frame; the tiny tolerance
        // keeps rounding in the summed frame times from costing an extra frame. Game time has to
        // be running, or the loop would not end.
        double end = Time::timeD() + seconds;
        while (Time::timeD() < end - 1e-9) eng().Frame();
    }
    QXManager* hub_ = nullptr;
    SoundManager* sm_ = nullptr;
};

TEST_F(SoundTest, GatesAreTheConfigurationSwitchAndThePlayerSetting) {
    struct Case { bool config; bool player; bool plays; };
    // Both switches must be on; either one alone is not enough.
    for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.config << c.player);
        hub_->qxConfig->SoundEffect = c.config;
        hub_->dataManager->SetSoundEffect(c.player);
        size_t before = sm_->ElementCount();
        LogCapture cap;
        // Each case gets its own key, such as "gate11" or "gate01", so neither the throttle nor an
        // element from an earlier case can affect the result.
        AudioSource* s = sm_->PlayEffect("PushButton", 1, "gate" + std::to_string(c.config) + std::to_string(c.player));
        EXPECT_EQ(s != nullptr, c.plays);
        EXPECT_EQ(sm_->ElementCount(), before + (c.plays ? 1 : 0));
        // Switched off, an unknown name is not even looked up.
        EXPECT_EQ(sm_->PlayEffect("NoSuchClip"), nullptr);
        EXPECT_EQ(cap.Contains(kNotFound + "NoSuchClip"), c.plays);
    }
}

TEST_F(SoundTest, PlaysShareOnePooledSourcePerNameAndKey) {
    AudioSource* a = sm_->PlayEffect("Punch2", 0.5f, 1.2f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->gameObject()->name, "AudioSourceEffects-Punch2");
    EXPECT_EQ(a->gameObject()->transform()->parent(), sm_->transform());
    // Moves past the default throttle, which would otherwise refuse the second play of the same
    // name and key.
    Wait(0.05);
    AudioSource* b = sm_->PlayEffect("Punch2", 0.25f, 0.9f);
    EXPECT_EQ(a, b);
    AudioSource* keyed = sm_->PlayEffect("Punch2", 1, 1, "a");
    ASSERT_NE(keyed, nullptr);
    EXPECT_NE(keyed, a);
    EXPECT_EQ(sm_->ElementCount(), 2u);
    // The table key is the name with the text key appended: "Punch2" and "a" give "Punch2a".
    EXPECT_NE(sm_->GetElement("Punch2a"), nullptr);

    auto plays = Plays();
    // All three plays are listed with their own volume and pitch, although the first two share a
    // source.
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].clip, "Punch2");
    EXPECT_TRUE(plays[0].oneShot);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.2f);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.25f);
    EXPECT_FLOAT_EQ(plays[1].pitch, 0.9f);

    // The pitch-less form plays at pitch 1, as the win and lose sounds do.
    sm_->PlayEffect("Win", 1, "", 0.03f);
    EXPECT_FLOAT_EQ(Plays().back().pitch, 1.f);
    EXPECT_FALSE(sm_->GetEffectAudioSource("Win")->loop);
}

TEST_F(SoundTest, ThrottlePerNameAndKeyCountsInGameTime) {
    EXPECT_NE(sm_->PlayEffect("Punch1", 1, 1), nullptr);
    EXPECT_EQ(sm_->PlayEffect("Punch1", 1, 1), nullptr);     // same frame
    EXPECT_NE(sm_->PlayEffect("Punch1", 1, 1, "a"), nullptr); // another key, its own throttle
    Wait(0.03);
    EXPECT_NE(sm_->PlayEffect("Punch1", 1, 1), nullptr);

    // The skid-mark delta: refused for 3 s of game time.
    EXPECT_NE(sm_->PlayEffect("Brake1", 1, 1, "", 3), nullptr);
    // Five waits of 0.5 s reach 2.5 s and are refused; the sixth reaches 3 s and plays. Refused
    // calls must not restart the period, or the last play would count as only 0.5 s after the
    // previous attempt.
    for (int i = 0; i < 5; ++i) {
        Wait(0.5);
        EXPECT_EQ(sm_->PlayEffect("Brake1", 1, 1, "", 3), nullptr) << i;
    }
    Wait(0.5);
    EXPECT_NE(sm_->PlayEffect("Brake1", 1, 1, "", 3), nullptr);

    // Time scale 0 (an ad on screen): the throttle stands still.
    sm_->PlayEffect("Punch3", 1, 1);
    Time::SetTimeScale(0);
    // Frames go by here while game time does not, so the throttle has not moved on. The scale must
    // return to 1 before Wait is used again.
    eng().Advance(1.0);
    EXPECT_EQ(sm_->PlayEffect("Punch3", 1, 1), nullptr);
    Time::SetTimeScale(1);
    Wait(0.03);
    EXPECT_NE(sm_->PlayEffect("Punch3", 1, 1), nullptr);
}

TEST_F(SoundTest, UnknownNamesAndLookupsReturnNone) {
    LogCapture cap;
    EXPECT_EQ(sm_->PlayEffect("Punch9", 1, 1), nullptr);
    EXPECT_TRUE(cap.Contains(kNotFound + "Punch9"));
    EXPECT_EQ(cap.Lines().back().level, engine::LogLevel::Error);
    // The failed lookup must not leave an empty element in the pool.
    EXPECT_EQ(sm_->ElementCount(), 0u);

    EXPECT_EQ(sm_->GetEffectAudioSource("Never"), nullptr);
    EXPECT_TRUE(cap.Contains(kNotFound + "Never"));
    sm_->StopEffect("Never");
    // One line comes from GetEffectAudioSource and one from StopEffect; both report a missing
    // effect, unlike PauseEffect below, which stays silent.
    EXPECT_EQ(cap.Count(kNotFound + "Never"), 2);
    EXPECT_EQ(sm_->GetEffectAudioClip("Never"), nullptr);
    EXPECT_NE(sm_->GetEffectAudioClip("Win"), nullptr);
    EXPECT_EQ(sm_->GetMusicAudioClip("Never"), nullptr);
    EXPECT_TRUE(cap.Contains("[SOUNDMANAGER] MUSIC NOT FOUND Never"));

    // Pausing something absent does nothing; a one-shot is not a loop.
    cap.Clear();
    sm_->PauseEffect("Absent");
    EXPECT_TRUE(cap.Lines().empty());
    sm_->PlayEffect("Explosion", 1, 1);
    // The effect has an element now, so the lookup succeeds, but it was played as a one-shot and
    // there is no loop to pause.
    sm_->PauseEffect("Explosion");
    EXPECT_TRUE(cap.Contains("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING Explosion"));
}

TEST_F(SoundTest, LoopingEffectHasItsOwnNameAndPausesAndResumes) {
    // A loop is played through the source's own clip and not as a one-shot, which is why clip,
    // isPlaying and pausing work on it.
    AudioSource* s = sm_->PlayEffectLoop("SaberDraw", 0.7f, 1, true);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->loop);
    EXPECT_EQ(s->clip->name, "SaberDraw");
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(Plays().back().oneShot);
    EXPECT_TRUE(Plays().back().loop);
    sm_->PauseEffect("SaberDraw");
    EXPECT_FALSE(s->isPlaying());
    sm_->UnPauseEffect("SaberDraw");
    EXPECT_TRUE(s->isPlaying());
    sm_->StopEffect("SaberDraw");
    EXPECT_FALSE(s->isPlaying());

    // A text key never turns a play into a loop.
    AudioSource* once = sm_->PlayEffect("Launch", 1, 1, "");
    ASSERT_NE(once, nullptr);
    EXPECT_FALSE(once->loop);
}

TEST_F(SoundTest, SpatialPlayFollowsItsParentAndIsReplacedWhenTheParentGoes) {
    auto* car = world().CreateObject("Car");
    car->transform()->SetPosition({5, 0, 7});
    // The element hangs under the car and not under the manager, so it moves with the car and is
    // destroyed with it.
    AudioSource* s = sm_->PlayEffect("Explosion", 1, 1, car->transform(), 25);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject()->transform()->parent(), car->transform());
    EXPECT_EQ(s->transform()->position(), engine::Vector3(5, 0, 7));
    EXPECT_EQ(s->spatialBlend, 1.f);
    EXPECT_EQ(s->maxDistance, 25.f);
    EXPECT_EQ(s->rolloffMode, engine::AudioRolloffMode::Custom);
    EXPECT_FALSE(s->customRolloffCurve.empty());   // the element template's own curve

    engine::Destroy(car);
    eng().Frame();
    // The dying element has to take its entry out of the table, otherwise the next play would find
    // a destroyed source.
    EXPECT_EQ(sm_->GetElement("Explosion"), nullptr);
    Wait(0.05);
    AudioSource* again = sm_->PlayEffect("Explosion", 1, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->gameObject()->transform()->parent(), sm_->transform());
}

TEST_F(SoundTest, AnOldElementNeverRemovesItsSuccessorsEntry) {
    AudioSource* first = sm_->PlayEffect("Duck1", 1, 1);
    ASSERT_NE(first, nullptr);
    // Keeps hold of the first element after the table has moved on to its successor, so that it
    // can be destroyed later.
    engine::Ref<SoundElement> old(first->GetComponent<SoundElement>());
    // Its source goes, the element stays: the next play replaces the entry.
    engine::DestroyImmediate(first);
    Wait(0.05);
    AudioSource* second = sm_->PlayEffect("Duck1", 1, 1);
    ASSERT_NE(second, nullptr);
    SoundElement* successor = sm_->GetElement("Duck1");
    ASSERT_NE(successor, old.Get());

    engine::Destroy(old->gameObject());
    eng().Frame();
    // Both elements share the key "Duck1", so removal must check that the entry still belongs to
    // the element being destroyed. Erasing by name alone would drop the live successor.
    EXPECT_EQ(sm_->GetElement("Duck1"), successor);
}

TEST_F(SoundTest, ElementsOutlivingTheManagerDoNotReachIt) {
    auto* crowd = world().CreateObject("Crowd");
    // Parented to the crowd, the element is outside the hub's object tree and so outlives the
    // manager destroyed next.
    ASSERT_NE(sm_->PlayEffect("Wolf1", 1, 1, crowd->transform(), 10), nullptr);
    engine::Destroy(hub_->gameObject());
    eng().Frame();
    EXPECT_FALSE(QXManager::instance);
    engine::Destroy(crowd);   // the element's destruction action finds no manager
    eng().Frame();
    EXPECT_EQ(squad_test::CountObjects(world(), "Crowd"), 0);
}

TEST_F(SoundTest, MusicFollowsTheSwitchesAndThePlayerSetting) {
    LogCapture cap;
    // No music source exists until the first PlayMusic, and these three calls must neither create
    // one nor log anything.
    sm_->PauseMusic();   // nothing to pause yet
    sm_->UnPauseMusic();
    sm_->CheckStartStopMusic();
    EXPECT_EQ(sm_->GetMusicAudiosource(), nullptr);
    EXPECT_TRUE(cap.Lines().empty());

    sm_->PlayMusic("Music");
    AudioSource* m = sm_->GetMusicAudiosource();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name, "AudioSourceMusics");
    EXPECT_TRUE(m->loop);
    EXPECT_FLOAT_EQ(m->volume, 0.5f);
    EXPECT_TRUE(m->isPlaying());

    sm_->PauseMusic();
    hub_->dataManager->SetSoundMusic(false);
    // Resuming checks the player setting, so music paused and then switched off stays silent.
    sm_->UnPauseMusic();
    EXPECT_FALSE(m->isPlaying());
    hub_->dataManager->SetSoundMusic(true);
    // Changing the setting does not by itself act on the source here; this call compares the two
    // and resumes or pauses the music.
    sm_->CheckStartStopMusic();
    EXPECT_TRUE(m->isPlaying());
    hub_->dataManager->SetSoundMusic(false);
    sm_->CheckStartStopMusic();
    EXPECT_FALSE(m->isPlaying());

    hub_->dataManager->SetSoundMusic(true);
    sm_->PlayMusic("NoTrack");
    EXPECT_TRUE(cap.Contains("[SOUNDMANAGER] MUSIC NOT FOUND NoTrack"));
    // A failed lookup leaves the current track in place, while StopMusic below clears the clip.
    EXPECT_EQ(m->clip->name, "Music");
    sm_->StopMusic();
    EXPECT_EQ(m->clip, nullptr);

    // The player setting is still on, so this shows the configuration switch blocking music by
    // itself.
    hub_->qxConfig->SoundMusic = false;
    EXPECT_FALSE(sm_->CanMusic());
    int before = static_cast<int>(Plays().size());
    sm_->PlayMusic("Music");
    EXPECT_EQ(static_cast<int>(Plays().size()), before);
}

} // namespace
