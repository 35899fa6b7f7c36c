// Audio: cost of one engine frame with a battle's worth of sound on the null
// device: 40 pooled effect sources (3D, custom roll-off), each starting a
// one-shot every few frames, plus 4 looping wheel sources moving with the car.
// Goal: the audio share of a frame under 50 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

// The scene is built once before the loop, so the timed part is only starting shots, moving the
// wheels and running the frame.
void BM_AudioBattleFrame(benchmark::State& state) {
    Log::SetConsole(false);
    Engine eng;
    auto clip = AudioClip::Create("Punch1", 22050, 1, 44100);
    auto loopClip = AudioClip::Create("Skid", 44100, 1, 44100);
    eng.world().CreateObject("Ears")->AddComponent<AudioListener>();
    std::vector<AudioSource*> effects, wheels;
    for (int i = 0; i < 40; ++i) {
        auto* go = eng.world().CreateObject("AudioSourceEffects-" + std::to_string(i));
        go->transform()->SetPosition(Vector3(static_cast<float>(i), 0, static_cast<float>(i % 7)));
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->spatialBlend = 1;
        s->rolloffMode = AudioRolloffMode::Custom;
        s->customRolloffCurve = {{0.f, 1.f}, {0.2f, 0.6f}, {0.5f, 0.2f}, {1.f, 0.f}};
        s->maxDistance = 50;
        effects.push_back(s);
    }
    for (int i = 0; i < 4; ++i) {
        auto* s = eng.world().CreateObject("WheelParticle")->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = loopClip;
        s->loop = true;
        s->spatialBlend = 1;
        s->Play();
        wheels.push_back(s);
    }
    int frame = 0;
    for (auto _ : state) {
        // The index staggers the shots, so each frame starts 10 of the 40 and each source fires
        // every fourth frame. On frame 1 the sources 3, 7, 11 and so on up to 39 fire.
        for (size_t i = 0; i < effects.size(); ++i)
            if ((frame + static_cast<int>(i)) % 4 == 0) effects[i]->PlayOneShot(clip, 0.8f);
        for (auto* w : wheels) {
            w->transform()->SetPosition(Vector3(0, 0, frame * 0.1f));
            // Volume climbs from 0 to 0.9 and drops back every ten frames (frame 13 gives 0.3), so
            // the wheels' settings keep changing during the run.
            w->volume = (frame % 10) * 0.1f;
        }
        eng.Frame();
        ++frame;
        // Empties the record of plays now and then, so a long run does not keep growing it.
        if (AudioSystem::Get()->Plays().size() > 50000) AudioSystem::Get()->ClearPlays();
    }
    // A single reading after the last frame, not an average over the run.
    state.counters["voices"] = AudioSystem::Get()->PlayingVoiceCount();
}
BENCHMARK(BM_AudioBattleFrame)->Unit(benchmark::kMicrosecond);

void BM_AudioEffectiveVolume3D(benchmark::State& state) {
    Log::SetConsole(false);
    Engine eng;
    eng.world().CreateObject("Ears")->AddComponent<AudioListener>();
    auto* s = eng.world().CreateObject("Voice")->AddComponent<AudioSource>();
    // About 20.2 units from the origin, well inside the maximum distance of 50.
    s->transform()->SetPosition(Vector3(3, 0, 20));
    s->spatialBlend = 1;
    s->rolloffMode = AudioRolloffMode::Custom;
    s->customRolloffCurve = {{0.f, 1.f}, {0.2f, 0.6f}, {0.5f, 0.2f}, {1.f, 0.f}};
    s->maxDistance = 50;
    // No frame runs here, so this is the volume query alone; DoNotOptimize keeps the unused result
    // from being thrown away.
    for (auto _ : state) benchmark::DoNotOptimize(s->EffectiveVolume());
}
BENCHMARK(BM_AudioEffectiveVolume3D);

} // namespace

BENCHMARK_MAIN();
