#pragma once
// Sound: clips loaded through the asset loader, sources that play them, and
// the device they play on (SDL2_mixer).
//
// With no device (headless runs, or when none opens) the silent device keeps
// the same state by engine time: a source plays for its clip's length in
// frames, so game logic that waits for a sound behaves the same with or
// without speakers. Sound runs on unscaled frame time: pausing the game with
// a time scale of 0 does not hold sounds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"

struct Mix_Chunk;

namespace engine {

// A silent 16-bit PCM WAV file of `samples` frames, as bytes.
std::vector<uint8_t> WavBytes(int samples, int channels, int frequency);

// Decoded sound data. Length and sample counts come from the decoded data, so
// they are right on the silent device too.
class AudioClip : public Asset {
  public:
    ~AudioClip() override;

    float length() const { return length_; }  // seconds
    int samples() const { return samples_; }  // sample frames (per channel)
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }

    // Decodes a WAV file's bytes (or OGG Vorbis when the mixer has it). On
    // failure: nullptr, with `error` saying why.
    static std::shared_ptr<AudioClip> FromMemory(std::vector<uint8_t> bytes, const std::string& name,
                                                 std::string& error);
    static std::shared_ptr<AudioClip> FromFile(const std::string& file, std::string& error);
    // A clip of silence (16-bit PCM), for generated content and tools.
    static std::shared_ptr<AudioClip> Create(const std::string& name, int samples, int channels,
                                             int frequency);

    // Registers the ".wav" (and, when supported, ".ogg") loaders with Assets.
    // Done by AudioDevice::Init; safe to call again.
    static void RegisterLoaders();

    // The data converted for the open device, decoded on first use; nullptr on
    // the silent device or when the data cannot be converted. Main thread.
    Mix_Chunk* chunk();

  private:
    std::vector<uint8_t> encoded_;  // the file as loaded, kept to decode for a re-opened device
    Mix_Chunk* chunk_ = nullptr;
    int chunkGeneration_ = 0;  // device generation chunk_ was decoded for
    float length_ = 0;
    int samples_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    bool DecodeForDevice(std::string& error);
    static std::shared_ptr<AudioClip> LoadFile(const std::string& file, std::string& error);
};

// Plays clips. isPlaying turns false once a non-looping clip (and every
// one-shot) has played to its end, or after Stop. Disabling or destroying the
// source stops it.
class AudioSource : public Component {
  public:
    AudioSource() = default;
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Changing the clip stops what the source plays with Play (one-shots go on).
    void set_clip(std::shared_ptr<AudioClip> c);
    bool loop() const { return loop_; }
    void set_loop(bool value);
    float volume() const;  // 0..1
    void set_volume(float v);
    bool mute() const { return mute_; }
    void set_mute(bool value);
    // Plays the clip when the source is enabled.
    bool playOnAwake = true;

    // Starts the clip from the beginning (restarting it if it plays).
    void Play();
    // Plays `c` once over whatever else this source plays, at volume * volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.0f);
    void Stop();
    // Holds playback where it is; UnPause goes on from there. A paused source
    // is not playing.
    void Pause();
    void UnPause();
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the clip played with Play (0 when stopped).
    float time() const { return static_cast<float>(time_); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdates() const override { return false; }

    template <class F>
    static void Reflect(F& f) {
        f.Field("clip", &AudioSource::clip_);
        f.Field("loop", &AudioSource::loop_);
        f.Field("volume", &AudioSource::volume_);
        f.Field("mute", &AudioSource::mute_);
        f.Field("playOnAwake", &AudioSource::playOnAwake);
    }

  private:
    friend class AudioDevice;
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        int channel = -1;  // mixer channel; -1 on the silent device
        uint64_t serial = 0;
        float scale = 1;
        double elapsed = 0;
        int startFrame = 0;
    };
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool mute_ = false;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    Voice main_;
    std::vector<Voice> oneShots_;
    bool registered_ = false;

    bool StartVoice(Voice& v, bool looping);
    void HaltVoice(Voice& v);
    bool VoiceAlive(const Voice& v) const;
    void ApplyVolume();
    int MixVolume(float scale) const;
    void Advance(double dt);
    void Detach();
};

// The sound device: real (SDL audio + SDL_mixer) or silent.
class AudioDevice {
  public:
    // Opens the device; with `silent`, or when no audio device opens, the
    // silent device. Also registers the clip loaders and hooks sources into
    // the frame loop. Calling it again re-opens. True when a real device opened.
    static bool Init(bool silent);
    // Stops every source and closes the device.
    static void Shutdown();
    static bool IsOpen();
    static bool IsSilent();  // true also while closed
    // The open real device's output format (0 on the silent device).
    static int OutputFrequency();
    static int OutputChannels();
    // Counts real-device openings, so clips know when to decode again.
    static int Generation();
    // Moves every playing source on by this frame; run by the frame loop.
    static void Update();
    // Holds the whole device's output (a minimised window) and lets it go on;
    // sources keep their own state. Nothing to do on the silent device.
    static void SetOutputHeld(bool held);

  private:
    friend class AudioSource;
    friend class AudioClip;
};

}  // namespace engine
