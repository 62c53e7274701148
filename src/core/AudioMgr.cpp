/*
 * Plays sounds by name through a pool of reusable sources on one game object. Play gets the clip
 * from the cache or the loader, then asks GetSource for a source, which is filed both under its
 * name and under its audio type. Stop works through the first index and SetVoice through the
 * second, so a source must leave its old entries before it takes a new name or type. A clip stays
 * cached until the last source filed under its name leaves.
 */
#include "core/AudioMgr.h"

#include <algorithm>
#include <cmath>

#include "core/Tracelet.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Time.h"

namespace KwBasic::Common {

namespace {
template <class List, class T>
void EraseOne(List& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
}  // namespace

AudioMgr::AssetLoader AudioMgr::EngineAssets() {
    return [](const std::string& path) -> std::shared_ptr<engine::Asset> {
        // A missing sound is reported by the manager on its own channel, not as an engine error.
        if (!engine::Assets::Exists(path)) return nullptr;
        return engine::Assets::Load<engine::AudioClip>(path);
    };
}

AudioMgr* AudioMgr::Create(AssetLoader assets) {
    engine::GameObject* go = engine::GameObject::Create("AudioMgr");
    AudioMgr* mgr = go->AddComponent<AudioMgr>();
    // An empty loader function falls back to the engine's assets.
    mgr->assets = assets ? std::move(assets) : EngineAssets();
    return mgr;
}

void AudioMgr::Play(const std::string& name, bool loop, PlayType type, AudioType aType) {
    // Fetched before a source is taken, so an unknown name does not use up or re-label one.
    std::shared_ptr<engine::AudioClip> clip = GetClip(name);
    if (!clip) {
        Tracelet::LogError("no audio:" + name, kLogKey);
        return;
    }
    std::shared_ptr<MAudioSource> s = GetSource(name, type, aType);
    engine::AudioSource* src = s->mAS.get();
    if (!src) return;
    src->set_clip(clip);
    src->set_loop(loop);
    if (type == PlayType::OnShot)
        src->PlayOneShot(clip);
    else
        src->Play();
}

std::shared_ptr<engine::AudioClip> AudioMgr::GetClip(const std::string& name) {
    auto cached = audioDic.find(name);
    if (cached != audioDic.end()) return cached->second;
    if (!assets) return nullptr;
    std::shared_ptr<engine::Asset> handle = assets(name);
    if (!handle) return nullptr;
    auto clip = std::dynamic_pointer_cast<engine::AudioClip>(handle);
    if (!clip) return nullptr;  // a handle without a clip in it
    // Only successful loads are cached; a failed name is tried again on the next call.
    AssetDic[name] = handle;
    audioDic[name] = clip;
    return clip;
}

std::shared_ptr<MAudioSource> AudioMgr::GetSource(const std::string& name, PlayType type, AudioType aType) {
    std::shared_ptr<MAudioSource> s;
    // OnlyOne takes the source already filed under the name, even while it is playing. Other types
    // look for an idle source and add a new one if there is none.
    if (type == PlayType::OnlyOne) {
        auto held = asDic.find(name);
        if (held != asDic.end() && !held->second.empty()) s = held->second.front();
    }
    if (!s) {
        for (auto& candidate : asList)
            if (!candidate->IsPlay()) {
                s = candidate;
                break;
            }
        if (s) {
            // Must run before clipName and aType change, since they are the keys of the old
            // entries. Passing the new name protects its clip: if the only "click" source is idle
            // and reused for "click", the clip just fetched would otherwise be dropped from the
            // cache.
            DetachFromPath(s, &name);
            DetachFromType(s);
        } else {
            s = std::make_shared<MAudioSource>();
            asList.push_back(s);
        }
        s->clipName = name;
        s->aType = aType;
        asDic[name].push_back(s);
        audioTypeDic[aType].push_back(s);
    }
    // A component destroyed behind our back is replaced, or the source would never sound again.
    if (!s->mAS) s->mAS = NewSourceComponent();
    // Handed out again: a fade still running would silence the new sound.
    CancelFade(*s);
    // Undoes the zero volume a stop or fade leaves behind.
    if (s->mAS) s->mAS->set_volume(GetVoice(s->aType));
    return s;
}

engine::AudioSource* AudioMgr::NewSourceComponent() {
    auto* src = gameObject()->AddComponent<engine::AudioSource>();
    src->playOnAwake = false;
    return src;
}

void AudioMgr::DetachFromPath(const std::shared_ptr<MAudioSource>& s, const std::string* keep) {
    auto it = asDic.find(s->clipName);
    if (it == asDic.end()) return;
    EraseOne(it->second, s);
    if (!it->second.empty()) return;
    // Copied because erasing the entry destroys its key.
    std::string path = it->first;
    asDic.erase(it);
    if (!keep || *keep != path) ReleaseClip(path);
}

void AudioMgr::DetachFromType(const std::shared_ptr<MAudioSource>& s) {
    auto it = audioTypeDic.find(s->aType);
    if (it == audioTypeDic.end()) return;
    EraseOne(it->second, s);
    if (it->second.empty()) audioTypeDic.erase(it);
}

void AudioMgr::ReleaseClip(const std::string& path) {
    audioDic.erase(path);
    AssetDic.erase(path);  // dropping the handle lets the loader free the clip
}

void AudioMgr::Stop(const std::string& name, float Fadeout) {
    auto it = asDic.find(name);
    if (it == asDic.end()) return;
    // A copy, so the loop does not depend on the index staying unchanged.
    std::vector<std::shared_ptr<MAudioSource>> holders = it->second;
    for (auto& s : holders) {
        if (!s->IsPlay()) continue;
        CancelFade(*s);
        // Written as a negation so that NaN also ends the sound at once, like zero and negative
        // times.
        if (!(Fadeout > 0)) {
            s->mAS->set_volume(0);
            s->mAS->Stop();
            continue;
        }
        if (!isActiveAndEnabled()) {
            // No frames to fade over on an inactive manager: end it now.
            s->mAS->set_volume(0);
            s->mAS->Stop();
            continue;
        }
        s->fadeRoutine = StartCoroutine(FadeOut(s, Fadeout));
    }
}

// Takes the source by shared pointer, which keeps it alive across frames even if the pool drops
// it. The volume falls in a straight line from its current value: from 0.8 over 2 seconds, it is
// 0.6 after half a second.
engine::Routine AudioMgr::FadeOut(std::shared_ptr<MAudioSource> s, float seconds) {
    const float from = s->mAS ? s->mAS->volume() : 0.0f;
    float elapsed = 0;
    while (elapsed < seconds) {
        co_await engine::NextFrame();
        // The component may have been destroyed while the routine was waiting.
        if (!s->mAS) co_return;
        elapsed += engine::Time::deltaTime;
        s->mAS->set_volume(from * std::max(0.0f, 1.0f - elapsed / seconds));
    }
    // Zero means no fade is running, so CancelFade will not try to stop a routine that has ended.
    s->fadeRoutine = 0;
    s->mAS->set_volume(0);
    s->mAS->Stop();
}

void AudioMgr::CancelFade(MAudioSource& s) {
    if (s.fadeRoutine == 0) return;
    StopCoroutine(s.fadeRoutine);
    s.fadeRoutine = 0;
}

float AudioMgr::GetVoice(AudioType type) {
    auto it = voiceDic.find(type);
    if (it != voiceDic.end()) return it->second;
    // A type without a setting counts as full volume and is stored that way.
    voiceDic[type] = 1.0f;
    return 1.0f;
}

void AudioMgr::SetVoice(AudioType type, float v) {
    voiceDic[type] = v;
    auto it = audioTypeDic.find(type);
    if (it == audioTypeDic.end()) return;
    // Idle sources are left out; GetSource gives them the stored volume when they are used again.
    for (auto& s : it->second)
        if (s->IsPlay()) s->mAS->set_volume(v);
}

void AudioMgr::ClearNoUse() {
    // The index advances only past sources that are kept, as erasing moves the next one into the
    // same place.
    for (size_t i = 0; i < asList.size();) {
        std::shared_ptr<MAudioSource> s = asList[i];
        if (s->IsPlay()) {
            ++i;
            continue;
        }
        asList.erase(asList.begin() + static_cast<std::ptrdiff_t>(i));
        // With no name to keep, the clip is released too once its last source is gone.
        DetachFromPath(s, nullptr);
        DetachFromType(s);
        CancelFade(*s);
        // The manager never touches it again: remove the component so it lets go of its clip.
        if (engine::AudioSource* src = s->mAS.get()) {
            src->set_clip(nullptr);
            engine::DestroyImmediate(src);
        }
        s->mAS.reset();
    }
}

void AudioMgr::DestroyAll() {
    // Fades are cancelled while asList can still reach their sources. The audio components are not
    // removed one by one but go with the game object.
    for (auto& s : asList) CancelFade(*s);
    AssetDic.clear();
    audioDic.clear();
    asDic.clear();
    audioTypeDic.clear();
    asList.clear();
    voiceDic.clear();
    if (gameObject()) engine::Destroy(gameObject());
}

}  // namespace KwBasic::Common
