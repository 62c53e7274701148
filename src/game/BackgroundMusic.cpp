/*
 * Plays one looping clip and moves its volume towards a target each frame. Update asks Wanted
 * whether music should sound, builds the source through EnsureSource on first need, and steps
 * level_ up or down. Duck only sets a timer that lowers the target while it runs.
 */
#include "game/BackgroundMusic.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "game/GameMain.h"
#include "game/GameSettings.h"

BackgroundMusic* BackgroundMusic::Create() {
    engine::GameObject* go = engine::GameObject::Create("BackgroundMusic");
    return go->AddComponent<BackgroundMusic>();
}

void BackgroundMusic::Duck() {
    duckLeft_ = kDuckSeconds;
}

bool BackgroundMusic::IsPlaying() const {
    return source_ && source_->isPlaying();
}

bool BackgroundMusic::Wanted() const {
    // Only under a game root: its record holds the switch.
    return GameMain::Ins && GameSettings::IsOn(GameSwitch::Music);
}

bool BackgroundMusic::EnsureSource() {
    if (source_) return true;
    // Remembers a failed load, so Update does not look for the file again each frame.
    if (missing_) return false;
    if (!engine::Assets::Exists(Path)) {
        missing_ = true;
        engine::Debug::LogWarning(std::string("no music: ") + Path + " is missing");
        return false;
    }
    clip_ = engine::Assets::Load<engine::AudioClip>(Path);
    if (!clip_) {
        missing_ = true;
        return false;
    }
    source_ = engine::Ref<engine::AudioSource>(gameObject()->AddComponent<engine::AudioSource>());
    source_->playOnAwake = false;
    source_->set_clip(clip_);
    source_->set_loop(true);
    source_->set_volume(0);
    return true;
}

void BackgroundMusic::Update() {
    const float dt = engine::Time::unscaledDeltaTime;
    duckLeft_ = std::max(0.0f, duckLeft_ - dt);
    const bool wanted = Wanted();
    if (wanted && !IsPlaying()) {
        if (!EnsureSource()) return;
        level_ = 0;
        fadedIn_ = false;
        source_->set_volume(0);
        source_->Play();
    }
    if (!IsPlaying()) return;
    const float target = wanted ? kVolume * (duckLeft_ > 0 ? kDuckedShare : 1.0f) : 0.0f;
    // Starting and stopping take a whole second; a dip under an effect, once in, is quick.
    if (wanted && level_ >= target) fadedIn_ = true;
    // The slow rate is 0.35 per second. The quick one is about 2.9, so the dip from 0.35 to 0.175
    // takes 0.06 seconds.
    const float rate = kVolume / (wanted && fadedIn_ ? kDuckFadeSeconds : kFadeSeconds);
    if (level_ < target)
        level_ = std::min(target, level_ + rate * dt);
    else
        level_ = std::max(target, level_ - rate * dt);
    source_->set_volume(level_);
    // Stops only once the fade has reached silence.
    if (!wanted && level_ <= 0) source_->Stop();
}
