#pragma once
// The music loop of the hall and the match. It fades in over a second when it
// starts and out when it stops (the player's "音乐" switch), sits quiet under
// the effects and dips a little further while one sounds. It follows real
// time, so a paused match keeps its music.
#include <memory>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"

class BackgroundMusic : public engine::Component {
  public:
    static constexpr const char* Path = "Assets/Resources/Game/Sound/bgm.ogg";
    static constexpr float kVolume = 0.35f;      // of an effect's full volume
    static constexpr float kDuckedShare = 0.5f;  // of kVolume while an effect sounds
    static constexpr float kFadeSeconds = 1.0f;  // silence to kVolume, and back
    static constexpr float kDuckSeconds = 0.6f;  // how long one effect keeps it down
    static constexpr float kDuckFadeSeconds = 0.12f;

    // A scene object "BackgroundMusic" with the player on it.
    static BackgroundMusic* Create();

    // An effect starts: the music dips under it for a moment.
    void Duck();
    // Whether the loop is sounding (fading counts), and at what volume.
    bool IsPlaying() const;
    float Level() const { return level_; }

    void Update() override;

  private:
    engine::Ref<engine::AudioSource> source_;
    std::shared_ptr<engine::AudioClip> clip_;
    float level_ = 0;
    float duckLeft_ = 0;
    bool fadedIn_ = false;
    bool missing_ = false;  // reported once; the game plays on without music
    bool Wanted() const;
    bool EnsureSource();
};
