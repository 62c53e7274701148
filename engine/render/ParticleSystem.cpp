/*
 * Simulates particles on the CPU and turns them into textured quads for a draw list. Update and
 * Simulate cut time into short steps. A step first ages, moves and removes particles, then, while
 * the system is playing, works through the start delay, bursts and rate and calls Emit, which
 * spawns from the shape. Playback calls change a small state shared with the step: stopping or
 * pausing ends emission, but a stopped system still ages its particles under Update, whereas a
 * paused one is skipped there. Positions stay in the simulation space until WorldPosition converts
 * them for drawing.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine {

// Finds the first key at or after t and blends from the key before it. With keys at 0, 0.5 and 1,
// t = 0.25 gives f = 0.5 between the first two. No keys gives white, which leaves a start colour
// unchanged when multiplied. Keys with equal times count as not rising and take the sorting path.
Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::white();
    // Runs per particle per step: keys already in strictly rising order (the
    // usual case) are read as they are, since sorting could not move them.
    bool rising = true;
    for (size_t i = 0; rising && i + 1 < keys.size(); ++i) rising = keys[i].time < keys[i + 1].time;
    std::vector<GradientKey> sorted;
    if (!rising) {
        sorted = keys;
        std::sort(sorted.begin(), sorted.end(),
                  [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
    }
    const std::vector<GradientKey>& k = rising ? keys : sorted;
    if (t <= k.front().time) return k.front().color;
    if (t >= k.back().time) return k.back().color;
    for (size_t i = 0; i + 1 < k.size(); ++i)
        if (t <= k[i + 1].time) {
            float span = k[i + 1].time - k[i].time;
            // Keys closer than 1e-6 act as a hard switch to the later colour, which avoids
            // dividing by almost zero.
            float f = span > 1e-6f ? (t - k[i].time) / span : 1.0f;
            return Color::Lerp(k[i].color, k[i + 1].color, f);
        }
    return k.back().color;
}

namespace {
// Seeds come from one counter shared by all systems, so they depend on the order in which systems
// make their first random draw. Unsigned overflow wraps by definition.
uint32_t NextSeed() {
    static uint32_t counter = 0x9E3779B9u;
    counter = counter * 1664525u + 1013904223u;
    return counter;
}
constexpr float kGravity = 9.81f;
// Upper limit for one simulation step, so a long frame gives several small moves instead of one
// large jump.
constexpr float kMaxStep = 1.0f / 30.0f;
}  // namespace

ParticleSystem::ParticleSystem() {
    // Soft additive sparks are the common case; effects set their own material.
    shape.radius = 1;
}

// Seeding waits for the first draw, so a randomSeed assigned after construction still counts.
// After that draw a new randomSeed has no effect, and a restart continues the sequence.
float ParticleSystem::Rand01() {
    if (!seeded_) {
        rng_.seed(randomSeed ? randomSeed : NextSeed());
        seeded_ = true;
    }
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
}

// Visits this system first, even without a game object. The pointer check in the loop keeps it
// from being visited twice if the search returns it as well.
template <class Fn>
void ParticleSystem::ForSelfAndChildren(bool withChildren, Fn&& fn) {
    fn(*this);
    if (!withChildren || !gameObject()) return;
    for (auto* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (ps != this) fn(*ps);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) {
        Clear(false);
        // Play resets the cycle only from Stopped, so the state is forced here before the call.
        // Children are left out because their own OnEnable decides for them.
        state_ = State::Stopped;
        Play(false);
    }
}

void ParticleSystem::OnDisable() {
    Clear(false);
    state_ = State::Stopped;
    emitting_ = false;
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        if (ps.state_ == State::Playing) return;
        // From Paused this block is skipped, so the cycle time, remaining delay, owed fraction and
        // next burst carry on where they were.
        if (ps.state_ == State::Stopped) {
            ps.time_ = 0;
            ps.delayLeft_ = std::max(ps.startDelay, 0.0f);
            ps.emitCarry_ = 0;
            ps.nextBurst_ = 0;
        }
        ps.state_ = State::Playing;
        ps.emitting_ = true;
    });
}

// Also takes a paused system to Stopped, after which Update moves its remaining particles again.
// The cycle time stays as it is until the next Play resets it.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
        ps.state_ = State::Stopped;
        ps.emitting_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.particles_.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // A stopped system whose last particles are still fading is not paused.
        if (ps.state_ == State::Playing) ps.state_ = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

// A playing system still in its start delay counts as alive, since it is emitting by state. A
// paused one counts only while it holds particles.
bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& ps) { return !ps.particles_.empty() || ps.isEmitting(); };
    if (alive(*this)) return true;
    if (!withChildren || !gameObject()) return false;
    for (auto* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (alive(*ps)) return true;
    return false;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // No more than there is room for: a huge count must not spin here.
    int room = std::clamp(maxParticles, 0, kMaxParticles) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) SpawnOne();
}

// Runs the full time for one system before going on to the next. Without restart, a stopped or
// paused system ages its particles but emits nothing.
void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    ForSelfAndChildren(withChildren, [t, restart](ParticleSystem& ps) {
        if (restart) {
            ps.particles_.clear();
            ps.state_ = State::Stopped;
            // Passes false because the surrounding visit already reaches the children.
            ps.Play(false);
        }
        float left = std::max(t, 0.0f);
        while (left > 0) {
            float dt = std::min(left, kMaxStep);
            ps.Step(dt);
            left -= dt;
        }
    });
}

void ParticleSystem::Update() {
    float dt = useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
    if (dt <= 0) return;
    if (state_ == State::Paused) return;
    while (dt > 0) {
        float step = std::min(dt, kMaxStep);
        Step(step);
        dt -= step;
    }
}

// The order of random draws is part of the result for a fixed randomSeed: adding, removing or
// moving a Rand01 call changes every later value.
void ParticleSystem::SpawnOne() {
    if (static_cast<int>(particles_.size()) >= std::clamp(maxParticles, 0, kMaxParticles)) return;
    Particle p;
    Vector3 pos{}, dirv{0, 0, 1};
    if (shape.enabled) {
        float thick = Mathf::Clamp01(shape.radiusThickness);
        // Radius fraction: uniform over the shell between (1 - thickness) and 1.
        auto radial = [&](float power) {
            float inner = 1 - thick;
            float u = Rand01();
            // The power is 3 for a volume and 2 for a disc, so that outer radii get their larger
            // share. With thickness 1, power 3 and u = 0.125 the fraction is 0.5: half the radius
            // holds an eighth of the volume. Thickness 0 always gives 1.
            return std::pow(std::pow(inner, power) + u * (1 - std::pow(inner, power)), 1.0f / power);
        };
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                // A uniform z with a uniform angle spreads directions evenly over the sphere; two
                // uniform angles would crowd the poles.
                float z = 2 * Rand01() - 1, a = 2 * Mathf::PI * Rand01();
                float s = std::sqrt(std::max(0.0f, 1 - z * z));
                dirv = {s * std::cos(a), s * std::sin(a), z};
                if (shape.shapeType == ParticleSystemShapeType::Hemisphere) dirv.z = std::fabs(dirv.z);
                pos = dirv * (shape.radius * radial(3));
                break;
            }
            case ParticleSystemShapeType::Cone: {
                float a = 2 * Mathf::PI * Rand01();
                float r = radial(2);
                Vector3 base{std::cos(a) * r, std::sin(a) * r, 0};
                pos = base * shape.radius;
                // The lean grows with distance from the axis: the centre goes straight along +z,
                // the rim at the full angle. At 45 degrees and r = 0.5 the slope is 0.5, about
                // 26.6 degrees. The clamp keeps the tangent finite.
                float spread = std::tan(Mathf::Clamp(shape.angle, 0, 89.9f) * Mathf::Deg2Rad);
                dirv = Vector3{base.x * spread, base.y * spread, 1}.normalized();
                break;
            }
            case ParticleSystemShapeType::Circle: {
                float a = 2 * Mathf::PI * Rand01();
                dirv = {std::cos(a), std::sin(a), 0};
                pos = dirv * (shape.radius * radial(2));
                break;
            }
            case ParticleSystemShapeType::Box: {
                pos = {(Rand01() - 0.5f) * shape.boxSize.x, (Rand01() - 0.5f) * shape.boxSize.y,
                       (Rand01() - 0.5f) * shape.boxSize.z};
                dirv = {0, 0, 1};
                break;
            }
        }
    }
    float speed = startSpeed.Lerp(Rand01());
    Vector3 vel = dirv * speed;
    // World particles are converted once, at birth, so later movement of the transform does not
    // carry them along.
    if (simulationSpace == ParticleSystemSimulationSpace::World && transform()) {
        pos = transform()->TransformPoint(pos);
        vel = transform()->TransformDirection(vel);
    }
    p.position = pos;
    p.velocity = vel;
    // The lower limit keeps the division of age by lifetime in Step defined.
    p.lifetime = std::max(startLifetime.Lerp(Rand01()), 1e-3f);
    p.startSize = p.size = startSize.Lerp(Rand01());
    p.rotation = startRotation.Lerp(Rand01());
    p.rotationRandom = Rand01();
    if (!startColorChoices.empty()) {
        // The min keeps the index valid should the product round up to the list size.
        size_t i =
            std::min(static_cast<size_t>(Rand01() * startColorChoices.size()), startColorChoices.size() - 1);
        p.startColor = startColorChoices[i];
    } else {
        p.startColor = startColor;
    }
    p.color = p.startColor;
    particles_.push_back(p);
}

// Existing particles are handled before emission, so expired ones free their room first and new
// ones make their first move on the next step.
void ParticleSystem::Step(float dt) {
    // Age and move what is alive.
    Vector3 g{0, -kGravity * gravityModifier, 0};
    if (simulationSpace == ParticleSystemSimulationSpace::Local && transform()) {
        // Turns world-down gravity into local axes, so particles of a rotated local system still
        // fall down in the world.
        g = transform()->InverseTransformDirection(g);
    }
    // Clamped at zero because a strong drag would otherwise reverse the motion: drag 50 over 1/30
    // s gives 1 - 1.67.
    float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        float life = Mathf::Clamp01(p.age / p.lifetime);
        // Computed from the birth size, not the current one, so the curve does not compound from
        // step to step.
        p.size = p.startSize * (sizeOverLifetime.enabled ? sizeOverLifetime.size.Evaluate(life) : 1.0f);
        Color c = p.startColor;
        if (colorOverLifetime.enabled) {
            Color k = colorOverLifetime.color.Evaluate(life);
            c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
        }
        p.color = c;
        if (rotationOverLifetime.enabled) {
            // rotationRandom is fixed at birth, so a particle keeps its place in the range. With z
            // [90, 180], a multiplier of 1 and 0.5 drawn, it turns at 135 degrees per second.
            p.angularVelocity =
                rotationOverLifetime.z.Lerp(p.rotationRandom) * rotationOverLifetime.zMultiplier;
            p.rotation += p.angularVelocity * dt;
        } else {
            p.angularVelocity = 0;
        }
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (state_ != State::Playing || !emitting_) return;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // What is left of the step after the delay goes to emission: 0.01 s of delay in a 0.03 s
        // step leaves 0.02 s.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    // The minimum also lets the loop below end, since a looping cycle of zero length would never
    // use up t1.
    float dur = std::max(duration, 0.01f);
    float t0 = time_, t1 = time_ + dt;
    // One pass per cycle touched by the step. With duration 1, time 0.98 and dt 0.03, the first
    // pass emits for 0.02 s up to the end and the second for 0.01 s of the next cycle.
    while (true) {
        float end = std::min(t1, dur);
        if (emission.enabled) {
            // Bursts due in (t0, end]; a burst at 0 fires on the first step.
            // Bursts already in order (no time is NaN) are read as they are:
            // the stable sort would leave them so.
            const std::vector<Burst>& given = emission.bursts;
            bool ordered = true;
            for (size_t i = 0; ordered && i < given.size(); ++i)
                ordered = given[i].time == given[i].time && (i == 0 || !(given[i].time < given[i - 1].time));
            std::vector<Burst> sorted;
            if (!ordered) {
                sorted = given;
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [](const Burst& a, const Burst& b) { return a.time < b.time; });
            }
            const std::vector<Burst>& bursts = ordered ? given : sorted;
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= end) {
                Emit(bursts[nextBurst_].count);
                // Advances even when Emit had no room, so a burst that meets a full system is
                // dropped, not delayed.
                ++nextBurst_;
            }
            // Keeps the fraction between steps: a rate of 10 at 1/30 s owes a third of a particle
            // per step, so one appears about every third step.
            emitCarry_ += std::max(emission.rateOverTime, 0.0f) * (end - t0);
            // More than could ever be alive is dropped (and the cast below stays defined).
            if (!(emitCarry_ <= static_cast<float>(kMaxParticles)))
                emitCarry_ = static_cast<float>(kMaxParticles);
            int whole = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(whole);
            Emit(whole);
        }
        if (t1 < dur) {
            time_ = t1;
            return;
        }
        if (!loop) {
            time_ = dur;
            // Live particles remain and keep ageing, so isStopped() turns true only once they are
            // gone.
            state_ = State::Stopped;
            emitting_ = false;
            return;
        }
        // Next cycle.
        t1 -= dur;
        t0 = 0;
        nextBurst_ = 0;
        // The step ended exactly on the cycle boundary; bursts at time 0 then fire on the next
        // step.
        if (t1 <= 0) {
            time_ = 0;
            return;
        }
    }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == ParticleSystemSimulationSpace::World || !transform()) return p.position;
    return transform()->TransformPoint(p.position);
}

std::shared_ptr<Texture> ParticleSystem::DefaultTexture() {
    // Built on the first call and shared by later callers, so changing its pixels affects every
    // system that uses it.
    static std::shared_ptr<Texture> dot = [] {
        const int n = 64;
        auto t = std::make_shared<Texture>(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                float a = Mathf::Clamp01(1 - r);
                // Smooths the linear falloff so the dot has no visible rim: at r = 0.75, 0.25
                // becomes about 0.16. Alpha is zero from r = 1 outwards, which leaves the corners
                // clear.
                a = a * a * (3 - 2 * a);
                t->SetPixel(x, y, Color(1, 1, 1, a));
            }
        t->SetName("ParticleDot");
        return t;
    }();
    return dot;
}

void ParticleSystem::AppendToDrawList(DrawList& list, const Matrix4x4& worldToList) const {
    if (particles_.empty()) return;
    auto m = sharedMaterial();
    Color tint = Color::white();
    std::shared_ptr<Texture> tex;
    if (m) {
        if (m->HasProperty("_TintColor")) {
            Color t = m->GetColor("_TintColor");
            // Doubling makes a _TintColor of 0.5 neutral; larger values brighten until the clamp
            // at 1 below.
            tint = {t.r * 2, t.g * 2, t.b * 2, t.a * 2};
        } else if (m->HasProperty("_Color")) {
            tint = m->GetColor("_Color");
        }
        tex = m->mainTexture();
    }
    if (!tex) tex = DefaultTexture();
    // The length of the mapped x axis serves as the scale for both quad directions, so particles
    // stay square even if the matrix scales y differently.
    float unit = worldToList.MultiplyVector({1, 0, 0}).magnitude();
    std::vector<UIVertex> v;
    std::vector<uint32_t> idx;
    v.reserve(particles_.size() * 4);
    idx.reserve(particles_.size() * 6);
    for (auto& p : particles_) {
        Vector3 c = worldToList.MultiplyPoint(WorldPosition(p));
        float h = p.size * 0.5f * unit;
        // Cosine and sine already include the half size, so the corner formula below rotates and
        // scales at once.
        float a = p.rotation * Mathf::Deg2Rad, cs = std::cos(a) * h, sn = std::sin(a) * h;
        Color col{std::min(p.color.r * tint.r, 1.0f), std::min(p.color.g * tint.g, 1.0f),
                  std::min(p.color.b * tint.b, 1.0f), std::min(p.color.a * tint.a, 1.0f)};
        // Taken before the four corners are added, so the indices below refer to this particle's
        // own vertices.
        uint32_t base = static_cast<uint32_t>(v.size());
        // Corners: top-left, top-right, bottom-right, bottom-left (y up).
        const float ox[4] = {-1, 1, 1, -1}, oy[4] = {1, 1, -1, -1};
        const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k)
            v.push_back({{c.x + ox[k] * cs - oy[k] * sn, c.y + ox[k] * sn + oy[k] * cs, c.z}, uv[k], col});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    list.Append(v, idx, tex);
}

}  // namespace engine
