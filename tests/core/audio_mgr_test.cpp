// The audio manager over the silent device: source selection, the clip cache,
// volumes per audio type, fades and clean-up. Frames are 1/60 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/AudioMgr.h"
#include "core/Tracelet.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"
#include "support/trace_channels.h"

using namespace KwBasic::Common;
namespace fs = std::filesystem;

namespace {

// Length of one step, as a frame rate of 60 per second gives it.
constexpr float kFrame = 1.0f / 60.0f;
// Paths are asked for from "Assets/" on and without an ending, while SetUp writes the files as
// .wav under root_/Resources/Game/Sound; the scratch root thus takes the place of "Assets".
const std::string kSound = "Assets/Resources/Game/Sound/";

// A mono 16-bit PCM WAV of `seconds` at 8 kHz.
std::vector<uint8_t> Wav(float seconds) {
    // The cast drops a fraction of a sample. Half a second gives 4000 samples at 8 kHz, which last
    // 30 frames of 1/60 s.
    return engine::WavBytes(static_cast<int>(seconds * 8000), 1, 8000);
}

// Runs a real AudioMgr over a scratch folder of short clips, with a loader that counts its calls.
// Tests start sounds, advance time with Frames, then look straight into the manager's lists and
// maps. ExpectConsistent checks that these still agree, so a test calls it after steps that move
// sources between paths or types.
class AudioMgrTest : public testsupport::RuntimeTest {
  protected:
    // Audio has to be requested here, when the runtime is built; SetUp then insists that the
    // device is open and silent.
    AudioMgrTest() : RuntimeTest(testsupport::WithAudio()) {}
    // The clips have to be on disk and the root set before a test first plays a sound. A failed
    // ASSERT here makes gtest skip the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_FALSE(root_.empty()) << "no scratch folder";
        fs::create_directories(root_ / "Resources" / "Game" / "Sound");
        // Half a second is 30 frames; the loop is long enough never to end on its own in a test.
        Write("crash.wav", Wav(0.5f));
        Write("ClickMusic.wav", Wav(0.25f));
        Write("getGold.wav", Wav(0.5f));
        Write("music.wav", Wav(1.0f));
        std::ofstream(root_ / "Resources" / "Game" / "Sound" / "notes.txt") << "not a sound";
        engine::Assets::SetRoot(root_.string());
        ASSERT_TRUE(engine::AudioDevice::IsOpen() && engine::AudioDevice::IsSilent());
        // The lambda below copies this loader, since it is called long after SetUp has returned.
        auto engineAssets = AudioMgr::EngineAssets();
        mgr_ =
            AudioMgr::Create([this, engineAssets](const std::string& path) -> std::shared_ptr<engine::Asset> {
                // Counted before the load is tried, so failed attempts count as well.
                ++loads_[path];
                // Loads the text file as a text asset: a handle that exists but is no audio clip.
                // AHandleWithoutAClipCountsAsMissing depends on it.
                if (path == kSound + "notes") return engine::Assets::Load<engine::TextAsset>(path);
                return engineAssets(path);
            });
    }
    void TearDown() override {
        // The handler captures this fixture, so it must go before the fixture's members do. A
        // token of 0 means that CaptureLog was not called.
        if (logToken_) engine::Debug::RemoveLogHandler(logToken_);
    }
    testsupport::TraceChannels channels_;

    // Binary mode keeps the sample bytes unchanged on platforms that translate line ends.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(root_ / "Resources" / "Game" / "Sound" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Plays under AudioType::effect; a test that needs another type calls Play itself. The name
    // carries no folder and no ending.
    void Effect(const std::string& name, PlayType type = PlayType::OnlyOne, bool loop = false) {
        mgr_->Play(kSound + name, loop, type, AudioType::effect);
    }
    // Hands out a copy made under the lock, so a test can compare it while handlers may still
    // append.
    std::vector<std::string> Logged() {
        std::lock_guard lock(logMutex_);
        return logged_;
    }
    // Errors get the prefix "E:" and all other levels, warnings included, "I:". Call it at most
    // once in a test: logToken_ remembers a single handler, and TearDown removes that one.
    void CaptureLog() {
        logToken_ = engine::Debug::AddLogHandler(
            [this](const std::string& msg, const std::string&, engine::LogType t) {
                std::lock_guard lock(logMutex_);
                logged_.push_back((t == engine::LogType::Error ? "E:" : "I:") + msg);
            });
    }
    // Counts the components really present on the object rather than the manager's own list, so a
    // component that was dropped from asList but not destroyed shows up.
    int SourceComponents() const {
        return static_cast<int>(mgr_->gameObject()->GetComponents<engine::AudioSource>().size());
    }

    // Every source sits in exactly one path list (its clipName) and one type list
    // (its aType), and a path keeps its clip exactly while a source holds it.
    void ExpectConsistent() {
        // Counting over all lists and over the source's own list catches both kinds of slip. A
        // source reassigned but left in its old path list gives paths 2 and ownPath 1; one filed
        // only under a wrong path gives 1 and 0.
        for (auto& s : mgr_->asList) {
            int paths = 0, ownPath = 0, types = 0, ownType = 0;
            for (auto& [path, list] : mgr_->asDic) {
                int c = static_cast<int>(std::count(list.begin(), list.end(), s));
                paths += c;
                if (path == s->clipName) ownPath += c;
            }
            for (auto& [type, list] : mgr_->audioTypeDic) {
                int c = static_cast<int>(std::count(list.begin(), list.end(), s));
                types += c;
                if (type == s->aType) ownType += c;
            }
            EXPECT_EQ(paths, 1) << s->clipName;
            EXPECT_EQ(ownPath, 1) << s->clipName;
            EXPECT_EQ(types, 1) << s->clipName;
            EXPECT_EQ(ownType, 1) << s->clipName;
        }
        // A path may stay in asDic with an empty list; it then counts as not held and must have no
        // clip or handle.
        std::vector<std::string> held;
        for (auto& [path, list] : mgr_->asDic)
            if (!list.empty()) held.push_back(path);
        // The vectors are compared element by element, so this also needs the three maps to walk
        // their keys in the same order.
        std::vector<std::string> clips, handles;
        for (auto& [path, _] : mgr_->audioDic) clips.push_back(path);
        for (auto& [path, _] : mgr_->AssetDic) handles.push_back(path);
        EXPECT_EQ(clips, held);
        EXPECT_EQ(handles, held);
    }

    // Has to be declared before root_, which is initialised from it.
    testsupport::ScratchDir scratch_{"audio-mgr-test"};
    const fs::path root_ = scratch_.path();
    // Not owned here: the manager lives on a scene object. After DestroyAll and one more frame the
    // pointer must not be used.
    AudioMgr* mgr_ = nullptr;
    // Load attempts by full path, failed ones included.
    std::map<std::string, int> loads_;
    int logToken_ = 0;
    // Guards logged_, which the log handler writes.
    std::mutex logMutex_;
    std::vector<std::string> logged_;
};

// The manager makes its own object, which can be found by name, and creates no source until a
// sound asks for one.
TEST_F(AudioMgrTest, CreateMakesItsOwnSceneObject) {
    ASSERT_NE(mgr_, nullptr);
    EXPECT_EQ(mgr_->gameObject()->name(), "AudioMgr");
    EXPECT_EQ(engine::GameObject::Find("AudioMgr"), mgr_->gameObject());
    EXPECT_TRUE(mgr_->asList.empty());
}

// The second call comes at frame 20 of a 30-frame clip. The restart moves the end from frame 30 to
// frame 50, so the source must still play at frame 49 and be idle at 50.
TEST_F(AudioMgrTest, OnlyOneReusesTheSourceAndRestartsIt) {
    Effect("crash");
    Frames(20);
    Effect("crash");
    ASSERT_EQ(mgr_->asList.size(), 1u);
    EXPECT_EQ(SourceComponents(), 1);
    auto s = mgr_->asList[0];
    // Read before another frame passes, so a restarted clip stands exactly at 0.
    EXPECT_EQ(s->mAS->time(), 0.0f);
    Frames(29);
    EXPECT_TRUE(s->IsPlay());  // would have ended 10 frames ago without the restart
    Frames(1);
    EXPECT_FALSE(s->IsPlay());
    // Two plays and one load: the clip is served from the cache while a source holds it.
    EXPECT_EQ(loads_[kSound + "crash"], 1);
    ExpectConsistent();
}

// Under OnlyOne the path alone picks the source. The audio type passed with a later call does not
// move it to another type list.
TEST_F(AudioMgrTest, OnlyOneReuseKeepsTheSourcesFirstAudioType) {
    mgr_->Play(kSound + "music", true, PlayType::OnlyOne, AudioType::back);
    // Gives the two types different volumes; had the source turned into an effect, it would read
    // 0.3 below.
    mgr_->SetVoice(AudioType::effect, 0.3f);
    mgr_->Play(kSound + "music", true, PlayType::OnlyOne, AudioType::effect);
    ASSERT_EQ(mgr_->asList.size(), 1u);
    EXPECT_EQ(mgr_->asList[0]->aType, AudioType::back);
    EXPECT_EQ(mgr_->asList[0]->mAS->volume(), 1.0f);  // the back volume
    ExpectConsistent();
}

// NoLimit makes a new source only when none is idle. At frame 10 the first crash is still running,
// so the second call adds a source; later both are idle and the first in the list is taken, even
// for another path.
TEST_F(AudioMgrTest, NoLimitOverlapsThenReusesTheFirstIdleSource) {
    Effect("crash", PlayType::NoLimit);
    Frames(10);
    Effect("crash", PlayType::NoLimit);
    ASSERT_EQ(mgr_->asList.size(), 2u);
    EXPECT_TRUE(mgr_->asList[0]->IsPlay());
    EXPECT_TRUE(mgr_->asList[1]->IsPlay());
    EXPECT_EQ(mgr_->asDic[kSound + "crash"].size(), 2u);
    ExpectConsistent();

    // Brings the count to frame 40: the first crash ended at 30 and the second, started at 10,
    // ends now.
    Frames(30);
    auto first = mgr_->asList[0];
    Effect("getGold", PlayType::NoLimit);
    EXPECT_EQ(mgr_->asList.size(), 2u);
    EXPECT_EQ(first->clipName, kSound + "getGold");
    EXPECT_TRUE(first->IsPlay());
    EXPECT_FALSE(mgr_->asList[1]->IsPlay());
    ExpectConsistent();
}

// Each one-shot gets a source of its own while the others are busy, and IsPlay must report it
// although the source's normal clip is not what is sounding.
TEST_F(AudioMgrTest, OnShotFiresAOneShotOnItsOwnSource) {
    Effect("crash", PlayType::OnShot);
    Effect("crash", PlayType::OnShot);
    ASSERT_EQ(mgr_->asList.size(), 2u);
    for (auto& s : mgr_->asList) {
        EXPECT_TRUE(s->IsPlay());
        EXPECT_EQ(s->mAS->time(), 0.0f);  // a one-shot leaves the played clip's time alone
    }
    Frames(30);
    for (auto& s : mgr_->asList) EXPECT_FALSE(s->IsPlay());
    ExpectConsistent();
}

// Giving an idle source a new path takes it off the old one. When no other source holds the old
// path, its clip and handle are dropped in the same call.
TEST_F(AudioMgrTest, ReassigningAnIdleSourceReleasesTheOldClip) {
    Effect("crash", PlayType::NoLimit);
    // A weak pointer, so the test does not keep the clip alive itself; expired() below then proves
    // that all owners let go.
    std::weak_ptr<engine::AudioClip> crash = mgr_->audioDic[kSound + "crash"];
    Frames(30);
    ASSERT_FALSE(mgr_->asList[0]->IsPlay());
    EXPECT_TRUE(mgr_->audioDic.count(kSound + "crash"));  // idle but still held

    Effect("getGold", PlayType::NoLimit);
    ASSERT_EQ(mgr_->asList.size(), 1u);
    EXPECT_FALSE(mgr_->audioDic.count(kSound + "crash"));
    EXPECT_FALSE(mgr_->AssetDic.count(kSound + "crash"));
    EXPECT_TRUE(crash.expired());
    ExpectConsistent();

    // Back to the same path: nothing is released, nothing reloaded.
    Frames(30);
    Effect("getGold", PlayType::NoLimit);
    EXPECT_TRUE(mgr_->audioDic.count(kSound + "getGold"));
    EXPECT_EQ(loads_[kSound + "getGold"], 1);
    ExpectConsistent();

    // A released clip is loaded again when it is next played.
    Frames(30);
    Effect("crash", PlayType::NoLimit);
    EXPECT_EQ(loads_[kSound + "crash"], 2);
}

// The reverse of the release case: with two sources on one path, losing one leaves the clip in
// place until the last is gone.
TEST_F(AudioMgrTest, AClipStaysWhileAnotherSourceHoldsIt) {
    Effect("crash", PlayType::NoLimit);
    Effect("crash", PlayType::NoLimit);
    Frames(30);
    Effect("getGold", PlayType::NoLimit);  // takes the first; the second still holds crash
    EXPECT_TRUE(mgr_->audioDic.count(kSound + "crash"));
    EXPECT_EQ(mgr_->asDic[kSound + "crash"].size(), 1u);
    ExpectConsistent();
}

// A failed load creates no source and no map entry, with or without a log line.
TEST_F(AudioMgrTest, MissingClipLogsNoAudioOnItsChannel) {
    CaptureLog();
    Effect("nothing");
    EXPECT_TRUE(Logged().empty());  // channels start silent
    EXPECT_TRUE(mgr_->asList.empty());

    LogHelper::Init();
    Effect("nothing");
    // One line from two calls: the first ran before LogHelper::Init and was silent, though it did
    // try to load.
    EXPECT_EQ(Logged(), std::vector<std::string>{"E:[NoName]no audio:" + kSound + "nothing"});
    EXPECT_TRUE(mgr_->asList.empty());
    EXPECT_TRUE(mgr_->audioDic.empty());
    EXPECT_TRUE(mgr_->AssetDic.empty());
    EXPECT_EQ(loads_[kSound + "nothing"], 2);  // nothing cached: every call tries again
}

// The loader returns a valid asset of the wrong kind. Play must refuse it and also forget the
// handle, which is why the second call loads again.
TEST_F(AudioMgrTest, AHandleWithoutAClipCountsAsMissing) {
    LogHelper::Init();
    CaptureLog();
    Effect("notes");
    Effect("notes");
    EXPECT_EQ(Logged().size(), 2u);
    EXPECT_TRUE(mgr_->asList.empty());
    EXPECT_TRUE(mgr_->AssetDic.empty());
    EXPECT_EQ(loads_[kSound + "notes"], 2);
}

// A volume belongs to an audio type, not to a source. SetVoice reaches playing sources of that
// type at once, while idle ones pick the value up when they are next handed out.
TEST_F(AudioMgrTest, VoicePerAudioType) {
    EXPECT_TRUE(mgr_->voiceDic.empty());
    EXPECT_EQ(mgr_->GetVoice(AudioType::back), 1.0f);
    EXPECT_EQ(mgr_->voiceDic.at(AudioType::back), 1.0f);  // stored once read

    Effect("crash", PlayType::NoLimit);
    Effect("music", PlayType::NoLimit, true);
    Frames(30);  // crash is idle now, music loops on
    auto crash = mgr_->asList[0];
    auto music = mgr_->asList[1];
    // Taking an idle source under NoLimit also changes its type, here from effect to back, unlike
    // the reuse of a path under OnlyOne.
    mgr_->Play(kSound + "getGold", false, PlayType::NoLimit, AudioType::back);  // a playing back source
    auto back = mgr_->asList[0];
    ASSERT_EQ(back, crash);                   // took the idle one
    Effect("ClickMusic", PlayType::NoLimit);  // a new effect source
    // ClickMusic lasts 15 frames and getGold 30, so frame 20 finds one idle and the other playing.
    Frames(20);                               // ClickMusic ends, getGold plays

    mgr_->SetVoice(AudioType::effect, 0.5f);
    EXPECT_EQ(music->mAS->volume(), 0.5f);  // playing effect: at once
    auto click = mgr_->asList[2];
    EXPECT_FALSE(click->IsPlay());
    EXPECT_EQ(click->mAS->volume(), 1.0f);  // idle effect: when next used
    EXPECT_EQ(back->mAS->volume(), 1.0f);   // other type untouched
    Effect("ClickMusic");
    EXPECT_EQ(click->mAS->volume(), 0.5f);
    EXPECT_EQ(mgr_->GetVoice(AudioType::effect), 0.5f);
    ExpectConsistent();
}

// The fade of 0.5 s takes 30 frames: about half volume after 15, still above 0 after 29, stopped
// on the 30th. The tolerance of 0.02 is less than one frame's step of 1/30.
TEST_F(AudioMgrTest, StopFadesToZeroThenStops) {
    Effect("music", PlayType::OnlyOne, true);
    Frames(5);
    auto s = mgr_->asList[0];
    mgr_->Stop(kSound + "music", 0.5f);
    Frames(15);
    EXPECT_TRUE(s->IsPlay());
    EXPECT_NEAR(s->mAS->volume(), 0.5f, 0.02f);
    Frames(14);
    EXPECT_TRUE(s->IsPlay());
    EXPECT_GT(s->mAS->volume(), 0.0f);
    Frames(1);
    EXPECT_FALSE(s->IsPlay());
    EXPECT_EQ(s->mAS->volume(), 0.0f);  // stays at 0 until handed out again

    // Being handed out again must restore the type's volume, or the music would play on in
    // silence.
    Effect("music", PlayType::OnlyOne, true);
    EXPECT_EQ(s->mAS->volume(), 1.0f);
    EXPECT_TRUE(s->IsPlay());
    ExpectConsistent();
}

// Stop acts only on sources that play. A fade time of 0 stops the sound within the call, and the
// source stays in the list for reuse.
TEST_F(AudioMgrTest, StopWithoutFadeAndStopOfUnheldOrIdlePaths) {
    Effect("crash", PlayType::NoLimit);
    Effect("music", PlayType::NoLimit, true);
    Frames(30);  // crash idle
    auto crash = mgr_->asList[0];
    // A value that is neither 0 nor the type's volume, so both a fade and a reset would show.
    crash->mAS->set_volume(0.8f);
    mgr_->Stop(kSound + "crash", 0.5f);
    EXPECT_EQ(crash->mAS->volume(), 0.8f);  // not playing: left alone
    mgr_->Stop(kSound + "never", 0.5f);     // no source holds it: nothing
    mgr_->Stop(kSound + "music", 0);
    EXPECT_FALSE(mgr_->asList[1]->IsPlay());
    EXPECT_EQ(mgr_->asList.size(), 2u);
    ExpectConsistent();
}

// The call comes 10 frames into a 30-frame fade. The 60 frames after it run well past the point
// where the old fade would have stopped the source.
TEST_F(AudioMgrTest, PlayingAgainDuringAFadeCancelsIt) {
    Effect("music", PlayType::OnlyOne, true);
    auto s = mgr_->asList[0];
    mgr_->Stop(kSound + "music", 0.5f);
    Frames(10);
    Effect("music", PlayType::OnlyOne, true);
    Frames(60);
    EXPECT_TRUE(s->IsPlay());
    EXPECT_EQ(s->mAS->volume(), 1.0f);
}

TEST_F(AudioMgrTest, ClearNoUseForgetsIdleSourcesAndReleasesTheirClips) {
    Effect("crash", PlayType::NoLimit);
    Effect("ClickMusic", PlayType::NoLimit);
    Effect("music", PlayType::NoLimit, true);
    Effect("getGold", PlayType::NoLimit);
    // The longest of the three sounds that do not loop lasts 30 frames; one more leaves a margin.
    Frames(31);  // all but the loop are idle
    std::weak_ptr<engine::AudioClip> crash = mgr_->audioDic[kSound + "crash"];
    std::weak_ptr<engine::AudioClip> click = mgr_->audioDic[kSound + "ClickMusic"];
    auto music = mgr_->asList[2];

    mgr_->ClearNoUse();
    ASSERT_EQ(mgr_->asList.size(), 1u);
    EXPECT_EQ(mgr_->asList[0], music);
    // Stricter than ExpectConsistent: the paths of dropped sources must be gone from asDic, not
    // just left with empty lists.
    EXPECT_EQ(mgr_->asDic.size(), 1u);
    EXPECT_EQ(mgr_->audioDic.size(), 1u);
    // No frame has passed since ClearNoUse, so the components must be destroyed within the call.
    EXPECT_EQ(SourceComponents(), 1);
    EXPECT_TRUE(crash.expired());
    EXPECT_TRUE(click.expired());
    EXPECT_TRUE(music->IsPlay());
    ExpectConsistent();

    // Only the loop is tracked, and it plays: the next sound needs a new source.
    Effect("crash", PlayType::NoLimit);
    EXPECT_EQ(mgr_->asList.size(), 2u);
    EXPECT_EQ(SourceComponents(), 2);
    ExpectConsistent();
}

// The manager still lists a source whose component is gone. The next Play has to notice this and
// end up with one working entry, not two.
TEST_F(AudioMgrTest, ASourceComponentDestroyedElsewhereIsReplaced) {
    Effect("crash");
    Frames(30);
    engine::DestroyImmediate(mgr_->asList[0]->mAS.get());
    Effect("crash");
    ASSERT_EQ(mgr_->asList.size(), 1u);
    EXPECT_TRUE(mgr_->asList[0]->IsPlay());
}

TEST_F(AudioMgrTest, DestroyAllReleasesEverythingAndTheObject) {
    Effect("crash", PlayType::NoLimit);
    Effect("music", PlayType::NoLimit, true);
    // Starts a fade of 60 frames that is still running when everything is destroyed.
    mgr_->Stop(kSound + "music", 1.0f);
    std::weak_ptr<engine::AudioClip> crash = mgr_->audioDic[kSound + "crash"];
    std::weak_ptr<engine::AudioClip> music = mgr_->audioDic[kSound + "music"];

    mgr_->DestroyAll();
    EXPECT_TRUE(mgr_->asList.empty());
    EXPECT_TRUE(mgr_->asDic.empty());
    EXPECT_TRUE(mgr_->audioTypeDic.empty());
    EXPECT_TRUE(mgr_->audioDic.empty());
    EXPECT_TRUE(mgr_->AssetDic.empty());
    // Taken while the object still exists, because its destruction completes with the next frame;
    // the reference then turns false instead of dangling.
    engine::Ref<engine::GameObject> object(mgr_->gameObject());
    Frames(1);
    EXPECT_FALSE(object);
    EXPECT_EQ(engine::GameObject::Find("AudioMgr"), nullptr);
    EXPECT_TRUE(crash.expired());
    EXPECT_TRUE(music.expired());
    // Runs the full length of the fade, so a step that still touched the destroyed source would
    // come up here.
    Frames(60);  // the fade died with its host
}

}  // namespace
