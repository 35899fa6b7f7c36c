/*
 * Checks the engine's audio from the file to the voice: WAV bytes become clips, sources play them,
 * and the audio system keeps the voices and a record of the plays. Most tests build an engine on a
 * temporary resource folder and use the null device, where a voice moves on only as frames run, so
 * positions and ends can be worked out from frame counts. Gains are read back from the source or
 * from the recorded play. The last group opens a real OpenAL device and asks OpenAL itself for
 * state and gain. Listener pause, listener volume and time scale are shared by all sources, so a
 * test that changes one sets it back.
 */
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The frame step that the expected times rest on: eng->Frames(6) is 0.1 s and eng->Frames(30) is
// 0.5 s.
constexpr double kFrame = 1.0 / 60.0;

// A WAV file: RIFF header, fmt chunk, data chunk.
std::vector<uint8_t> MakeWav(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits,
                             const std::vector<uint8_t>& data) {
    // The sizes in the header are worked out from the data, so the caller must pass whole frames
    // in the format it names.
    std::vector<uint8_t> out;
    // Numbers go out low byte first whatever the machine: as four bytes, 8000 (hex 1F40) becomes
    // 40 1F 00 00.
    auto u16 = [&](uint16_t v) { out.push_back(v & 0xff); out.push_back(v >> 8); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xff); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i])); };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's header make 36, then the samples.
    u32(static_cast<uint32_t>(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(formatTag);
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 22050 Hz gives 88200 and 4.
    u32(rate * channels * (bits / 8));
    u16(static_cast<uint16_t>(channels * (bits / 8)));
    u16(bits);
    tag("data");
    u32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Creates the folders on the way, so a test can write straight to a nested resource path.
void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

fs::path TempRoot(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("squad_audio_" + name + "_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, since a stray file would show
    // up in folder listings.
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// A mono clip at 1000 Hz, so `frames` samples last frames / 1000 s.
std::shared_ptr<AudioClip> Clip(const std::string& name, int frames) {
    // A length of 510 is used a lot below: it ends between frame 30 (0.5 s) and frame 31 (0.517
    // s), so rounding cannot shift the frame on which a voice ends.
    return AudioClip::Create(name, frames, 1, 1000, std::vector<int16_t>(frames, 1000));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // Named after the running test, so each test works in a folder of its own.
        root = TempRoot(::testing::UnitTest::GetInstance()->current_test_info()->name());
        EngineOptions o;
        o.resourceRoot = root.string();
        eng = std::make_unique<Engine>(o);
        // Fetched once the engine is built. If there is none, the ASSERT keeps the test body from
        // running, and the tests use audio unchecked.
        audio = AudioSystem::Get();
        ASSERT_NE(audio, nullptr);
    }
    void TearDown() override {
        // The engine goes first, while the folder it reads its resources from still exists.
        eng.reset();
        fs::remove_all(root);
    }
    // Switches playOnAwake off and sets the clip only after the component is added, so nothing is
    // played or recorded until the test asks for it.
    AudioSource* Source(const std::string& name, std::shared_ptr<AudioClip> clip = nullptr, Vector3 pos = Vector3(0.f)) {
        auto* go = eng->world().CreateObject(name);
        go->transform()->SetPosition(pos);
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = std::move(clip);
        return s;
    }
    // Not part of SetUp, because one test needs a scene without a listener.
    AudioListener* Listener(Vector3 pos = Vector3(0.f)) {
        auto* go = eng->world().CreateObject("Ears");
        go->transform()->SetPosition(pos);
        return go->AddComponent<AudioListener>();
    }

    fs::path root;
    std::unique_ptr<Engine> eng;
    AudioSystem* audio = nullptr;
};

// ---- clips ------------------------------------------------------------------

TEST_F(AudioTest, WavFilesLoadAsSixteenBitClipsByResourcePath) {
    struct Case {
        const char* file;
        uint16_t formatTag, channels, bits;
        uint32_t rate;
        int frames;
        int expectChannels;
    };
    const Case cases[] = {
        {"Pcm8Mono", 1, 1, 8, 8000, 800, 1},
        {"Pcm16Stereo", 1, 2, 16, 22050, 2205, 2},
        {"Pcm24Mono", 1, 1, 24, 44100, 441, 1},
        {"Float32Stereo", 3, 2, 32, 48000, 4800, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Silence, then the format's largest positive value as the first sample.
        std::vector<uint8_t> data(static_cast<size_t>(c.frames) * c.channels * (c.bits / 8), c.bits == 8 ? 128 : 0);
        // The largest positive value differs by format: 1.0 for float, 255 for 8-bit samples,
        // which are unsigned with silence at 128, and a top byte of 7f for the wider ones.
        if (c.formatTag == 3) {
            float one = 1.0f;
            std::memcpy(data.data(), &one, 4);
        } else if (c.bits == 8) {
            data[0] = 255;
        } else {
            // Low byte first: 16 bits give ff 7f, which is 32767, and 24 bits give ff ff 7f.
            for (int i = 0; i < c.bits / 8 - 1; ++i) data[i] = 0xff;
            data[c.bits / 8 - 1] = 0x7f;
        }
        WriteFile(root / "Sounds/Effects" / (std::string(c.file) + ".wav"), MakeWav(c.formatTag, c.channels, c.rate, c.bits, data));
        auto clip = Resources::Load<AudioClip>(std::string("Sounds/Effects/") + c.file);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, c.file);
        EXPECT_EQ(clip->path, std::string("Sounds/Effects/") + c.file);
        EXPECT_EQ(clip->frequency, static_cast<int>(c.rate));
        EXPECT_EQ(clip->channels, c.expectChannels);
        EXPECT_EQ(clip->samples, c.frames);
        EXPECT_FLOAT_EQ(clip->length, static_cast<float>(c.frames) / c.rate);
        EXPECT_TRUE(clip->EnsurePcm());   // plain 16-bit files are read when first needed
        ASSERT_EQ(clip->pcm.size(), static_cast<size_t>(c.frames) * c.expectChannels);
        // Not an exact 32767, because the 8-bit clip's top value is only 127 of 128 steps above
        // silence, about 32512 on the 16-bit scale.
        EXPECT_GT(clip->pcm[0], 32000);
        // The second value is the other channel of the first frame in a stereo clip and the second
        // frame in a mono one. It is silence in both, so a loader that mixes up the channels is
        // noticed.
        EXPECT_EQ(clip->pcm[1], 0);
    }
    // Listing sees them all, sorted, and loads each once.
    auto all = Resources::LoadAll<AudioClip>("Sounds/Effects");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->name, "Float32Stereo");
    // Compares pointers: two loads of one path must give the same clip object.
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Effects/Pcm8Mono"), Resources::Load<AudioClip>("Sounds/Effects/Pcm8Mono"));
}

TEST_F(AudioTest, SixteenBitSamplesSurviveLoadingExactly) {
    // Holds both ends of the 16-bit range and the values around zero, where a conversion through
    // another format would show.
    std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234, -4321, 7};
    std::vector<uint8_t> data(samples.size() * 2);
    // Copies the samples as they lie in memory, which is the order of a WAV file on a
    // little-endian machine.
    std::memcpy(data.data(), samples.data(), data.size());
    auto bytes = MakeWav(1, 1, 11025, 16, data);
    auto clip = AudioClip::LoadWavFromMemory(bytes.data(), bytes.size(), "Exact");
    ASSERT_NE(clip, nullptr);
    // Filled without a call to EnsurePcm: a clip loaded from memory has no file to come back to
    // later.
    EXPECT_EQ(clip->pcm, samples);
    EXPECT_EQ(clip->name, "Exact");
}

// A plain 16-bit file is read for its shape at load and for its samples when
// first needed; if the file is gone by then, the clip plays silent, logged.
TEST_F(AudioTest, PlainWavSamplesAreReadWhenFirstNeeded) {
    std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234, -4321, 7, 9, -9};
    std::vector<uint8_t> data(samples.size() * 2);
    std::memcpy(data.data(), samples.data(), data.size());
    // Both files hold the same 20 bytes: read as stereo they are 5 frames, read as mono 10.
    WriteFile(root / "Sounds/Later.wav", MakeWav(1, 2, 11025, 16, data));
    WriteFile(root / "Sounds/Gone.wav", MakeWav(1, 1, 8000, 16, data));
    auto clip = Resources::Load<AudioClip>("Sounds/Later");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->samples, 5);
    EXPECT_TRUE(clip->pcm.empty()) << "nothing read before it is needed";
    EXPECT_TRUE(clip->EnsurePcm());
    EXPECT_EQ(clip->pcm, samples);

    auto gone = Resources::Load<AudioClip>("Sounds/Gone");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->samples, 10);
    // The file goes after its shape was read and before its samples are needed, which is the gap
    // that late reading opens.
    fs::remove(root / "Sounds/Gone.wav");
    LogCapture cap;
    EXPECT_FALSE(gone->EnsurePcm());
    // The failed read still fills the clip with zeros at its full size, so its length stays true
    // and it can be played as silence.
    EXPECT_EQ(gone->pcm, std::vector<int16_t>(10, 0));
    EXPECT_TRUE(cap.ContainsSubstring("Sounds/Gone.wav"));
}

TEST_F(AudioTest, DamagedOrMissingWavLoadsAsNoneWithAnError) {
    LogCapture cap;
    WriteFile(root / "Sounds/Bad.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    auto truncated = MakeWav(1, 1, 8000, 16, std::vector<uint8_t>(100, 0));
    // Thirty bytes end in the middle of the fmt chunk, whose content runs from byte 20 to 36.
    truncated.resize(30);
    WriteFile(root / "Sounds/Truncated.wav", truncated);
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Bad"), nullptr);
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Truncated"), nullptr);
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Nothing"), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("AudioClip: cannot read " + (root / "Sounds/Bad.wav").string()));
    EXPECT_TRUE(cap.ContainsSubstring("AudioClip: cannot read " + (root / "Sounds/Truncated.wav").string()));
}

TEST_F(AudioTest, CreateChecksItsShape) {
    struct Case { int samples, channels, frequency; bool ok; };
    // Zero samples make a valid, empty clip, while a negative count does not. Only one or two
    // channels are taken, and a frequency of 0 is refused, as the length is samples divided by
    // frequency.
    const Case cases[] = {{100, 1, 1000, true}, {100, 2, 44100, true}, {0, 1, 1000, true},
                          {100, 3, 1000, false}, {100, 0, 1000, false}, {100, 1, 0, false}, {-1, 1, 1000, false}};
    for (const auto& c : cases) {
        // Three values are passed whatever the shape, so 100 samples need padding and 0 samples
        // need cutting.
        auto clip = AudioClip::Create("c", c.samples, c.channels, c.frequency, {5, 6, 7});
        EXPECT_EQ(clip != nullptr, c.ok) << c.samples << " " << c.channels << " " << c.frequency;
        if (clip) {
            EXPECT_EQ(clip->pcm.size(), static_cast<size_t>(c.samples * c.channels));   // padded or cut
            EXPECT_FLOAT_EQ(clip->length, static_cast<float>(c.samples) / c.frequency);
        }
    }
}

// Does without the fixture, whose engine looks into an empty temporary folder instead of the
// shipped resources.
TEST(AudioResources, ShippedClipsLoad) {
    Log::SetConsole(false);
    Engine eng;   // the source tree's resources/
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const char* folder : {"Sounds/Effects", "Sounds/Musics", "Sounds/Vehicle"})
        for (auto& c : Resources::LoadAll<AudioClip>(folder)) clips.push_back(c);
    if (clips.empty()) GTEST_SKIP() << "no clips under resources/Sounds yet";
    for (auto& c : clips) {
        SCOPED_TRACE(c->path);
        // The name is the part of the path after the last slash: Sounds/Effects/Punch1 gives
        // Punch1.
        EXPECT_EQ(c->name, c->path.substr(c->path.rfind('/') + 1));
        EXPECT_TRUE(c->channels == 1 || c->channels == 2);
        EXPECT_GT(c->length, 0.f);
    }
}

// ---- the null device --------------------------------------------------------

TEST_F(AudioTest, HeadlessPlaysOnTheNullDeviceAndRecordsEveryPlay) {
    EXPECT_TRUE(audio->IsNullDevice());
    auto clip = Clip("Punch1", 500);
    auto* s = Source("Fighter", clip);
    s->volume = 0.7f;
    s->pitch = 1.2f;
    s->Play();
    // The scale multiplies the source's volume, so the record shows 0.7 * 0.5 = 0.35. The pitch
    // comes from the source unchanged.
    s->PlayOneShot(Clip("Wolf2", 300), 0.5f);
    s->loop = true;
    // Recorded as a play of its own, with loop as it stands now, while the first record keeps its
    // false.
    s->Play();

    ASSERT_EQ(audio->Plays().size(), 3u);
    struct Expect { const char* clip; float volume, pitch; bool loop, oneShot; };
    const Expect e[] = {{"Punch1", 0.7f, 1.2f, false, false}, {"Wolf2", 0.35f, 1.2f, false, true}, {"Punch1", 0.7f, 1.2f, true, false}};
    for (int i = 0; i < 3; ++i) {
        const auto& p = audio->Plays()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.clip, e[i].clip);
        EXPECT_EQ(p.source, "Fighter");
        EXPECT_FLOAT_EQ(p.volume, e[i].volume);
        EXPECT_FLOAT_EQ(p.pitch, e[i].pitch);
        EXPECT_EQ(p.loop, e[i].loop);
        EXPECT_EQ(p.oneShot, e[i].oneShot);
        EXPECT_FLOAT_EQ(p.effectiveVolume, e[i].volume);
    }
    EXPECT_TRUE(s->isPlaying());
    audio->ClearPlays();
    EXPECT_TRUE(audio->Plays().empty());
}

TEST_F(AudioTest, OneShotsOverlapAndEndOnTheirOwn) {
    auto* s = Source("Crowd");
    auto clip = Clip("Duck1", 510);   // 0.51 s
    s->PlayOneShot(clip);
    // The three voices start at frames 0, 6 and 12, and each ends on the 31st frame after its
    // start, so they drop out at frames 31, 37 and 43.
    eng->Frames(6);                   // 0.1 s
    s->PlayOneShot(clip);
    eng->Frames(6);
    s->PlayOneShot(clip);
    EXPECT_EQ(s->VoiceCount(), 3);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(audio->PlayingVoiceCount(), 3);

    eng->Frames(19);                  // first at 0.5167 s: done
    EXPECT_EQ(s->VoiceCount(), 2);
    eng->Frames(6);
    EXPECT_EQ(s->VoiceCount(), 1);
    eng->Frames(6);
    EXPECT_EQ(s->VoiceCount(), 0);
    EXPECT_FALSE(s->isPlaying());

    // The clip and one-shots share the source; Stop ends them all.
    s->clip = clip;
    s->Play();
    s->PlayOneShot(clip);
    s->PlayOneShot(clip);
    EXPECT_EQ(s->VoiceCount(), 3);
    s->Play();   // restarts the clip, the one-shots go on
    // Still three: the clip has one voice, which Play starts again instead of adding a second one.
    EXPECT_EQ(s->VoiceCount(), 3);
    s->Stop();
    EXPECT_EQ(s->VoiceCount(), 0);
    EXPECT_FLOAT_EQ(s->time(), 0.f);
}

TEST_F(AudioTest, OneShotVoicesAreCappedAndTheLeastImportantGivesWay) {
    auto clip = Clip("Explosion", 5000);
    auto* loud = Source("Important");
    // A lower number is more important, so 0 wins over 200.
    loud->priority = 0;
    auto* quiet = Source("Unimportant");
    quiet->priority = 200;
    for (int i = 0; i < AudioSystem::kMaxOneShotVoices + 8; ++i) quiet->PlayOneShot(clip);
    // The record counts every play asked for, including those whose voice was pushed out again, so
    // it may exceed the number of voices.
    EXPECT_EQ(audio->Plays().size(), static_cast<size_t>(AudioSystem::kMaxOneShotVoices + 8));
    EXPECT_EQ(quiet->VoiceCount(), AudioSystem::kMaxOneShotVoices);

    // A more important source takes the oldest voice of the least important one.
    loud->PlayOneShot(clip);
    EXPECT_EQ(loud->VoiceCount(), 1);
    EXPECT_EQ(quiet->VoiceCount(), AudioSystem::kMaxOneShotVoices - 1);

    // Fill with important voices: a less important one-shot is then dropped.
    for (int i = 0; i < AudioSystem::kMaxOneShotVoices; ++i) loud->PlayOneShot(clip);
    // The source already held one voice. All but the last of these plays take a voice from the
    // quiet source, and the last can add nothing, so the count stays at the cap.
    EXPECT_EQ(loud->VoiceCount(), AudioSystem::kMaxOneShotVoices);
    quiet->PlayOneShot(clip);
    // At the cap a newcomer takes no voice from a more important source: it is dropped and the
    // total does not change.
    EXPECT_EQ(quiet->VoiceCount(), 0);
    EXPECT_EQ(audio->PlayingVoiceCount(), AudioSystem::kMaxOneShotVoices);
}

TEST_F(AudioTest, LoopingClipKeepsPlayingPastItsLength) {
    auto* s = Source("Engine", Clip("Loop", 510));
    s->loop = true;
    s->Play();
    eng->Frames(75);   // 1.25 s = 2 passes + 0.23 s
    EXPECT_TRUE(s->isPlaying());
    // The position is counted within the current pass, not from the start of the play.
    EXPECT_NEAR(s->time(), 1.25 - 2 * 0.51, 1e-4);
    // Turning the loop off lets the current pass finish.
    s->loop = false;
    eng->Frames(16);   // 0.2 + 0.267 = 0.497 s
    EXPECT_TRUE(s->isPlaying());
    // The 17th frame brings the pass to about 0.513 s, past the clip's 0.51 s, and with the loop
    // off there is no further pass.
    eng->Frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);
}

TEST_F(AudioTest, PauseKeepsThePositionAndResumeGoesOn) {
    // The source's own pause holds one source, while the other two hold everything. All three must
    // keep the position in the same way.
    enum class How { Source, Listener, Engine };
    for (How how : {How::Source, How::Listener, How::Engine}) {
        SCOPED_TRACE(static_cast<int>(how));
        auto* s = Source("Music", Clip("Song", 510));
        s->Play();
        s->PlayOneShot(Clip("Jingle", 510));
        eng->Frames(12);   // 0.2 s
        const float at = s->time();
        EXPECT_NEAR(at, 0.2, 1e-4);
        switch (how) {
        case How::Source: s->Pause(); break;
        case How::Listener: AudioListener::SetPause(true); break;
        case How::Engine: eng->Pause(true); break;
        }
        // Only the source's own pause reads as not playing.
        EXPECT_EQ(s->isPlaying(), how != How::Source);
        // One second, longer than the 0.51 s clip, so a voice that was not held would have ended
        // by now.
        eng->Frames(60);
        EXPECT_FLOAT_EQ(s->time(), at);
        // A play started during a global pause waits for the resume too.
        if (how != How::Source) {
            s->PlayOneShot(Clip("Late", 100));
            eng->Frames(10);
            // The late clip lasts 0.1 s and ten frames take 0.167 s, so it still counts only
            // because it has not begun to move.
            EXPECT_EQ(s->VoiceCount(), 3);
        }
        // The listener's and the engine's pause do not belong to the source, so they are lifted
        // here before the next round makes a new one.
        switch (how) {
        case How::Source: s->UnPause(); break;
        case How::Listener: AudioListener::SetPause(false); break;
        case How::Engine: eng->Pause(false); break;
        }
        EXPECT_TRUE(s->isPlaying());
        // These 18 frames and the 12 before the pause make 30, so the clip is at 0.5 s of its 0.51
        // s and one more frame ends it.
        eng->Frames(18);   // 0.5 s played
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), 0.5, 1e-4);
        eng->Frames(1);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->VoiceCount(), 0);
        // Destroy takes effect with the next frame, so one is run to clear the source away before
        // the next round.
        Destroy(s->gameObject());
        eng->Frame();
    }
}

TEST_F(AudioTest, NonLoopingClipEndsAfterItsLengthAtItsPitchInRealTime) {
    // At pitch 2 the clip lasts 0.255 s, or 15.3 frames, so it still plays after 15. At pitch 0.5
    // it lasts 1.02 s, or 61.2 frames, so it still plays after 61.
    struct Case { float pitch; double timeScale; int framesPlaying; };
    // 0.51 s clip: frames still playing = floor(0.51 / pitch * 60).
    const Case cases[] = {{1.f, 1.0, 30}, {2.f, 1.0, 15}, {0.5f, 1.0, 61}, {1.f, 0.0, 30}, {1.f, 0.25, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        // The count stays at 30 for scales 0 and 0.25 too: sound does not slow down or stop with
        // game time.
        Time::SetTimeScale(c.timeScale);
        auto* s = Source("Shot", Clip("Bang", 510));
        s->pitch = c.pitch;
        s->Play();
        eng->Frames(c.framesPlaying);
        EXPECT_TRUE(s->isPlaying());
        // The time is the position in the clip, not the time passed: 15 frames at pitch 2 are 0.25
        // s but stand at 0.5.
        EXPECT_NEAR(s->time(), c.framesPlaying * kFrame * c.pitch, 1e-4);
        eng->Frames(1);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_FLOAT_EQ(s->time(), 0.f);
        Destroy(s->gameObject());
        eng->Frame();
    }
    // The time scale is shared by the whole process and would otherwise reach the tests that
    // follow.
    Time::SetTimeScale(1);
}

TEST_F(AudioTest, TimeSeeksAndSetsTheStartOfTheNextPlay) {
    auto* s = Source("Radio", Clip("Talk", 1000));
    // Set before any play, it is where the first Play begins: 0.6 and the 12 frames of 0.2 s give
    // 0.8.
    s->SetTime(0.6f);
    EXPECT_FLOAT_EQ(s->time(), 0.6f);
    s->Play();
    eng->Frames(12);
    EXPECT_NEAR(s->time(), 0.8, 1e-4);
    s->SetTime(0.1f);
    eng->Frames(6);
    EXPECT_NEAR(s->time(), 0.2, 1e-4);
    s->Play();   // from the beginning
    // A Play on a source that is already playing goes back to 0. It does not take up the earlier
    // seek again.
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    s->SetTime(50.f);   // past the end: kept inside the clip
    EXPECT_LT(s->time(), 1.f);
}

TEST_F(AudioTest, ClipVolumeAndPitchChangeLive) {
    auto* s = Source("Car", Clip("Idle", 1000));
    s->loop = true;
    s->Play();
    // A plain field write, with no new Play and no frame in between: the gain is worked out when
    // it is asked for.
    s->volume = 0.25f;
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 0.25f);
    s->volume = 10.f;   // volumes are 0..1
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 1.f);
    s->mute = true;
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 0.f);
    s->mute = false;
    AudioListener::SetVolume(0.5f);
    // The volume field still holds 10. It is limited to 1 before the listener's 0.5 is applied;
    // the other way round, 10 * 0.5 would be cut to 1.
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 0.5f);
    AudioListener::SetVolume(1.f);

    s->pitch = 2.f;
    eng->Frames(6);
    // The first frames to run in this test: 0.1 s at pitch 2 moves the clip by 0.2 s.
    EXPECT_NEAR(s->time(), 0.2, 1e-4);

    // A new clip stops the old one; Play starts the new one.
    s->clip = Clip("Revving", 1000);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(audio->Plays().back().clip, "Revving");
}

TEST_F(AudioTest, RollOffAttenuatesByDistanceToTheListener) {
    Listener(Vector3(0.f));
    // Each key is a distance as a fraction of maxDistance and a gain, with straight lines between.
    // Distance 10 of 100 is 0.1, halfway between the first two keys, so 0.75; distance 60 is
    // halfway between 0.2 and 1, so 0.25.
    const std::vector<Vector2> curve = {{0.f, 1.f}, {0.2f, 0.5f}, {1.f, 0.f}};
    // The blend mixes the full 2D gain with the rolled-off one: for 0.5 at distance 60 that is 0.5
    // * 1 + 0.5 * 0.25 = 0.625.
    struct Case { AudioRolloffMode mode; float minD, maxD, blend, distance, expected; };
    // Logarithmic is minDistance / distance, with the distance kept between the two limits: 2 / 10
    // = 0.2, and at 1000 it stays at 1 / 50 = 0.02. Linear is (max - distance) / (max - min), so
    // (11 - 6) / 10 = 0.5 and 0 beyond the end.
    const Case cases[] = {
        {AudioRolloffMode::Custom, 1, 100, 1, 0, 1.f},
        {AudioRolloffMode::Custom, 1, 100, 1, 10, 0.75f},
        {AudioRolloffMode::Custom, 1, 100, 1, 20, 0.5f},
        {AudioRolloffMode::Custom, 1, 100, 1, 60, 0.25f},
        {AudioRolloffMode::Custom, 1, 100, 1, 100, 0.f},
        {AudioRolloffMode::Custom, 1, 100, 1, 150, 0.f},
        {AudioRolloffMode::Custom, 1, 100, 0.5f, 60, 0.625f},   // half 2D, half 3D
        {AudioRolloffMode::Custom, 1, 100, 0, 100, 1.f},        // 2D ignores distance
        {AudioRolloffMode::Custom, 1, 10, 1, 2, 0.5f},          // the curve spans maxDistance
        {AudioRolloffMode::Logarithmic, 1, 500, 1, 0.5f, 1.f},
        {AudioRolloffMode::Logarithmic, 1, 500, 1, 2, 0.5f},
        {AudioRolloffMode::Logarithmic, 2, 500, 1, 10, 0.2f},
        {AudioRolloffMode::Logarithmic, 1, 50, 1, 1000, 0.02f}, // stops falling at maxDistance
        {AudioRolloffMode::Linear, 1, 11, 1, 1, 1.f},
        {AudioRolloffMode::Linear, 1, 11, 1, 6, 0.5f},
        {AudioRolloffMode::Linear, 1, 11, 1, 20, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " d " << c.distance << " blend " << c.blend);
        auto* s = Source("Voice", Clip("Shout", 100), Vector3(0, 0, c.distance));
        s->rolloffMode = c.mode;
        s->customRolloffCurve = curve;
        s->minDistance = c.minD;
        s->maxDistance = c.maxD;
        s->spatialBlend = c.blend;
        EXPECT_NEAR(s->EffectiveVolume(), c.expected, 1e-5);
        // The recorded play carries the same gain, one-shot scale included.
        s->PlayOneShot(s->clip, 0.5f);
        EXPECT_NEAR(audio->Plays().back().effectiveVolume, c.expected * 0.5f, 1e-5);
        // No frame runs in this loop, so the object is removed at once instead of being left for
        // the end of a frame.
        DestroyImmediate(s->gameObject());
    }
}

TEST_F(AudioTest, RollOffFollowsTheListenerAndSortsCurveKeys) {
    auto* ears = Listener(Vector3(100, 0, 0));
    // It is 50 from the listener but about 112 from the origin, beyond maxDistance. A gain taken
    // from the origin would be 0 and not 0.5.
    auto* s = Source("Siren", Clip("Wail", 100), Vector3(100, 0, 50));
    s->spatialBlend = 1;
    s->rolloffMode = AudioRolloffMode::Custom;
    s->maxDistance = 100;
    s->customRolloffCurve = {{1.f, 0.f}, {0.f, 1.f}};   // out of order
    EXPECT_NEAR(s->EffectiveVolume(), 0.5f, 1e-5);
    // At 25 of 100 the gain rises to 0.75 with no frame in between, so the listener's position is
    // read on each request.
    ears->transform()->SetPosition(Vector3(100, 0, 25));
    EXPECT_NEAR(s->EffectiveVolume(), 0.75f, 1e-5);
    s->customRolloffCurve.clear();   // no keys: no attenuation
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 1.f);
}

TEST_F(AudioTest, ThreeDimensionalSoundWithoutListenerIsHeardFromTheOriginWithOneWarning) {
    LogCapture cap;
    auto* s = Source("Far", Clip("Boom", 100), Vector3(0, 0, 6));
    s->spatialBlend = 1;
    s->rolloffMode = AudioRolloffMode::Linear;
    s->maxDistance = 11;
    // With minDistance at its default of 1 the linear roll-off gives (11 - 6) / (11 - 1) = 0.5 for
    // the 6 units to the origin.
    EXPECT_NEAR(s->EffectiveVolume(), 0.5f, 1e-5);
    // A second request, so that the count below would catch a warning repeated on every call.
    s->EffectiveVolume();
    EXPECT_EQ(cap.Count("Audio: no AudioListener in the scene; 3D sounds are heard from the origin"), 1);
}

TEST_F(AudioTest, PlayingWithoutAClipOrOnAnInactiveSourceIsANoOpWithAWarning) {
    LogCapture cap;
    auto* s = Source("Empty");
    s->Play();
    s->PlayOneShot(nullptr);
    EXPECT_TRUE(cap.Contains("AudioSource: Play() on 'Empty' without a clip"));
    EXPECT_TRUE(cap.Contains("AudioSource: PlayOneShot() on 'Empty' without a clip"));
    EXPECT_FALSE(s->isPlaying());
    // With no voice to act on, these calls must change nothing, and the position stays 0.
    s->Pause();
    s->UnPause();
    s->Stop();
    EXPECT_FLOAT_EQ(s->time(), 0.f);

    auto* off = Source("Off", Clip("Ping", 100));
    off->SetEnabled(false);
    off->Play();
    off->PlayOneShot(off->clip);
    // Said for each refused call, Play and PlayOneShot, unlike the missing-listener warning, which
    // comes once.
    EXPECT_EQ(cap.Count("AudioSource: cannot play on 'Off': the source is disabled"), 2);
    EXPECT_TRUE(audio->Plays().empty());
    EXPECT_EQ(audio->PlayingVoiceCount(), 0);
    eng->Frames(3);
}

TEST_F(AudioTest, SourcesStopWhenDisabledOrDestroyed) {
    auto* s = Source("Alarm", Clip("Beep", 300));
    // Too late for this enable, so Play is called by hand. It counts from the next time the source
    // is switched on.
    s->playOnAwake = true;
    s->loop = true;
    s->Play();
    s->PlayOneShot(s->clip);
    EXPECT_EQ(s->VoiceCount(), 2);
    s->gameObject()->SetActive(false);
    // Both voices, the looping clip and the one-shot, end with the switching off itself, before
    // any frame.
    EXPECT_EQ(audio->PlayingVoiceCount(), 0);
    EXPECT_FALSE(s->isPlaying());

    audio->ClearPlays();
    s->gameObject()->SetActive(true);   // playOnAwake plays on every enable
    EXPECT_TRUE(s->isPlaying());
    // One play and not two: switching on starts the clip again, but a one-shot that was cut off
    // does not come back.
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_TRUE(audio->Plays()[0].loop);

    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);
    // Together with the clip that the enable above started, two voices are sounding when the
    // object is destroyed.
    s->PlayOneShot(s->clip);
    Destroy(s->gameObject());
    eng->Frame();
    EXPECT_EQ(audio->PlayingVoiceCount(), 0);
    // Runs the audio update for a while after its source is gone.
    eng->Frames(30);
}

TEST_F(AudioTest, TemplateBindsEverySourceFieldAndPlaysOnAwake) {
    // 1020 zero bytes are 510 samples of 16 bits, which at 1000 Hz last 0.51 s.
    auto clip = MakeWav(1, 1, 1000, 16, std::vector<uint8_t>(2 * 510, 0));
    WriteFile(root / "Sounds/Effects/Brake1.wav", clip);
    // In a template the roll-off mode is a number, with 2 for Custom, the curve keys are pairs,
    // and the clip is a resource path without its ending.
    auto tpl = Template::FromJson(Json::parse(R"({
        "name": "WheelParticle",
        "transform": {"position": [0, 0, 5]},
        "components": [{"type": "AudioSource", "clip": "Sounds/Effects/Brake1", "volume": 0.5, "pitch": 1.5,
                        "loop": true, "playOnAwake": true, "mute": false, "spatialBlend": 1, "rolloffMode": 2,
                        "customRolloffCurve": [[0, 1], [1, 0]], "minDistance": 2, "maxDistance": 10,
                        "priority": 64, "dopplerLevel": 5}]
    })"), "WheelParticle");
    // Must come before Instantiate, because playOnAwake plays during it and the record takes the
    // gain of that moment.
    Listener();
    auto* go = tpl->Instantiate(eng->world());
    ASSERT_NE(go, nullptr);
    auto* s = go->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip, nullptr);
    EXPECT_EQ(s->clip->name, "Brake1");
    EXPECT_EQ(s->rolloffMode, AudioRolloffMode::Custom);
    EXPECT_EQ(s->customRolloffCurve.size(), 2u);
    EXPECT_EQ(s->priority, 64);
    EXPECT_FLOAT_EQ(s->dopplerLevel, 5.f);
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(audio->Plays().size(), 1u);
    const auto& p = audio->Plays()[0];
    EXPECT_EQ(p.clip, "Brake1");
    EXPECT_EQ(p.source, "WheelParticle");
    EXPECT_FLOAT_EQ(p.pitch, 1.5f);
    EXPECT_TRUE(p.loop);
    EXPECT_NEAR(p.effectiveVolume, 0.25f, 1e-5);   // half volume, halfway to maxDistance
    // One second at pitch 1.5 covers 1.5 s of the 0.51 s clip, so it plays on only because the
    // loop field was bound.
    eng->Frames(60);
    EXPECT_TRUE(s->isPlaying());
}

// ---- the OpenAL device (the test environment selects OpenAL Soft's null backend) ----

class OutputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // OpenAL Soft's own null backend: a real mixer that reaches no speaker.
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        // The switch is static and must be set before the engine is built. It is cleared right
        // after, so engines built later in this process use the null device again.
        AudioSystem::SetOutputDeviceWhenHeadless(true);
        eng = std::make_unique<Engine>();
        AudioSystem::SetOutputDeviceWhenHeadless(false);
        audio = AudioSystem::Get();
        // A skip in SetUp keeps the test body from running, while TearDown still ends the engine.
        if (audio->IsNullDevice()) GTEST_SKIP() << "no OpenAL device could be opened here";
    }
    void TearDown() override { eng.reset(); }
    // Asks OpenAL directly, so that the engine's own idea of the voice is checked against the
    // device.
    static ALint StateOf(unsigned al) {
        ALint st = 0;
        alGetSourcei(al, AL_SOURCE_STATE, &st);
        return st;
    }
    std::unique_ptr<Engine> eng;
    AudioSystem* audio = nullptr;
};

TEST_F(OutputDeviceTest, SourcesDriveOpenALWithTheGainWeCompute) {
    auto* ears = eng->world().CreateObject("Ears")->AddComponent<AudioListener>();
    (void)ears;
    auto* go = eng->world().CreateObject("Siren");
    // With maxDistance 100 this is 0.6 on the curve below, which gives the gain of 0.25 expected
    // from the device.
    go->transform()->SetPosition(Vector3(0, 0, 60));
    auto* s = go->AddComponent<AudioSource>();
    // Without samples passed in, the clip is two seconds of silence. OpenAL does not place stereo
    // buffers in space, so the fall with distance has to come from the gain the engine sets.
    s->clip = AudioClip::Create("Wail", 44100 * 2, 2, 44100);
    s->loop = true;
    s->spatialBlend = 1;
    s->rolloffMode = AudioRolloffMode::Custom;
    s->customRolloffCurve = {{0.f, 1.f}, {0.2f, 0.5f}, {1.f, 0.f}};
    s->maxDistance = 100;
    s->Play();
    // The OpenAL name of the voice that plays the source's clip; 0 stands for none.
    unsigned al = audio->OutputSourceOf(s);
    ASSERT_NE(al, 0u);
    EXPECT_EQ(StateOf(al), AL_PLAYING);
    EXPECT_TRUE(s->isPlaying());
    // One update, so that the device has the current gain before it is read.
    eng->Frame();
    // Starts at a value no gain can have, so a read that fails cannot pass for a result.
    ALfloat gain = -1;
    alGetSourcef(al, AL_GAIN, &gain);
    EXPECT_NEAR(gain, 0.25f, 1e-5);
    EXPECT_NEAR(gain, s->EffectiveVolume(), 1e-6);
    ALint looping = 0;
    alGetSourcei(al, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);

    s->Pause();
    EXPECT_EQ(StateOf(al), AL_PAUSED);
    s->UnPause();
    EXPECT_EQ(StateOf(al), AL_PLAYING);
    AudioListener::SetPause(true);
    EXPECT_EQ(StateOf(al), AL_PAUSED);
    // A global pause halts the device's source, yet the engine's source still counts as playing,
    // as on the null device.
    EXPECT_TRUE(s->isPlaying());
    AudioListener::SetPause(false);
    EXPECT_EQ(StateOf(al), AL_PLAYING);

    s->PlayOneShot(AudioClip::Create("Chirp", 4410, 1, 44100));
    EXPECT_EQ(s->VoiceCount(), 2);
    s->Stop();
    EXPECT_EQ(StateOf(al), AL_STOPPED);
    EXPECT_FALSE(s->isPlaying());
    // The clip and the one-shot: pausing and resuming add no record.
    EXPECT_EQ(audio->Plays().size(), 2u);
    eng->Frames(3);
}

TEST_F(OutputDeviceTest, AShortClipEndsOnTheDeviceClock) {
    auto* s = eng->world().CreateObject("Click")->AddComponent<AudioSource>();
    s->clip = AudioClip::Create("Tick", 441, 1, 44100);   // 10 ms
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // The device mixes in real time; give it up to two seconds of wall time.
    for (int i = 0; i < 200 && s->isPlaying(); ++i) {
        eng->Frame();
        // The mixer needs wall time, which the step of a simulated frame does not give it, so the
        // loop sleeps between frames. It leaves as soon as the clip has ended, and the limit only
        // bounds a failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);
}

} // namespace
