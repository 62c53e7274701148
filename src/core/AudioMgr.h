#pragma once
// Plays sounds by asset path on a growing set of audio sources that all sit on
// one scene object. Clips are loaded on first use and cached while a source
// holds their path; idle sources are reused; each audio type has its own volume.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace KwBasic::Common {

enum class PlayType {
    OnlyOne = 0,  // one source per path: a source that holds the path is restarted
    NoLimit = 1,  // an idle (or new) source per call, so a sound can overlap itself
    OnShot = 2,   // chosen as NoLimit, then fired as a one-shot
};

enum class AudioType { back = 0, effect = 1 };

// One managed source.
class MAudioSource {
  public:
    std::string clipName;  // the path it last played
    AudioType aType = AudioType::back;
    engine::Ref<engine::AudioSource> mAS;
    int fadeRoutine = 0;  // the manager's routine fading it out, 0 when none

    bool IsPlay() const { return mAS && mAS->isPlaying(); }
};

class AudioMgr : public engine::Component {
  public:
    // Missing clips are reported on this log channel.
    static constexpr uint32_t kLogKey = 2147483648u;

    // Where clips come from: the handle for a path (it keeps the clip loaded
    // while held), or none when the path cannot be loaded.
    using AssetLoader = std::function<std::shared_ptr<engine::Asset>(const std::string& path)>;
    // The engine's asset loader; a missing file answers none without logging.
    static AssetLoader EngineAssets();

    // A scene object "AudioMgr" with the manager on it. An empty loader means
    // the engine's asset loader.
    static AudioMgr* Create(AssetLoader assets);

    void Play(const std::string& name, bool loop, PlayType type, AudioType aType);
    // Fades every playing source of `name` to 0 over `Fadeout` seconds, then stops it.
    void Stop(const std::string& name, float Fadeout);
    // An audio type never set reads as 1 (and is stored so).
    float GetVoice(AudioType type);
    // Applies to the playing sources of that type now, to the others when next used.
    void SetVoice(AudioType type, float v);
    // Forgets idle sources (removing their components) and releases clips no source holds.
    void ClearNoUse();
    // Releases every clip, empties everything and destroys the manager's object.
    void DestroyAll();

    std::map<AudioType, float> voiceDic;
    std::map<std::string, std::vector<std::shared_ptr<MAudioSource>>> asDic;
    std::map<AudioType, std::vector<std::shared_ptr<MAudioSource>>> audioTypeDic;
    std::vector<std::shared_ptr<MAudioSource>> asList;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> audioDic;
    std::map<std::string, std::shared_ptr<engine::Asset>> AssetDic;
    AssetLoader assets;

  private:
    std::shared_ptr<engine::AudioClip> GetClip(const std::string& name);
    std::shared_ptr<MAudioSource> GetSource(const std::string& name, PlayType type, AudioType aType);
    engine::AudioSource* NewSourceComponent();
    void ReleaseClip(const std::string& path);
    // Removes `s` from its path's list; releases the path's clip when the list empties
    // and the path is not `keep`.
    void DetachFromPath(const std::shared_ptr<MAudioSource>& s, const std::string* keep);
    void DetachFromType(const std::shared_ptr<MAudioSource>& s);
    void CancelFade(MAudioSource& s);
    engine::Routine FadeOut(std::shared_ptr<MAudioSource> s, float seconds);
};

}  // namespace KwBasic::Common
