// Audio sources and clips, on the silent device unless a test opens SDL's
// dummy driver. Frames are 1/60 s, so a 0.5 s clip lasts 30 frames.
#include "engine/Audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Both writers emit the low byte first, the byte order of WAV and Ogg integers: 0x1234 goes out as
// 34 12. The casts keep just the low eight bits of each shift.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// Copies exactly four characters and leaves out the literal's terminator. A tag must therefore
// have four characters, which is why "fmt " carries a trailing space.
void PutTag(std::vector<uint8_t>& v, const char* t) {
    v.insert(v.end(), t, t + 4);
}

// A PCM WAV written byte by byte, optionally with a LIST chunk before the data.
std::vector<uint8_t> PcmWav(int rate, int channels, int bits, int frames, bool listChunk = false) {
    // Size of the sample bytes alone: 11025 mono frames of 16 bits give 22050.
    const uint32_t data = static_cast<uint32_t>(frames * channels * bits / 8);
    const uint32_t list = listChunk ? 8 + 4 : 0;
    std::vector<uint8_t> v;
    PutTag(v, "RIFF");
    // The RIFF size counts what follows the size field itself: the "WAVE" tag, the format chunk
    // with its 8-byte header, the optional LIST chunk, and the data chunk. For 11025 mono 16-bit
    // frames that is 4 + 24 + 0 + 8 + 22050 = 22086, in a file of 22094 bytes.
    Put32(v, 4 + (8 + 16) + list + (8 + data));
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    Put32(v, 16);
    // Format tag 1 means uncompressed PCM.
    Put16(v, 1);
    Put16(v, static_cast<uint16_t>(channels));
    Put32(v, static_cast<uint32_t>(rate));
    // Bytes per second, followed by bytes per frame. Both must agree with the fields above: 22050
    // Hz mono 16-bit gives 44100 and 2.
    Put32(v, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(v, static_cast<uint16_t>(channels * bits / 8));
    Put16(v, static_cast<uint16_t>(bits));
    // These 12 bytes are the ones added to the RIFF size through list. They push the data chunk
    // away from its usual offset, so a reader has to walk the chunks to find it.
    if (listChunk) {
        PutTag(v, "LIST");
        Put32(v, 4);
        PutTag(v, "INFO");
    }
    PutTag(v, "data");
    Put32(v, data);
    // 8-bit WAV samples are unsigned, so 128 is silence. Deeper samples get a byte pattern that
    // repeats after 256 bytes, because 37 is odd.
    for (uint32_t i = 0; i < data; ++i) v.push_back(static_cast<uint8_t>(bits == 8 ? 128 : (i * 37) & 0xFF));
    return v;
}

// An Ogg page: header, one segment table, payload (the checksum is not checked by the reader).
void OggPage(std::vector<uint8_t>& v, uint8_t type, int64_t granule, uint32_t serial, uint32_t seq,
             const std::vector<uint8_t>& payload) {
    PutTag(v, "OggS");
    v.push_back(0);
    v.push_back(type);
    // The 64-bit granule position is written as two halves, low one first. The conversion to
    // unsigned keeps the right shift well defined for negative values too.
    Put32(v, static_cast<uint32_t>(granule));
    Put32(v, static_cast<uint32_t>(static_cast<uint64_t>(granule) >> 32));
    Put32(v, serial);
    Put32(v, seq);
    Put32(v, 0);
    // One segment means one length byte, so a payload has to stay below 255 bytes: 255 would mark
    // a packet that continues, and larger sizes would be cut by the cast.
    v.push_back(1);
    v.push_back(static_cast<uint8_t>(payload.size()));
    v.insert(v.end(), payload.begin(), payload.end());
}

// Gives each test its own scratch folder as the asset root and a silent audio device. Tests write
// sound files with Write or make clips in memory with Clip, attach them through Source, and move
// playback on with Frames. Those that look at logged errors call CaptureErrors first.
class AudioTest : public testsupport::RuntimeTest {
  protected:
    AudioTest() : RuntimeTest(testsupport::WithAudio()) {}
    // A failed assertion here keeps the test body from running, so tests can count on the folder
    // and on an open, silent device.
    void SetUp() override {
        ASSERT_FALSE(root_.empty()) << "no scratch folder";
        fs::create_directories(root_ / "Resources" / "Sound");
        Assets::SetRoot(root_.string());
        ASSERT_TRUE(AudioDevice::IsOpen() && AudioDevice::IsSilent());
    }
    // The handler captures this, so it has to be gone before the fixture is destroyed. A token of
    // 0 means no handler was added.
    void TearDown() override {
        if (logToken_) Debug::RemoveLogHandler(logToken_);
    }

    // The stream closes on return, so a load that follows sees the whole file. An empty vector
    // leaves a file of zero bytes.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(root_ / "Resources" / "Sound" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Mono at 8000 Hz: 0.5 s becomes 4000 samples. The cast drops any fraction of a sample.
    std::shared_ptr<AudioClip> Clip(float seconds, const std::string& name = "clip") {
        return AudioClip::Create(name, static_cast<int>(seconds * 8000), 1, 8000);
    }
    AudioSource* Source(const std::string& name = "speaker") {
        return GameObject::Create(name)->AddComponent<AudioSource>();
    }
    // Keeps messages of type Error alone, so warnings do not disturb the counts. Call it once per
    // test: logToken_ holds a single token, and TearDown removes just that handler.
    void CaptureErrors() {
        logToken_ = Debug::AddLogHandler([this](const std::string& msg, const std::string&, LogType type) {
            // The same mutex guards ClearErrors and Errors, so a message logged from another
            // thread cannot race with them.
            std::lock_guard lock(logMutex_);
            if (type == LogType::Error) errors_.push_back(msg);
        });
    }
    void ClearErrors() {
        std::lock_guard lock(logMutex_);
        errors_.clear();
    }
    // Returns a copy made under the lock, which the caller can index freely while logging goes on.
    std::vector<std::string> Errors() {
        std::lock_guard lock(logMutex_);
        return errors_;
    }

    testsupport::ScratchDir scratch_{"audio-test"};
    // Must stay declared after scratch_, since members are initialised in declaration order and
    // this one reads the other's path.
    const fs::path root_ = scratch_.path();
    int logToken_ = 0;
    std::mutex logMutex_;
    std::vector<std::string> errors_;
};

// ---- clips -----------------------------------------------------------------

struct WavCase {
    const char* file;
    int rate, channels, bits, frames;
    bool listChunk;
    // Expected length, frames divided by rate: 24000 / 16000 = 1.5. Channels do not enter, because
    // a frame holds one sample for each of them.
    float seconds;
};

TEST_F(AudioTest, ClipLengthComesFromTheDecodedWav) {
    const WavCase cases[] = {
        {"mono16.wav", 22050, 1, 16, 11025, false, 0.5f},
        {"stereo16.wav", 44100, 2, 16, 44100, false, 1.0f},
        {"mono8.wav", 8000, 1, 8, 2000, false, 0.25f},
        {"listed.wav", 16000, 2, 16, 24000, true, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, PcmWav(c.rate, c.channels, c.bits, c.frames, c.listChunk));
        auto clip = Assets::Load<AudioClip>(std::string("Assets/Resources/Sound/") + c.file);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length(), c.seconds, 1e-5);
        // samples() counts frames: stereo16.wav holds 88200 single values but reports 44100.
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
    }
}

TEST_F(AudioTest, ClipResolvesByKeyWithoutExtensionAndIsShared) {
    Write("crash.wav", PcmWav(22050, 1, 16, 11025));
    auto a = Assets::Load<AudioClip>("Assets/Resources/Sound/crash");
    ASSERT_TRUE(a);
    // The key is what follows Resources/, without the extension.
    EXPECT_EQ(a->path, "Sound/crash");
    EXPECT_EQ(a->name(), "crash");
    // The leading space, the other folder before Resources and the extension all drop out of the
    // key. No file was written under Assets/Other, and the equal pointers show that the cached
    // clip is handed out again.
    auto b = Assets::Load<AudioClip>(" Assets/Other/Resources/Sound/crash.wav");
    EXPECT_EQ(a.get(), b.get());
}

TEST_F(AudioTest, ClipLoadsAsynchronously) {
    Write("async.wav", PcmWav(8000, 1, 16, 4000));
    std::shared_ptr<AudioClip> got;
    // Tells a callback that never ran from one that ran with a null clip.
    bool called = false;
    Assets::LoadAsync<AudioClip>("Assets/Resources/Sound/async", [&](std::shared_ptr<AudioClip> c) {
        called = true;
        got = std::move(c);
    });
    // Wait first, then run a frame: once the worker is done, one frame is enough for the callback
    // to have run. Without the wait, that frame could pass before the clip is ready. The callback
    // writes to locals, so it has to run before the test returns.
    Assets::WaitForWorker();
    Frames(1);
    ASSERT_TRUE(called);
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->length(), 0.5f, 1e-5);
}

TEST_F(AudioTest, BrokenWavFailsWithAnErrorNamingTheFile) {
    CaptureErrors();
    auto good = PcmWav(8000, 1, 16, 800);
    // 20 bytes end right after the size field of the format chunk, so the header is recognisable
    // but its body is missing.
    Write("truncated.wav", std::vector<uint8_t>(good.begin(), good.begin() + 20));
    Write("garbage.wav", std::vector<uint8_t>(64, 0x5A));
    Write("empty.wav", {});
    for (const char* name : {"truncated", "garbage", "empty"}) {
        SCOPED_TRACE(name);
        // Dropping the previous file's message makes the count of one below apply to this file
        // alone.
        ClearErrors();
        EXPECT_FALSE(Assets::Load<AudioClip>(std::string("Assets/Resources/Sound/") + name));
        auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        // The message has to carry the real file name with its extension, although the load asked
        // without one.
        EXPECT_NE(errors[0].find(std::string(name) + ".wav"), std::string::npos) << errors[0];
    }
}

TEST_F(AudioTest, OggVorbisLengthFromTheLastPage) {
    // A Vorbis identification header: packet type 1, the codec name, a four-byte version of 0,
    // then the channel count 2. The sample rate follows, and the twelve zeros after it fill the
    // three bitrate fields.
    std::vector<uint8_t> ident = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2};
    Put32(ident, 44100);
    for (int i = 0; i < 12; ++i) ident.push_back(0);
    ident.push_back(0xB8);
    ident.push_back(1);
    std::vector<uint8_t> ogg;
    // Page type 2 opens a stream and 4 closes it. The three pages with serial 77 belong together.
    // The later pages carry filler rather than real audio, so the length has to come from the page
    // headers.
    OggPage(ogg, 2, 0, 77, 0, ident);
    OggPage(ogg, 0, 44100, 77, 1, std::vector<uint8_t>(30, 1));
    OggPage(ogg, 0, 12345678, 99, 0, std::vector<uint8_t>(10, 1));  // another stream: not ours
    // The last granule position is 3 * 44100 / 2 = 66150 samples, and 66150 / 44100 = 1.5 s.
    // Taking the position of stream 99 instead would give about 280 s.
    OggPage(ogg, 4, 3 * 44100 / 2, 77, 2, std::vector<uint8_t>(30, 1));
    std::string error;
    auto clip = AudioClip::FromMemory(ogg, "tune", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->length(), 1.5f, 1e-5);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);

    std::vector<uint8_t> notVorbis;
    // A well-formed page whose packet is not a Vorbis header: the result is null and error is
    // filled in.
    OggPage(notVorbis, 2, 0, 5, 0, std::vector<uint8_t>(20, 'x'));
    EXPECT_FALSE(AudioClip::FromMemory(notVorbis, "odd", error));
    EXPECT_FALSE(error.empty());
}

TEST_F(AudioTest, CreatedClipHasTheAskedLength) {
    // The sample count is per channel, so 11025 at 22050 Hz lasts 0.5 s in stereo as well.
    auto clip = AudioClip::Create("beep", 11025, 2, 22050);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.5f, 1e-6);
    EXPECT_EQ(clip->samples(), 11025);
    EXPECT_EQ(clip->name(), "beep");
    // Zero channels is refused with a null clip.
    EXPECT_FALSE(AudioClip::Create("bad", 10, 0, 22050));
}

// ---- playback on the silent device ------------------------------------------

TEST_F(AudioTest, NonLoopingClipStopsAfterItsLengthInFrames) {
    Write("half.wav", PcmWav(22050, 1, 16, 11025));
    AudioSource* s = Source();
    s->set_clip(Assets::Load<AudioClip>("Assets/Resources/Sound/half"));
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // 15 frames are 0.25 s. With the next 14 the clip is at frame 29 of 30 and still sounding; one
    // more ends it and puts time back to exactly 0.
    Frames(15);
    EXPECT_NEAR(s->time(), 0.25f, 1e-4);
    Frames(14);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, PlayStartedInsideAFrameCountsFromTheNextFrame) {
    struct Starter : Component {
        AudioSource* source = nullptr;
        void Update() override {
            // Plays in the first frame only. Calling it in each frame would restart the clip over
            // and over.
            if (Time::frameCount == 1) source->Play();
        }
    };
    AudioSource* s = Source();
    s->set_clip(Clip(0.5f));
    s->gameObject()->AddComponent<Starter>()->source = s;
    Frames(1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    // The frame that called Play adds nothing, so the clip still sounds after 1 + 29 frames and
    // ends with the 31st.
    Frames(29);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, LoopingClipKeepsPlayingAndWrapsTime) {
    AudioSource* s = Source();
    s->set_clip(Clip(0.5f));
    s->set_loop(true);
    s->Play();
    // 45 frames are 0.75 s; less one full pass of 0.5 s, that leaves 0.25 s.
    Frames(45);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4);
    // 600 frames are 10 s, exactly 20 passes, so time returns to the same spot. The wider
    // tolerance leaves room for rounding that adds up over the frames.
    Frames(600);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-3);
    // Switching looping off lets the current pass finish.
    s->set_loop(false);
    // The pass stood at 0.25 s, so 15 frames are left of it.
    Frames(14);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayAgainRestartsFromTheBeginning) {
    AudioSource* s = Source();
    s->set_clip(Clip(0.5f));
    s->Play();
    Frames(20);
    // Had this call let the first run go on, the clip would end after 10 more frames instead of
    // 30.
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    Frames(29);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, VolumeIsClampedAndMuteKeepsIt) {
    AudioSource* s = Source();
    EXPECT_EQ(s->volume(), 1.0f);
    // The last pair leaves 0.75, neither the default nor a limit, so the mute check below can tell
    // a kept volume from a reset one.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {0.75f, 0.75f}};
    for (auto [in, out] : cases) {
        s->set_volume(in);
        EXPECT_EQ(s->volume(), out) << in;
    }
    s->set_mute(true);
    EXPECT_TRUE(s->mute());
    EXPECT_EQ(s->volume(), 0.75f);
}

TEST_F(AudioTest, PlayOneShotOverlapsWithoutTouchingTheClip) {
    AudioSource* s = Source();
    auto main = Clip(0.5f, "main");
    auto shot = Clip(1.0f, "shot");
    s->set_clip(main);
    // A one-shot alone makes isPlaying true, with no call to Play and with clip() left as it was.
    s->PlayOneShot(shot, 0.5f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->clip(), main);
    s->Play();
    s->PlayOneShot(shot);  // a second copy, started later
    Frames(30);
    EXPECT_TRUE(s->isPlaying());  // the main clip ended; the one-shots go on
    // time() reports on the source's own clip, so it reads 0 here even though the one-shots are
    // still sounding.
    EXPECT_EQ(s->time(), 0.0f);
    // Frame 60 is 1.0 s, the full length of both one-shots.
    Frames(30);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(shot.use_count(), 1);  // ended one-shots let go of their clip
}

TEST_F(AudioTest, StopEndsEverythingAtOnce) {
    AudioSource* s = Source();
    s->set_clip(Clip(1.0f));
    // Neither sound would end by itself within the 15 frames run here: the clip loops and the
    // one-shot lasts 2 s. Only Stop can have silenced them.
    s->set_loop(true);
    s->Play();
    s->PlayOneShot(Clip(2.0f));
    Frames(10);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    Frames(5);
    EXPECT_FALSE(s->isPlaying());
    s->Play();  // usable again
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, PauseHoldsTimeAndUnPauseGoesOn) {
    AudioSource* s = Source();
    s->set_clip(Clip(0.5f));
    s->Play();
    Frames(10);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    // isPlaying is false for a paused source just as for a stopped one; isPaused tells them apart.
    EXPECT_TRUE(s->isPaused());
    const float held = s->time();
    // 100 frames are more than three times the clip's length, so a clock that kept running would
    // have ended it.
    Frames(100);
    EXPECT_EQ(s->time(), held);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    // 10 frames before the pause and 19 after make 29; the 30th ends the clip.
    Frames(19);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, AudioFollowsRealTimeNotTheTimeScale) {
    AudioSource* s = Source();
    s->set_clip(Clip(0.5f));
    s->Play();
    // A scale of 0 freezes scaled time. Playback driven by it would never get through its 30
    // frames.
    Time::timeScale = 0;
    Frames(30);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, NothingToPlayOrDisabledSourceDoesNotPlay) {
    AudioSource* s = Source();
    s->Play();  // no clip
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot(nullptr);
    EXPECT_FALSE(s->isPlaying());
    s->set_clip(Clip(0.5f));
    s->set_enabled(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, DisablingOrDestroyingAPlayingSourceStopsIt) {
    AudioSource* a = Source("a");
    a->set_clip(Clip(1.0f));
    a->Play();
    // Deactivates the whole object rather than the component, and playback stops without a frame
    // being run.
    a->gameObject()->SetActive(false);
    EXPECT_FALSE(a->isPlaying());

    AudioSource* b = Source("b");
    b->set_clip(Clip(1.0f));
    b->Play();
    Frames(2);
    // Destroyed in the middle of playback, after which b dangles and must not be used. The 100
    // frames that follow also pass the point where its 60-frame clip would have ended.
    DestroyImmediate(b->gameObject());
    Frames(100);  // the frame loop no longer touches it
    AudioSource* c = Source("c");
    c->set_clip(Clip(0.1f));
    c->Play();
    // 0.1 s is 6 frames: the device still advances and ends other sources after the destruction.
    Frames(6);
    EXPECT_FALSE(c->isPlaying());
}

TEST_F(AudioTest, ChangingTheClipStopsThePlayedOne) {
    AudioSource* s = Source();
    s->set_clip(Clip(1.0f));
    s->Play();
    // The new clip is just as long as the old one, so it is the change of clip that stops
    // playback.
    s->set_clip(Clip(1.0f, "other"));
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayWithoutInitUsesTheSilentDevice) {
    AudioDevice::Shutdown();
    ASSERT_FALSE(AudioDevice::IsOpen());
    AudioSource* s = Source();
    s->set_clip(Clip(0.5f));
    // Play opens a device by itself when none is open, and it picks the silent one.
    s->Play();
    EXPECT_TRUE(AudioDevice::IsOpen());
    EXPECT_TRUE(AudioDevice::IsSilent());
    Frames(30);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ShutdownStopsEverySource) {
    AudioSource* s = Source();
    s->set_clip(Clip(1.0f));
    // Looping rules out a natural end, and no frame runs before the check.
    s->set_loop(true);
    s->Play();
    AudioDevice::Shutdown();
    EXPECT_FALSE(s->isPlaying());
}

// ---- prefabs and cloning ------------------------------------------------------

TEST_F(AudioTest, RegisteredFieldsCloneAndPlayOnAwake) {
    const ComponentType* type = TypeRegistry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    // Fields are looked up by these strings, as the JSON test below does for "clip" and "volume",
    // so renaming one breaks whatever reads it by name.
    for (const char* f : {"clip", "loop", "volume", "mute", "playOnAwake"})
        EXPECT_NE(type->fields.Find(f), nullptr) << f;

    auto clip = Clip(0.5f);
    auto tmpl = GameObject::CreateTemplate("jingle");
    auto* src = tmpl->AddComponent<AudioSource>();
    src->set_clip(clip);
    src->set_loop(true);
    src->set_volume(0.4f);
    EXPECT_FALSE(src->isPlaying());  // templates never play

    // The copy takes over clip, loop and volume and starts without a call to Play. The test leaves
    // playOnAwake unset, so it is on by default.
    GameObject* copy = Instantiate(tmpl.get());
    auto* s = copy->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip(), clip);
    EXPECT_TRUE(s->loop());
    EXPECT_FLOAT_EQ(s->volume(), 0.4f);
    EXPECT_TRUE(s->isPlaying());  // playOnAwake
}

TEST_F(AudioTest, FieldsReadFromJsonLoadTheClipByPath) {
    Write("ping.wav", PcmWav(8000, 1, 16, 2000));
    const ComponentType* type = TypeRegistry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    auto tmpl = GameObject::CreateTemplate("ping");
    auto* src = tmpl->AddComponent<AudioSource>();
    LoadContext ctx;
    // Reading the field turns the path into a loaded clip: 2000 frames at 8000 Hz, hence the 0.25
    // s below.
    type->fields.Find("clip")->read(*src, Json("Assets/Resources/Sound/ping.wav"), ctx);
    type->fields.Find("volume")->read(*src, Json(0.3), ctx);
    ASSERT_TRUE(src->clip());
    EXPECT_NEAR(src->clip()->length(), 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(src->volume(), 0.3f);
    // A missing file throws here, whereas loading a broken one through Assets::Load returns null.
    EXPECT_THROW(type->fields.Find("clip")->read(*src, Json("Assets/Resources/Sound/none.wav"), ctx),
                 LoadError);
}

// ---- SDL's dummy driver: a real mixer with no speakers -------------------------

TEST_F(AudioTest, DummyDriverPlaysThroughTheMixer) {
    Write("half.wav", PcmWav(22050, 1, 16, 11025));
    auto silentClip = Assets::Load<AudioClip>("Assets/Resources/Sound/half");  // decoded before the device
    ASSERT_TRUE(silentClip);
    // The last argument of 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Init returns true when a real mixer was opened. Asking for the silent device, as done
    // further down, returns false without that being a failure.
    if (!AudioDevice::Init(false)) GTEST_SKIP() << "no SDL audio driver here";
    EXPECT_FALSE(AudioDevice::IsSilent());
    EXPECT_GT(AudioDevice::OutputFrequency(), 0);
    EXPECT_NE(silentClip->chunk(), nullptr);  // decoded for the device on first use

    Assets::ClearCache();
    Write("stereo.wav", PcmWav(44100, 2, 16, 22050));
    auto clip = Assets::Load<AudioClip>("Assets/Resources/Sound/stereo");
    ASSERT_TRUE(clip);
    // Looser than in the silent tests, since converting to the device's rate can round the number
    // of frames.
    EXPECT_NEAR(clip->length(), 0.5f, 1e-3);  // from the converted chunk

    AudioSource* s = Source();
    s->set_clip(clip);
    s->set_loop(true);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    s->set_volume(0.5f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    Frames(3);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());

    // More voices than the mixer starts with: channels grow.
    std::vector<AudioSource*> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(Source("v" + std::to_string(i)));
        many.back()->set_clip(clip);
        // Looping keeps the early voices sounding while the later ones are started, so all 40 are
        // needed at the same time.
        many.back()->set_loop(true);
        many.back()->Play();
    }
    for (auto* v : many) EXPECT_TRUE(v->isPlaying());

    // Back to silent: the same clip still plays by engine time.
    ASSERT_FALSE(AudioDevice::Init(true));
    // Switching devices stops what was playing, so a source has to be started again with Play.
    for (auto* v : many) EXPECT_FALSE(v->isPlaying());
    // s has looped since the start of the test; without this it would not end after its 30 frames.
    s->set_loop(false);
    s->Play();
    Frames(30);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
