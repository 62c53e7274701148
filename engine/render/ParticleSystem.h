#pragma once
// A small particle system: emission over time and in bursts from a shape,
// lifetime, speed, size, rotation and colour at birth, gravity and drag,
// size, colour and rotation over the particle's life. Simulated in Update
// (headless too, so effect timing is the same everywhere); drawn as
// camera-facing quads with the renderer's material ("Particles" shader:
// _MainTex times twice _TintColor times the particle colour).
//
// Prefab fields (all optional):
//   {"duration": 1, "loop": false, "playOnAwake": true, "startDelay": 0,
//    "startLifetime": [0.4, 0.7], "startSpeed": 3, "startSize": [0.2, 0.4],
//    "startRotation": [0, 360], "startColor": "#FFFFFF", "startColorChoices": ["#FF6B5A", ...],
//    "gravityModifier": 0, "drag": 0, "maxParticles": 200, "simulationSpace": 0 (0 local, 1 world),
//    "useUnscaledTime": false, "randomSeed": 0,
//    "emission": {"enabled": true, "rateOverTime": 10, "bursts": [{"time": 0, "count": 12}]},
//    "shape": {"enabled": true, "shapeType": 0, "radius": 0.5, "angle": 25, "boxSize": [1,1,1],
//              "radiusThickness": 1},
//    "sizeOverLifetime": {"enabled": true, "size": {"keys": [...]}},
//    "colorOverLifetime": {"enabled": true, "color": {"keys": [{"time": 0, "color": "#FFFFFFFF"}, ...]}},
//    "rotationOverLifetime": {"enabled": true, "z": [90, 180], "zMultiplier": 1},
//    "materials": [...], "sortingOrder": 0}
// A number is a constant; [a, b] is a value drawn uniformly between a and b
// for each particle. Angles are degrees; rotation speeds degrees per second.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

// A constant, or a range a value is drawn from.
struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}
    constexpr MinMax(float a, float b) : min(a), max(b) {}
    float constant() const { return max; }
    float Lerp(float t) const { return min + (max - min) * t; }
    bool operator==(const MinMax&) const = default;
};

template <>
struct FieldCodec<MinMax> {
    static void Read(const Json& j, MinMax& v, LoadContext&) {
        if (j.is_number()) {
            v = MinMax(detail::ReadNumber<float>(j));
            return;
        }
        auto f = detail::ReadFloats(j, 2, 2, "a number or [min, max]");
        v = MinMax(f[0], f[1]);
    }
    static void Copy(const MinMax& s, MinMax& d, CloneContext&) { d = s; }
    static Json Write(const MinMax& v) { return v.min == v.max ? Json(v.min) : Json::array({v.min, v.max}); }
};

// Colours along 0..1, linear between keys, flat outside them.
struct GradientKey {
    float time = 0;
    Color color = Color::white();
    template <class F>
    static void Reflect(F& f) {
        f.Field("time", &GradientKey::time);
        f.Field("color", &GradientKey::color);
    }
};

struct Gradient {
    std::vector<GradientKey> keys;  // sorted by time when evaluated
    Color Evaluate(float t) const;
    static Gradient TwoColors(Color a, Color b) { return Gradient{{{0, a}, {1, b}}}; }
    template <class F>
    static void Reflect(F& f) {
        f.Field("keys", &Gradient::keys);
    }
};

enum class ParticleSystemShapeType { Sphere = 0, Hemisphere = 1, Cone = 2, Circle = 3, Box = 4 };
enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float startSize = 1;
    float size = 1;
    float rotation = 0;         // degrees about the view axis
    float angularVelocity = 0;  // degrees per second
    Color startColor = Color::white();
    Color color = Color::white();
    float age = 0;
    float lifetime = 1;
    float rotationRandom = 0;  // 0..1, picks the rotation speed inside its range
};

class ParticleSystem : public Renderer {
  public:
    // The most particles one system keeps alive, whatever maxParticles says;
    // also the limit of a burst and of the rate per second in files.
    static constexpr int kMaxParticles = 100000;

    ParticleSystem();
    std::string TypeName() const override { return "ParticleSystem"; }
    bool WantsUpdates() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // ---- main module ------------------------------------------------------
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;  // plays whenever the object becomes active
    float startDelay = 0;
    MinMax startLifetime{5};
    MinMax startSpeed{5};
    MinMax startSize{1};
    MinMax startRotation{0};
    Color startColor = Color::white();
    std::vector<Color> startColorChoices;  // when set, each particle takes one at random
    float gravityModifier = 0;
    float drag = 0;  // velocity lost per second, as a fraction
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool useUnscaledTime = false;
    uint32_t randomSeed = 0;  // 0: a seed of its own per system

    struct Burst {
        float time = 0;
        int count = 10;
        template <class F>
        static void Reflect(F& f) {
            f.Field("time", &Burst::time);
            f.Field("count", &Burst::count, 0, kMaxParticles);
        }
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;  // particles per second
        std::vector<Burst> bursts;
        template <class F>
        static void Reflect(F& f) {
            f.Field("enabled", &EmissionModule::enabled);
            f.Field("rateOverTime", &EmissionModule::rateOverTime, 0, kMaxParticles);
            f.Field("bursts", &EmissionModule::bursts);
        }
    } emission;

    struct ShapeModule {
        bool enabled = true;
        // Cone: opens along local +z; Circle: in the local x-y plane, outwards.
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1;
        float angle = 25;  // cone half-angle
        Vector3 boxSize{1, 1, 1};
        float radiusThickness = 1;  // 0 emits from the surface, 1 from the whole volume
        template <class F>
        static void Reflect(F& f) {
            f.Field("enabled", &ShapeModule::enabled);
            f.Field("shapeType", &ShapeModule::shapeType);
            f.Field("radius", &ShapeModule::radius);
            f.Field("angle", &ShapeModule::angle);
            f.Field("boxSize", &ShapeModule::boxSize);
            f.Field("radiusThickness", &ShapeModule::radiusThickness);
        }
    } shape;

    struct SizeOverLifetimeModule {
        bool enabled = false;
        AnimationCurve size = AnimationCurve::Linear(0, 1, 1, 0);  // multiplier by normalised age
        template <class F>
        static void Reflect(F& f) {
            f.Field("enabled", &SizeOverLifetimeModule::enabled);
            f.Field("size", &SizeOverLifetimeModule::size);
        }
    } sizeOverLifetime;

    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color = Gradient::TwoColors(Color::white(), Color(1, 1, 1, 0));  // times the start colour
        template <class F>
        static void Reflect(F& f) {
            f.Field("enabled", &ColorOverLifetimeModule::enabled);
            f.Field("color", &ColorOverLifetimeModule::color);
        }
    } colorOverLifetime;

    struct RotationOverLifetimeModule {
        bool enabled = false;
        MinMax z{1};             // degrees per second, times zMultiplier
        float zMultiplier = 45;  // the spin speed scripts change
        template <class F>
        static void Reflect(F& f) {
            f.Field("enabled", &RotationOverLifetimeModule::enabled);
            f.Field("z", &RotationOverLifetimeModule::z);
            f.Field("zMultiplier", &RotationOverLifetimeModule::zMultiplier);
        }
    } rotationOverLifetime;

    // ---- playback ---------------------------------------------------------
    // Starts (or resumes after Pause) from the beginning of the cycle; a
    // system that is already playing keeps going. Children's systems too.
    void Play(bool withChildren = true);
    // Stops emitting; live particles finish their lives (or are cleared).
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances the simulation by `t` seconds now (in steps of at most 1/30 s).
    void Simulate(float t, bool withChildren = true, bool restart = false);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped && particles_.empty(); }
    bool isEmitting() const { return state_ == State::Playing && emitting_; }
    // Whether it or (withChildren) any child system still has particles or emits.
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    // Particle positions in world space (local systems go through their transform).
    Vector3 WorldPosition(const Particle& p) const;
    // For a canvas: the live particles as quads in the x-y plane of the list's
    // space; `worldToList` maps world space into it (sizes scale with it too).
    // Colour is the particle's times the material's tint (doubled, as drawn).
    void AppendToDrawList(DrawList& list, const Matrix4x4& worldToList) const;
    // The soft round dot particles use when their material has no texture.
    static std::shared_ptr<Texture> DefaultTexture();

    template <class F>
    static void Reflect(F& f) {
        Renderer::Reflect(f);
        f.Field("duration", &ParticleSystem::duration);
        f.Field("loop", &ParticleSystem::loop);
        f.Field("playOnAwake", &ParticleSystem::playOnAwake);
        f.Field("startDelay", &ParticleSystem::startDelay);
        f.Field("startLifetime", &ParticleSystem::startLifetime);
        f.Field("startSpeed", &ParticleSystem::startSpeed);
        f.Field("startSize", &ParticleSystem::startSize);
        f.Field("startRotation", &ParticleSystem::startRotation);
        f.Field("startColor", &ParticleSystem::startColor);
        f.Field("startColorChoices", &ParticleSystem::startColorChoices);
        f.Field("gravityModifier", &ParticleSystem::gravityModifier);
        f.Field("drag", &ParticleSystem::drag);
        f.Field("maxParticles", &ParticleSystem::maxParticles, 0, kMaxParticles);
        f.Field("simulationSpace", &ParticleSystem::simulationSpace);
        f.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
        f.Field("randomSeed", &ParticleSystem::randomSeed);
        f.Field("emission", &ParticleSystem::emission);
        f.Field("shape", &ParticleSystem::shape);
        f.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
        f.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
        f.Field("rotationOverLifetime", &ParticleSystem::rotationOverLifetime);
    }

  private:
    enum class State { Stopped, Playing, Paused };
    State state_ = State::Stopped;
    bool emitting_ = false;
    float time_ = 0;  // into the cycle, after the delay
    float delayLeft_ = 0;
    float emitCarry_ = 0;  // fractional particles owed by the rate
    size_t nextBurst_ = 0;
    std::vector<Particle> particles_;
    std::mt19937 rng_;
    bool seeded_ = false;
    void Step(float dt);
    void SpawnOne();
    float Rand01();
    template <class Fn>
    void ForSelfAndChildren(bool withChildren, Fn&& fn);
};

}  // namespace engine
