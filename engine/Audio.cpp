/*
 * Plays sound clips through SDL_mixer, or follows them by the clock alone when no real device is
 * open. Clip bytes are first inspected for their layout, which needs no device, and then converted
 * to the open device's format, again after each re-opening. A source starts voices on mixer
 * channels, enters the shared active list while it has something to play, and is moved on once per
 * frame until its voices end. Each voice carries a serial that must match the owner recorded for
 * its channel, so a reused channel is not mistaken for the old voice. Device state belongs to the
 * current Runtime; a mutex covers opening, closing and decoding.
 */
#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Slack for summed frame times: ten steps of 0.1 add up to slightly under 1.0, and without it a
// one-second clip would last one frame longer.
constexpr double kEpsilon = 1e-6;
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;

}  // namespace

struct detail::AudioState {
    bool open = false;
    // Starts true so that a closed device also counts as silent.
    bool silent = true;
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // Raised at each real opening and not reset by Shutdown, so a chunk decoded for an earlier
    // device can be told from a current one.
    int generation = 0;
    bool mixInitDone = false;
    bool oggSupported = false;
    bool loadersRegistered = false;
    std::vector<uint64_t> owners;  // per mixer channel: the serial of the voice that started it
    // Starts at 1 because 0 in owners marks a channel that no voice holds.
    uint64_t nextSerial = 1;
    std::vector<AudioSource*> active;  // sources with something playing
};

namespace {
using DeviceState = detail::AudioState;

DeviceState& Dev() {
    return Runtime::Current().audio().get();
}

// Guards the device's open state and format against loader threads that decode.
std::mutex& DeviceMutex() {
    static std::mutex m;
    return m;
}

bool RealDeviceOpen() {
    return Dev().open && !Dev().silent;
}

int BytesPerSample(Uint16 format) {
    return SDL_AUDIO_BITSIZE(format) / 8;
}

// Assembles the value byte by byte, so it works at unaligned offsets and on hosts of either byte
// order.
uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t ReadLE64(const uint8_t* p) {
    return uint64_t(ReadLE32(p)) | (uint64_t(ReadLE32(p + 4)) << 32);
}

// The length comes from strlen, so a magic cannot contain a zero byte. The size check comes first,
// so short input gives false rather than a read past the end.
bool StartsWith(const std::vector<uint8_t>& b, const char* magic, size_t at = 0) {
    size_t n = std::strlen(magic);
    return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

struct Layout {
    int frequency = 0;
    int channels = 0;
    int64_t samples = 0;
};

// WAV through SDL (any encoding it knows: PCM, float, ADPCM, ...); needs no device.
bool InspectWav(const std::vector<uint8_t>& bytes, Layout& out, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wav;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 hands rw over to SDL, which closes it on failure as well as on success.
    if (!SDL_LoadWAV_RW(rw, 1, &wav, &buf, &len)) {
        error = std::string("not a readable WAV file: ") + SDL_GetError();
        return false;
    }
    SDL_FreeWAV(buf);
    int frame = wav.channels * BytesPerSample(wav.format);
    if (wav.freq <= 0 || frame <= 0) {
        error = "WAV file with no sample rate or channels";
        return false;
    }
    out.frequency = wav.freq;
    out.channels = wav.channels;
    // Bytes divided by the size of one frame: 176400 bytes of 16-bit stereo, at 4 bytes a frame,
    // are 44100 frames.
    out.samples = len / static_cast<Uint32>(frame);
    return true;
}

// Ogg Vorbis: rate and channels from the identification header, the sample
// count from the granule position of the stream's last page.
bool InspectOgg(const std::vector<uint8_t>& b, Layout& out, std::string& error) {
    const size_t n = b.size();
    if (n < 27 || !StartsWith(b, "OggS")) {
        error = "not an Ogg file";
        return false;
    }
    const uint32_t serial = ReadLE32(&b[14]);
    // A page has a 27-byte fixed header whose last byte counts the segment table entries that
    // follow; the first packet starts after that table. With one segment the packet is at 28, its
    // channel count at 39 and its rate at 40 to 43, hence the check for 16 bytes.
    const size_t segments = b[26];
    const size_t packet = 27 + segments;
    if (packet + 16 > n || !StartsWith(b, "\x01vorbis", packet)) {
        error = "Ogg file without a Vorbis stream";
        return false;
    }
    out.channels = b[packet + 11];
    out.frequency = static_cast<int>(ReadLE32(&b[packet + 12]));
    if (out.channels <= 0 || out.frequency <= 0) {
        error = "Vorbis header with no sample rate or channels";
        return false;
    }
    // Walks backwards from the last offset that still has room for a whole 27-byte header, so the
    // first match is the last usable page. The test i-- > 0 lets the unsigned index reach 0
    // without wrapping.
    for (size_t i = n - 27 + 1; i-- > 0;) {
        // The byte after the magic is the format version, 0; checking it rejects some chance
        // matches inside compressed data.
        if (b[i] != 'O' || b[i + 1] != 'g' || b[i + 2] != 'g' || b[i + 3] != 'S' || b[i + 4] != 0) continue;
        // Pages of another stream multiplexed into the same file count in their own units and must
        // be skipped.
        if (ReadLE32(&b[i + 14]) != serial) continue;
        int64_t granule = static_cast<int64_t>(ReadLE64(&b[i + 6]));
        if (granule < 0) continue;  // a page on which no packet ends
        out.samples = granule;
        return true;
    }
    error = "Ogg file without an end position";
    return false;
}

// Gives the file name without directory and last extension: "sfx/hit.wav" becomes "hit" and
// "a.b.ogg" becomes "a.b". A name whose only dot comes first, such as ".wav", is kept whole.
std::string StemOf(const std::string& file) {
    size_t slash = file.find_last_of("/\\");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

void EnsureMixInit() {
    auto& d = Dev();
    if (d.mixInitDone) return;
    // Set before the attempt, so a failed one is not repeated and Ogg support stays off for this
    // state.
    d.mixInitDone = true;
    // Mix_Init does not stack: one call for the whole run.
    d.oggSupported = (Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) != 0;
}

// A free mixer channel, growing the channel count when all are busy.
int PlayOnFreeChannel(Mix_Chunk* chunk, int loops) {
    auto& d = Dev();
    int ch = Mix_PlayChannel(-1, chunk, loops);
    while (ch < 0) {
        int have = static_cast<int>(d.owners.size());
        // Doubles from 16 through 32, 64 and 128 to 256. At the limit more equals have, the loop
        // ends and the caller gets the negative result.
        int more = std::min(kMaxChannels, std::max(kFirstChannels, have * 2));
        if (more <= have) break;
        Mix_AllocateChannels(more);
        // Keeps one owner slot per channel; the new ones start free.
        d.owners.resize(static_cast<size_t>(more), 0);
        ch = Mix_PlayChannel(-1, chunk, loops);
    }
    return ch;
}

}  // namespace

std::vector<uint8_t> WavBytes(int samples, int channels, int frequency) {
    // Two bytes per 16-bit sample. For 100 stereo frames this is 400, and the whole file is 444
    // bytes.
    const uint32_t data = static_cast<uint32_t>(samples) * static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> v;
    v.reserve(44 + data);
    auto u32 = [&](uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    };
    auto u16 = [&](uint16_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    };
    auto tag = [&](const char* t) { v.insert(v.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte tag and size field, so it is 36 rather than 44 plus
    // the data.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(frequency));
    u32(static_cast<uint32_t>(frequency * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(data);
    // Zero is silence for signed 16-bit samples.
    v.resize(v.size() + data, 0);
    return v;
}

// ---- AudioClip ---------------------------------------------------------------

AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(chunk_);
}

// Accepts bytes if their header can be read or the mixer can decode them. Without a real device
// only the header counts, so a format known to the mixer alone is refused there. With one, a
// readable header is not enough: a failed decode rejects the clip too.
std::shared_ptr<AudioClip> AudioClip::FromMemory(std::vector<uint8_t> bytes, const std::string& name,
                                                 std::string& error) {
    auto clip = std::make_shared<AudioClip>();
    clip->SetName(name);
    // The clip takes the bytes before anything reads them, because SDL reads this memory in place
    // and later decodes need it again.
    clip->encoded_ = std::move(bytes);
    const auto& b = clip->encoded_;
    if (b.empty()) {
        error = "empty audio file";
        return nullptr;
    }
    Layout layout;
    std::string inspectError;
    bool known = false;
    if (StartsWith(b, "RIFF") || StartsWith(b, "RF64"))
        known = InspectWav(b, layout, inspectError);
    else if (StartsWith(b, "OggS"))
        known = InspectOgg(b, layout, inspectError);
    else
        inspectError = "unknown audio format";

    if (known) {
        clip->frequency_ = layout.frequency;
        clip->channels_ = layout.channels;
        // Only the count is capped to fit an int; the length below uses the full 64-bit value.
        clip->samples_ = static_cast<int>(std::min<int64_t>(layout.samples, INT32_MAX));
        clip->length_ = static_cast<float>(static_cast<double>(layout.samples) / layout.frequency);
    }
    std::string decodeError;
    bool decoded = clip->DecodeForDevice(decodeError);
    if (!known && !decoded) {
        error = decodeError.empty() ? inspectError : decodeError;
        return nullptr;
    }
    if (known && !decoded && !decodeError.empty()) {
        // The file reads but the mixer cannot play it: it would only ever be silent.
        error = decodeError;
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& file, std::string& error) {
    std::string why;
    auto clip = LoadFile(file, why);
    if (!clip) error = file + ": " + why;
    return clip;
}

// Leaves the path out of the error, for callers that add it themselves; FromFile is the variant
// that puts it in front.
std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file, std::string& error) {
    std::optional<std::string> read = files::ReadAll(file, error);
    if (!read) return nullptr;
    std::vector<uint8_t> bytes(read->begin(), read->end());
    return FromMemory(std::move(bytes), StemOf(file), error);
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int samples, int channels,
                                             int frequency) {
    if (samples < 0 || channels <= 0 || channels > 8 || frequency <= 0) {
        Debug::LogError("AudioClip::Create: bad layout for '" + name + "'");
        return nullptr;
    }
    std::string error;
    // Goes through the same path as a loaded file, so the clip keeps encoded bytes and can be
    // decoded again after the device re-opens.
    auto clip = FromMemory(WavBytes(samples, channels, frequency), name, error);
    if (!clip) Debug::LogError("AudioClip::Create '" + name + "': " + error);
    return clip;
}

// Converts the file for the open device. True when a chunk is ready; false
// with `error` empty when there is no device to decode for.
bool AudioClip::DecodeForDevice(std::string& error) {
    std::lock_guard lock(DeviceMutex());
    auto& d = Dev();
    if (!d.open || d.silent) return false;
    // A chunk holds samples in the format of the device it was made for, so it is reused only
    // within the same generation and otherwise freed and rebuilt.
    if (chunk_ && chunkGeneration_ == d.generation) return true;
    if (chunk_) {
        Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(encoded_.data(), static_cast<int>(encoded_.size()));
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c) {
        error = std::string("cannot decode audio: ") + Mix_GetError();
        return false;
    }
    chunk_ = c;
    chunkGeneration_ = d.generation;
    const int frame = d.channels * BytesPerSample(d.format);
    if (frame > 0 && d.frequency > 0) {
        const Uint32 frames = c->alen / static_cast<Uint32>(frame);
        // Replaces the header's length with what will really play: 88200 bytes at 44100 Hz, 16-bit
        // stereo, give 88200 / (44100 * 4) = 0.5 seconds. The sample count, channels and frequency
        // keep the file's own values if the header gave them.
        length_ = static_cast<float>(static_cast<double>(c->alen) / (double(d.frequency) * frame));
        if (frequency_ == 0) {
            // Only the mixer could read it: describe it in the device's terms.
            frequency_ = d.frequency;
            channels_ = d.channels;
            samples_ = static_cast<int>(frames);
        }
    }
    return true;
}

Mix_Chunk* AudioClip::chunk() {
    std::string error;
    // An empty error means there is no device to decode for, which is normal and passes without a
    // warning.
    if (DecodeForDevice(error)) return chunk_;
    if (!error.empty()) Debug::LogWarning("AudioClip '" + name() + "': " + error);
    return nullptr;
}

void AudioClip::RegisterLoaders() {
    // Must come first, since it settles oggSupported, which decides whether the .ogg loader is
    // registered.
    EnsureMixInit();
    auto& d = Dev();
    if (d.loadersRegistered) return;
    d.loadersRegistered = true;
    Assets::Loader load = [](const std::string& file, std::string& error) -> std::shared_ptr<Asset> {
        return LoadFile(file, error);  // the loader names the file itself
    };
    Assets::RegisterLoader(".wav", load);
    if (d.oggSupported) Assets::RegisterLoader(".ogg", load);
}

// ---- AudioSource -------------------------------------------------------------

AudioSource::~AudioSource() {
    Detach();
}

float AudioSource::volume() const {
    // Clamped on reading as well, because Reflect exposes volume_ directly and a value set that
    // way bypasses set_volume.
    return std::clamp(volume_, 0.0f, 1.0f);
}

void AudioSource::set_volume(float v) {
    // NaN is caught first because std::clamp would let it through: its comparisons are all false.
    volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::set_mute(bool value) {
    mute_ = value;
    ApplyVolume();
}

void AudioSource::set_clip(std::shared_ptr<AudioClip> c) {
    if (c == clip_) return;
    // Only the main voice stops. One-shots hold their own clip references and keep the source
    // registered until they end.
    if (playing_) {
        HaltVoice(main_);
        playing_ = false;
        time_ = 0;
    }
    clip_ = std::move(c);
    if (!playing_ && oneShots_.empty()) Detach();
}

void AudioSource::set_loop(bool value) {
    if (loop_ == value) return;
    loop_ = value;
    if (!playing_ || main_.channel < 0 || !VoiceAlive(main_)) return;
    if (!value) {
        // The mixer loops it endlessly: end it where the current pass ends.
        double left = main_.clip ? main_.clip->length() - time_ : 0;
        // With 0.5 s played of a 2 s clip, the channel expires in 1500 ms. The minimum of 1
        // matters because 0 would clear the expiry and leave the sound looping.
        Mix_ExpireChannel(main_.channel, std::max(1, static_cast<int>(std::lround(left * 1000))));
    } else {
        Mix_ExpireChannel(main_.channel, -1);  // no-op for a one-pass voice; Advance restarts it
    }
}

// Maps volume times scale to the mixer's 0 to 128: volume 0.5 with scale 0.5 gives 32. A scale
// above 1 can lift a quiet source, but the result stops at 128.
int AudioSource::MixVolume(float scale) const {
    if (mute_) return 0;
    float v = volume() * std::max(0.0f, scale);
    return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

void AudioSource::ApplyVolume() {
    if (!RealDeviceOpen()) return;
    if (playing_ && main_.channel >= 0 && VoiceAlive(main_)) Mix_Volume(main_.channel, MixVolume(1));
    for (auto& v : oneShots_)
        if (v.channel >= 0 && VoiceAlive(v)) Mix_Volume(v.channel, MixVolume(v.scale));
}

// Tells whether a voice still holds a sounding or paused channel. A voice without a channel always
// counts as alive, so callers that need the mixer check the channel first and Advance ends such
// voices by time.
bool AudioSource::VoiceAlive(const Voice& v) const {
    if (v.channel < 0) return true;  // tracked by time alone
    auto& d = Dev();
    if (!RealDeviceOpen() || static_cast<size_t>(v.channel) >= d.owners.size()) return false;
    // If voice 7 ended on channel 3 and voice 9 now uses it, the owner is 9 and voice 7 is
    // correctly seen as finished.
    return d.owners[static_cast<size_t>(v.channel)] == v.serial && Mix_Playing(v.channel);
}

// Expects v.clip to be set and any earlier voice in v to be halted, since the channel and serial
// are overwritten. Where no channel can be had, the channel stays -1 and the voice runs on time
// alone; the result is true in each case.
bool AudioSource::StartVoice(Voice& v, bool looping) {
    auto& d = Dev();
    v.channel = -1;
    v.serial = d.nextSerial++;
    v.elapsed = 0;
    v.startFrame = Time::frameCount;
    if (!RealDeviceOpen() || !v.clip) return true;
    Mix_Chunk* chunk = v.clip->chunk();
    if (!chunk) return true;  // plays silently, still timed
    int ch = PlayOnFreeChannel(chunk, looping ? -1 : 0);
    if (ch < 0) {
        Debug::LogWarning(std::string("audio: no free channel: ") + Mix_GetError());
        return true;
    }
    if (static_cast<size_t>(ch) >= d.owners.size()) d.owners.resize(static_cast<size_t>(ch) + 1, 0);
    d.owners[static_cast<size_t>(ch)] = v.serial;
    v.channel = ch;
    // A one-shot started on a paused source waits with the others until UnPause.
    if (paused_) Mix_Pause(ch);
    return true;
}

void AudioSource::HaltVoice(Voice& v) {
    if (v.channel >= 0 && VoiceAlive(v)) Mix_HaltChannel(v.channel);
    // Frees the slot even if the sound already ended, but only while this voice still owns it, so
    // a newer voice on the channel is left alone.
    if (v.channel >= 0 && static_cast<size_t>(v.channel) < Dev().owners.size() &&
        Dev().owners[static_cast<size_t>(v.channel)] == v.serial)
        Dev().owners[static_cast<size_t>(v.channel)] = 0;
    // The reset drops the clip reference, possibly the last one, which would free the chunk. That
    // is why the channel is halted first.
    v = Voice{};
}

void AudioSource::Play() {
    if (!clip_) return;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("cannot play a disabled audio source: " +
                          (gameObject() ? gameObject()->name() : ""));
        return;
    }
    // With no device open yet, the silent one is opened so that the clip is still timed.
    if (!AudioDevice::IsOpen()) AudioDevice::Init(true);
    HaltVoice(main_);
    // Play ends a pause for the whole source. This has to happen before StartVoice, which would
    // otherwise pause the new channel at once.
    if (paused_) {
        paused_ = false;
        for (auto& v : oneShots_)
            if (v.channel >= 0 && VoiceAlive(v)) Mix_Resume(v.channel);
    }
    main_.clip = clip_;
    StartVoice(main_, loop_);
    playing_ = true;
    time_ = 0;
    // A mixer channel keeps the volume of its previous sound, so each new voice has to set its
    // own.
    ApplyVolume();
    if (!registered_) {
        Dev().active.push_back(this);
        registered_ = true;
    }
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) return;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("cannot play a disabled audio source: " +
                          (gameObject() ? gameObject()->name() : ""));
        return;
    }
    if (!AudioDevice::IsOpen()) AudioDevice::Init(true);
    Voice v;
    v.clip = c;
    v.scale = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
    StartVoice(v, false);
    // The voice is not in oneShots_ yet, so ApplyVolume would miss it.
    if (v.channel >= 0) Mix_Volume(v.channel, MixVolume(v.scale));
    oneShots_.push_back(std::move(v));
    if (!registered_) {
        Dev().active.push_back(this);
        registered_ = true;
    }
}

void AudioSource::Stop() {
    HaltVoice(main_);
    for (auto& v : oneShots_) HaltVoice(v);
    oneShots_.clear();
    playing_ = false;
    paused_ = false;
    time_ = 0;
    Detach();
}

void AudioSource::Pause() {
    if (paused_ || !isPlaying()) return;
    paused_ = true;
    // On the silent device the flag alone is enough, because Advance returns early while paused_
    // is set.
    if (!RealDeviceOpen()) return;
    if (playing_ && main_.channel >= 0 && VoiceAlive(main_)) Mix_Pause(main_.channel);
    for (auto& v : oneShots_)
        if (v.channel >= 0 && VoiceAlive(v)) Mix_Pause(v.channel);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (!RealDeviceOpen()) return;
    if (playing_ && main_.channel >= 0 && VoiceAlive(main_)) Mix_Resume(main_.channel);
    for (auto& v : oneShots_)
        if (v.channel >= 0 && VoiceAlive(v)) Mix_Resume(v.channel);
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    // A looping voice whose mixer pass ended is restarted by the next Advance.
    if (playing_ && (loop_ || VoiceAlive(main_))) return true;
    for (auto& v : oneShots_)
        if (VoiceAlive(v)) return true;
    return false;
}

// Moves the source on by dt seconds and retires finished voices. For a voice with a channel the
// mixer decides when it ends and time_ only reports the position; without one, the clip's length
// decides.
void AudioSource::Advance(double dt) {
    if (paused_) return;
    const int frame = Time::frameCount;
    if (playing_) {
        // A voice started during this frame starts counting with the next one.
        if (frame > main_.startFrame) time_ += dt;
        const double len = main_.clip ? main_.clip->length() : 0;
        bool ended = false;
        if (main_.channel >= 0) {
            if (VoiceAlive(main_)) {
                // Keeps the reported position inside the clip: at 2.3 s of a 2 s clip, a loop
                // shows 0.3 and a single pass shows 2.
                if (len > 0) time_ = loop_ ? std::fmod(time_, len) : std::min(time_, len);
            } else if (loop_) {
                // Looping switched on after a one-pass start: go round again.
                HaltVoice(main_);
                main_.clip = clip_;
                StartVoice(main_, true);
                time_ = 0;
                ApplyVolume();
            } else {
                ended = true;
            }
        } else if (loop_) {
            if (len > 0) time_ = std::fmod(time_, len);
        } else {
            // A missing clip or one of zero length ends on the first Advance.
            ended = time_ + kEpsilon >= len;
        }
        if (ended) {
            HaltVoice(main_);
            playing_ = false;
            time_ = 0;
        }
    }
    for (auto it = oneShots_.begin(); it != oneShots_.end();) {
        Voice& v = *it;
        if (frame > v.startFrame) v.elapsed += dt;
        bool alive = v.channel >= 0 ? VoiceAlive(v) : v.elapsed + kEpsilon < (v.clip ? v.clip->length() : 0);
        if (alive) {
            ++it;
        } else {
            // The voice is already over; this gives back its owner slot and clip reference.
            HaltVoice(v);
            it = oneShots_.erase(it);
        }
    }
    if (!playing_ && oneShots_.empty()) Detach();
}

void AudioSource::Detach() {
    // The flag mirrors membership in the active list, so repeated calls, including the one from
    // the destructor, cost nothing and do not touch the device state.
    if (!registered_) return;
    registered_ = false;
    auto& a = Dev().active;
    a.erase(std::remove(a.begin(), a.end(), this), a.end());
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    // Stop also clears the position and any pause, so enabling the source again starts from the
    // beginning or not at all.
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

// ---- AudioDevice -------------------------------------------------------------

namespace {
// Points standard error at /dev/null for its lifetime (or until End).
class StderrHush {
  public:
    explicit StderrHush(bool on) {
#ifndef _WIN32
        if (!on) return;
        // Text already buffered must reach the real standard error before the descriptor is
        // switched.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If any step fails, End restores the saved descriptor, or does nothing when there is
        // none.
        if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) End();
        if (null >= 0) close(null);
#else
        (void)on;
#endif
    }
    ~StderrHush() {
        End();
    }
    StderrHush(const StderrHush&) = delete;
    StderrHush& operator=(const StderrHush&) = delete;
    // May be called more than once: saved_ is -1 after the first restore, so the destructor does
    // nothing after an early End.
    void End() {
#ifndef _WIN32
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
#endif
    }

  private:
    int saved_ = -1;
};
}  // namespace

bool AudioDevice::Init(bool silent) {
    // Sources from the previous opening are stopped here, so playback does not carry over to the
    // new device.
    if (IsOpen()) Shutdown();
    EnsureMixInit();
    AudioClip::RegisterLoaders();
    auto& d = Dev();
    bool real = false;
    if (!silent) {
        // The sound library's back ends (ALSA) print their own lines while probing for a
        // device; our one warning below says it all, so they are heard only when verbose.
        StderrHush hush(!Debug::ConsoleVerbose());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            // Restores standard error before logging, or a warning written there would be lost.
            hush.End();
            Debug::LogWarning(std::string("audio: no audio system, playing silently: ") + SDL_GetError());
        } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            hush.End();
            Debug::LogWarning(std::string("audio: no audio device, playing silently: ") + Mix_GetError());
            // Balances the SDL_InitSubSystem above, because Shutdown releases the subsystem only
            // for a real device.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            real = true;
        }
    }
    {
        // The fields change together under the lock, so a decoding thread cannot see an open
        // device with a half-written format.
        std::lock_guard lock(DeviceMutex());
        d.open = true;
        d.silent = !real;
        d.frequency = 0;
        d.channels = 0;
        d.format = 0;
        d.owners.clear();
        if (real) {
            ++d.generation;
            // Asks for the format actually obtained, which can differ from the one requested;
            // decoding relies on these values.
            Mix_QuerySpec(&d.frequency, &d.format, &d.channels);
            int n = Mix_AllocateChannels(kFirstChannels);
            d.owners.assign(static_cast<size_t>(std::max(n, 0)), 0);
        }
    }
    return real;
}

void AudioDevice::Shutdown() {
    auto& d = Dev();
    if (!d.open) return;
    // Stop() detaches, so work on a copy.
    std::vector<AudioSource*> active = d.active;
    // Done while the device still counts as open, because HaltVoice halts a channel only if
    // VoiceAlive finds a real device.
    for (AudioSource* s : active) s->Stop();
    d.active.clear();
    bool real = !d.silent;
    if (real) Mix_HaltChannel(-1);
    {
        // The device is marked closed before the mixer shuts down. Taking the lock waits for a
        // decode in progress, and later ones see the closed state and return.
        std::lock_guard lock(DeviceMutex());
        d.open = false;
        d.silent = true;
        d.owners.clear();
        d.frequency = d.channels = 0;
        d.format = 0;
    }
    if (real) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioDevice::SetOutputHeld(bool held) {
    // Mix_OpenAudio opens SDL's first (legacy) device, which SDL_PauseAudio holds.
    if (RealDeviceOpen()) SDL_PauseAudio(held ? 1 : 0);
}

bool AudioDevice::IsOpen() {
    return Dev().open;
}
bool AudioDevice::IsSilent() {
    return !RealDeviceOpen();
}
int AudioDevice::OutputFrequency() {
    return RealDeviceOpen() ? Dev().frequency : 0;
}
int AudioDevice::OutputChannels() {
    return RealDeviceOpen() ? Dev().channels : 0;
}
int AudioDevice::Generation() {
    return Dev().generation;
}

void AudioDevice::Update() {
    auto& d = Dev();
    if (!d.open || d.active.empty()) return;
    const double dt = Time::unscaledDeltaTime;
    // Advance may detach sources (and a finished source's owner may react), so walk a copy.
    std::vector<AudioSource*> active = d.active;
    for (AudioSource* s : active)
        if (std::find(d.active.begin(), d.active.end(), s) != d.active.end()) s->Advance(dt);
}

void hooks::UpdateAudio() {
    // Does nothing when this runtime has no audio state or its device is closed.
    if (auto* d = Runtime::Current().audio().find(); d && d->open) AudioDevice::Update();
}

void hooks::ShutdownAudio() {
    AudioDevice::Shutdown();
}

}  // namespace engine
