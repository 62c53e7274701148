/*
 * Draws the cameras' view of the world and the UI lists with OpenGL into an offscreen target, then
 * copies that target to the window, a texture or a PNG. Geometry is batched on the CPU: the Append
 * functions add vertices and indices to shared arrays, AddOp records index ranges with their draw
 * state, and RunOps uploads, draws and empties them. The state sits in one RendererState of the
 * current Runtime, reached through S(). Init has to succeed with a current context before
 * RenderFrame draws: world first, live or from a kept picture, then UI, then the multisample
 * resolve that presenting and reading back rely on.
 */
#include "engine/render/RenderSystem.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/RuntimeHooks.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/platform/GL.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {

// ---- shaders -------------------------------------------------------------------

const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTangent;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec4 aColor;
uniform mat4 uVP;
uniform vec4 uMainST;
uniform vec4 uBumpST;
out vec3 vPos;
out vec3 vN;
out vec4 vT;
out vec2 vUV;
out vec2 vUV2;
out vec4 vColor;
void main() {
    vPos = aPos;
    vN = aNormal;
    vT = aTangent;
    // Mesh uv has v up; textures are stored top row first.
    vUV = aUV * uMainST.xy + uMainST.zw;
    vUV.y = 1.0 - vUV.y;
    vUV2 = aUV * uBumpST.xy + uBumpST.zw;
    vUV2.y = 1.0 - vUV2.y;
    vColor = aColor;
    gl_Position = uVP * vec4(aPos, 1.0);
}
)";

// Lights in world space, since AppendMesh has already applied the model matrix. Interpolation
// tilts the tangent, so it is made perpendicular to the normal again, with +x as the fallback when
// nothing is left of it; the sign in vT.w picks the side of the bitangent. The normal map's z is
// held at 0.05 or more so the bent normal stays above the surface. uLightDir is the way the light
// travels, hence the minus for L. Gloss scales both the exponent (8 to 96) and the strength, so 0
// gives no highlight.
const char* kLitFS = R"(
precision highp float;
in vec3 vPos;
in vec3 vN;
in vec4 vT;
in vec2 vUV;
in vec2 vUV2;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform sampler2D uBumpMap;
uniform vec4 uColor;
uniform float uBumpScale;
uniform float uGloss;
uniform vec3 uEmission;
uniform vec4 uRim;
uniform float uRimPower;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(uMainTex, vUV) * uColor * vColor;
    vec3 N = normalize(vN);
    vec3 T = vT.xyz - N * dot(N, vT.xyz);
    T = dot(T, T) > 1e-8 ? normalize(T) : vec3(1.0, 0.0, 0.0);
    vec3 B = cross(N, T) * (vT.w < 0.0 ? -1.0 : 1.0);
    vec3 tn = texture(uBumpMap, vUV2).xyz * 2.0 - 1.0;
    tn.xy *= uBumpScale;
    vec3 n = normalize(T * tn.x + B * tn.y + N * max(tn.z, 0.05));
    if (!gl_FrontFacing) n = -n;
    vec3 L = -uLightDir;
    vec3 V = normalize(uCamPos - vPos);
    float ndl = max(dot(n, L), 0.0);
    vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    vec3 col = albedo.rgb * (amb + uLightColor * ndl);
    vec3 H = normalize(L + V);
    float sp = pow(max(dot(n, H), 0.0), mix(8.0, 96.0, uGloss)) * uGloss * 0.55;
    col += uLightColor * sp;
    col += uRim.rgb * uRim.a * pow(1.0 - max(dot(n, V), 0.0), uRimPower);
    col += uEmission;
    fragColor = vec4(col, albedo.a);
}
)";

// Uses locations 0, 3 and 4 of the same vertex layout as the lit shader, so one vertex array
// object serves both programs. uFlipV at 1 turns v over for material textures, which are stored
// top row first; at 0 the uv is used as given.
const char* kUnlitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec4 aColor;
uniform mat4 uVP;
uniform vec4 uST;
uniform float uFlipV;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV * uST.xy + uST.zw;
    vUV.y = mix(vUV.y, 1.0 - vUV.y, uFlipV);
    vColor = aColor;
    gl_Position = uVP * vec4(aPos, 1.0);
}
)";

// A plain product, so a white texture leaves uColor times the vertex colour. TextureId hands out
// white for a missing texture, which is how untextured draws share this shader.
const char* kUnlitFS = R"(
precision highp float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV) * uColor * vColor;
}
)";

// ---- GPU vertex ----------------------------------------------------------------

struct GpuVertex {
    // The space depends on who appended the vertex: world space for meshes, lines and particles,
    // the list's own space for UI, clip space for the quad of DrawWholeTarget. The op's matrix has
    // to match.
    float pos[3];
    float nrm[3];
    float tan[4];
    float uv[2];
    uint8_t color[4];
};
// Twelve floats (3 + 3 + 4 + 2) take 48 bytes and the colour 4 more. The check shows there is no
// padding; the stride and offsets given to GL in Init come from this struct.
static_assert(sizeof(GpuVertex) == 52);

// Clamps, then rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. Vertex colours therefore
// cannot exceed 1, and extra brightness has to come through a uniform, as with colorScale.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void SetColor(GpuVertex& v, Color c) {
    v.color[0] = ToByte(c.r);
    v.color[1] = ToByte(c.g);
    v.color[2] = ToByte(c.b);
    v.color[3] = ToByte(c.a);
}

// Fills in a normal towards -z and a tangent along +x, the same defaults AppendMesh uses for
// meshes without them. Lines, particles and UI are drawn unlit, so these values are there only to
// keep one vertex format.
GpuVertex MakeVertex(Vector3 p, Vector2 uv, Color c) {
    GpuVertex v{};
    v.pos[0] = p.x;
    v.pos[1] = p.y;
    v.pos[2] = p.z;
    v.nrm[2] = -1;
    v.tan[0] = 1;
    v.tan[3] = 1;
    v.uv[0] = uv.x;
    v.uv[1] = uv.y;
    SetColor(v, c);
    return v;
}

// A linked program with its uniform locations looked up once by name. Locations belong to one link
// of one program, so the cache must go whenever id changes; Shutdown and ContextLost do that by
// assigning a fresh Program.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locs;
    GLint Loc(const char* name) {
        auto it = locs.find(name);
        if (it != locs.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        // A name the shader does not have is cached too, as -1, which GL ignores when a uniform is
        // set.
        locs[name] = l;
        return l;
    }
};

// The GL copy of a Texture and the settings it was last uploaded with. The owner is weak so the
// cache does not keep textures alive, and an expired owner marks the entry as stale even if its
// address is in use again.
struct TexEntry {
    std::weak_ptr<Texture> owner;
    GLuint id = 0;
    unsigned version = 0;
    int w = 0, h = 0;
    bool linear = true, repeat = false;
};

// One draw of a range of the frame's index buffer.
enum class Pipe { Lit, Unlit };
// Carries the whole draw state, so RunOps needs nothing from the op before. A field added here
// must also be compared in AddOp, or ops that differ in it would be merged.
struct DrawOp {
    Pipe pipe = Pipe::Unlit;
    const Material* material = nullptr;  // nullptr: plain vertex colour
    BlendMode blend = BlendMode::Opaque;
    bool cull = true;
    bool depthWrite = true;
    bool depthTest = true;
    float colorScale = 1;  // the Particles shader doubles its tint
    uint32_t start = 0, count = 0;
    // UI
    std::shared_ptr<Texture> uiTexture;
    bool ui = false;
    GLuint rawTexture = 0;  // a GL texture of our own (the kept world), bottom row first
    bool scissor = false;
    // Scissor box in target pixels with the origin at the bottom left, as glScissor expects.
    int sx = 0, sy = 0, sw = 0, sh = 0;
    // Sixteen floats owned by someone else, or null for the frame's matrix. They must stay in
    // place until RunOps has drawn, and ops merge only when the pointer itself is equal.
    const float* vp = nullptr;  // projection for this op
};

// One thing a camera will draw: a submesh, a line or a particle system. Items are sorted before
// their geometry is appended, so the index buffer ends up in draw order and neighbours can merge
// into one op.
struct Item {
    Renderer* renderer = nullptr;
    const Material* material = nullptr;
    int submesh = 0;
    int queue = 2000;
    int sortingOrder = 0;
    float depth = 0;  // distance along the camera's forward
    int kind = 0;     // 0 mesh, 1 line, 2 particles
};

}  // namespace

// What the renderer keeps between calls. A GL name of 0 means the object does not exist, and
// several choices, such as drawing to msFbo or fbo, rest on that.
struct detail::RendererState {
    bool active = false;
    bool es = false;
    int width = Screen::kDefaultWidth, height = Screen::kDefaultHeight;
    int samples = 4;
    Program lit, unlit;
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Bytes allocated on the GPU, not bytes in use. Upload grows them and reuses the storage
    // otherwise.
    size_t vboSize = 0, iboSize = 0;
    // Targets: multisampled draw target and a resolved copy.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint fbo = 0, color = 0, depth = 0;
    // The size and sample count that were asked for when the targets were built; EnsureTargets
    // compares them with the current wishes to decide on a rebuild.
    int targetW = 0, targetH = 0, targetSamples = 0;
    // True once a whole frame has reached fbo. PresentToScreen and ReadPixels depend on it.
    bool haveFrame = false;
    // The world as last drawn, kept while something holds it (a window over it).
    GLuint keptFbo = 0, keptColor = 0;
    // Says the kept picture may be shown. It is separate from the count of holders below, so
    // RefreshWorld can void the picture while the world stays held.
    bool worldKept = false;
    int worldHolds = 0;
    std::unordered_map<const Texture*, TexEntry> textures;
    std::shared_ptr<Texture> white, flatNormal;
    RenderStats stats;
    RenderStats lastStats;
    // Scratch for the batch being built. Clearing a vector keeps its capacity, so later frames of
    // a similar size need no new allocation.
    std::vector<GpuVertex> verts;
    std::vector<uint32_t> indices;
    std::vector<DrawOp> ops;
    int frame = 0;
};

namespace {
using State = detail::RendererState;

// Goes through the current Runtime each time, so the renderer state changes with the runtime.
State& S() {
    return Runtime::Current().renderer().get();
}

// The shader bodies have no #version line because it must come first and differs between desktop
// and ES; the right one is put in front here. That needs S().es to be set, which Init does before
// linking. The caller owns the returned shader; 0 means failure with the log in `error`.
GLuint Compile(GLenum type, const char* body, std::string& error) {
    std::string src = S().es ? "#version 300 es\n" : "#version 330 core\n";
    src += body;
    GLuint sh = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(sh, 1, &p, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

bool Link(Program& prog, const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    prog.id = glCreateProgram();
    glAttachShader(prog.id, v);
    glAttachShader(prog.id, f);
    glLinkProgram(prog.id);
    // A shader deleted while attached is only marked, and GL frees it together with the program,
    // so the program is now the one thing to look after.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(prog.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(prog.id, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        return false;
    }
    return true;
}

// Two by two equal texels, so uv and filtering make no difference to the colour read.
std::shared_ptr<Texture> SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const char* name) {
    auto t = std::make_shared<Texture>(2, 2);
    for (int i = 0; i < 4; ++i) {
        t->pixels[i * 4 + 0] = r;
        t->pixels[i * 4 + 1] = g;
        t->pixels[i * 4 + 2] = b;
        t->pixels[i * 4 + 3] = a;
    }
    t->repeat = true;
    t->SetName(name);
    return t;
}

// Finds or creates the GL texture for `t` and uploads it when its pixels or settings have changed.
// A valid texture is left bound on the active unit, so the caller must select the unit first. A
// null texture, an empty size or too few pixel bytes give the white texture instead; Init builds
// that one with full pixels, which ends the recursion.
GLuint TextureId(const std::shared_ptr<Texture>& t) {
    auto& s = S();
    if (!t || t->width <= 0 || t->height <= 0 ||
        t->pixels.size() < static_cast<size_t>(t->width) * t->height * 4)
        return TextureId(s.white);
    auto it = s.textures.find(t.get());
    if (it != s.textures.end() && it->second.owner.expired()) {
        // The address was reused by a new texture.
        glDeleteTextures(1, &it->second.id);
        s.textures.erase(it);
        it = s.textures.end();
    }
    if (it == s.textures.end()) {
        TexEntry e;
        e.owner = t;
        glGenTextures(1, &e.id);
        it = s.textures.emplace(t.get(), e).first;
        // One off from the current version, so the comparison below is sure to upload the new
        // entry. Unsigned wrap-around keeps this true for version 0.
        it->second.version = t->version - 1;
    }
    TexEntry& e = it->second;
    glBindTexture(GL_TEXTURE_2D, e.id);
    if (e.version != t->version || e.w != t->width || e.h != t->height || e.linear != t->linear ||
        e.repeat != t->repeat) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The same size can reuse the storage. A new entry starts at 0 by 0, so it takes the other
        // branch and gets storage allocated.
        if (e.w == t->width && e.h == t->height)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE,
                            t->pixels.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t->pixels.data());
        // Mipmaps are derived from the base level, so they are made again after each upload.
        // Nearest filtering reads the base level alone and needs none.
        if (t->linear) {
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        e.version = t->version;
        e.w = t->width;
        e.h = t->height;
        e.linear = t->linear;
        e.repeat = t->repeat;
        t->gpuId = e.id;
        t->gpuVersion = e.version;
    }
    return e.id;
}

// Frees the GL side of textures whose owners are gone; the weak pointers give no signal when that
// happens, so RenderFrame calls this on every 120th frame. It needs the GL context to be current.
void SweepTextures() {
    auto& s = S();
    for (auto it = s.textures.begin(); it != s.textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = s.textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Zeroing the names makes KeepWorld build a new picture when it next runs. The number of holds is
// left as it is, since the holders still expect the world to stand still.
void DropKeptWorld() {
    auto& s = S();
    if (s.keptFbo) glDeleteFramebuffers(1, &s.keptFbo);
    if (s.keptColor) glDeleteTextures(1, &s.keptColor);
    s.keptFbo = s.keptColor = 0;
    s.worldKept = false;
}

// GL skips names that are 0, so a partly built set can be deleted too. The kept picture goes along
// because it was made at the size of these targets.
void DeleteTargets() {
    auto& s = S();
    GLuint fbos[] = {s.msFbo, s.fbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {s.msColor, s.msDepth, s.depth};
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &s.color);
    s.msFbo = s.fbo = s.msColor = s.msDepth = s.depth = s.color = 0;
    s.targetW = s.targetH = 0;
    s.haveFrame = false;
    DropKeptWorld();
}

// Rebuilds the targets when the wished size or sample count differs from what they were built for.
// Setters thus need no GL context; their changes take effect at the next frame.
bool EnsureTargets() {
    auto& s = S();
    if (s.targetW == s.width && s.targetH == s.height && s.targetSamples == s.samples && s.fbo) return true;
    DeleteTargets();
    int w = std::max(s.width, 1), h = std::max(s.height, 1);
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int samples = std::clamp(s.samples, 1, std::max(1, static_cast<int>(maxSamples)));

    glGenTextures(1, &s.color);
    glBindTexture(GL_TEXTURE_2D, s.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The plain target gets depth of its own because the scene is drawn straight into it when
    // there is no multisampled one.
    glGenRenderbuffers(1, &s.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &s.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    // The target size is still 0 at this point, so the next frame deletes the pieces and tries
    // again.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Debug::LogError("Renderer: the frame target is incomplete");
        return false;
    }
    if (samples > 1) {
        glGenRenderbuffers(1, &s.msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, s.msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &s.msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, s.msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &s.msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, s.msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Multisampling is a nicety: fall back to the plain target.
            glDeleteFramebuffers(1, &s.msFbo);
            // With the name at 0, drawing goes to the plain target and the resolve is skipped. The
            // two renderbuffers stay until DeleteTargets.
            s.msFbo = 0;
        }
    }
    s.targetW = s.width;
    s.targetH = s.height;
    // Stores the wish, not the clamped count. With 8 wanted and 4 supported, storing 4 would
    // differ from s.samples at each check and rebuild the targets every frame.
    s.targetSamples = s.samples;
    return true;
}

// ---- geometry building -------------------------------------------------------------

struct Frame {
    // World to clip space, used by ops that bring no matrix of their own.
    Matrix4x4 vp;
    // Camera position and axes in world space, needed to turn lines and particles towards the
    // viewer and for highlights. The UI and whole-target passes leave them unset.
    Vector3 camPos, camRight, camUp, camFwd;
};

// 3x3 inverse transpose of a model matrix, for normals.
struct NormalMatrix {
    float m[3][3];
    Vector3 Apply(Vector3 n) const {
        return {m[0][0] * n.x + m[0][1] * n.y + m[0][2] * n.z, m[1][0] * n.x + m[1][1] * n.y + m[1][2] * n.z,
                m[2][0] * n.x + m[2][1] * n.y + m[2][2] * n.z};
    }
};

// Keeps normals perpendicular under uneven scale. A scale of (2, 1, 1) has det 2 and cofactors 1,
// 2, 2, so the diagonal becomes 0.5, 1, 1: the normal shrinks along the stretched axis. A matrix
// with almost no volume gives zeros in place of a division by zero. `det` is handed back because
// its sign tells AppendMesh about mirroring.
NormalMatrix NormalOf(const Matrix4x4& M, float& det) {
    float a = M.Get(0, 0), b = M.Get(0, 1), c = M.Get(0, 2);
    float d = M.Get(1, 0), e = M.Get(1, 1), f = M.Get(1, 2);
    float g = M.Get(2, 0), h = M.Get(2, 1), i = M.Get(2, 2);
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    NormalMatrix n{};
    float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // Inverse transpose = cofactor matrix / det.
    n.m[0][0] = (e * i - f * h) * inv;
    n.m[0][1] = -(d * i - f * g) * inv;
    n.m[0][2] = (d * h - e * g) * inv;
    n.m[1][0] = -(b * i - c * h) * inv;
    n.m[1][1] = (a * i - c * g) * inv;
    n.m[1][2] = -(a * h - b * g) * inv;
    n.m[2][0] = (b * f - c * e) * inv;
    n.m[2][1] = -(a * f - c * d) * inv;
    n.m[2][2] = (a * e - b * d) * inv;
    return n;
}

// Bakes one submesh into world space, so meshes with different transforms can share a draw. The
// mesh's whole vertex list is appended for each submesh, as triangles may refer to any part of it.
// Normals, tangents, uv and colours are used only when there is one per vertex; otherwise defaults
// are filled in.
void AppendMesh(const Mesh& mesh, int submesh, const Matrix4x4& M) {
    auto& s = S();
    Mesh::SubMesh sm = mesh.GetSubMesh(submesh);
    if (sm.count == 0) return;
    float det = 1;
    NormalMatrix N = NormalOf(M, det);
    // Triangles count from the mesh's first vertex, which now sits at this place in the shared
    // array.
    uint32_t base = static_cast<uint32_t>(s.verts.size());
    size_t nv = mesh.vertices.size();
    bool hasN = mesh.normals.size() == nv, hasT = mesh.tangents.size() == nv, hasUV = mesh.uv.size() == nv,
         hasC = mesh.colors.size() == nv;
    s.verts.resize(base + nv);
    GpuVertex* out = &s.verts[base];
    for (size_t k = 0; k < nv; ++k) {
        GpuVertex& v = out[k];
        Vector3 p = M.MultiplyPoint(mesh.vertices[k]);
        v.pos[0] = p.x;
        v.pos[1] = p.y;
        v.pos[2] = p.z;
        Vector3 n = hasN ? N.Apply(mesh.normals[k]).normalized() : Vector3{0, 0, -1};
        v.nrm[0] = n.x;
        v.nrm[1] = n.y;
        v.nrm[2] = n.z;
        if (hasT) {
            const Vector4& t4 = mesh.tangents[k];
            Vector3 t = M.MultiplyVector({t4.x, t4.y, t4.z}).normalized();
            v.tan[0] = t.x;
            v.tan[1] = t.y;
            v.tan[2] = t.z;
            // Mirroring swaps the handedness of the surface frame, so the sign that places the
            // bitangent swaps with it.
            v.tan[3] = det < 0 ? -t4.w : t4.w;
        } else {
            v.tan[0] = 1;
            v.tan[1] = v.tan[2] = 0;
            v.tan[3] = 1;
        }
        v.uv[0] = hasUV ? mesh.uv[k].x : 0;
        v.uv[1] = hasUV ? mesh.uv[k].y : 0;
        if (hasC)
            SetColor(v, mesh.colors[k]);
        else
            v.color[0] = v.color[1] = v.color[2] = v.color[3] = 255;
    }
    bool flip = det < 0;  // a mirrored transform turns the winding over
    uint32_t end = std::min<uint32_t>(sm.start + sm.count, static_cast<uint32_t>(mesh.triangles.size()));
    // Stops before an incomplete triangle: with indices 0 to 6, the triangles at 0 and 3 are taken
    // and index 6 is left over.
    for (uint32_t t = sm.start; t + 2 < end; t += 3) {
        uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        // Drops a triangle that points past the vertices; without this it would use vertices of
        // whatever was appended next.
        if (a >= nv || b >= nv || c >= nv) continue;
        s.indices.push_back(base + a);
        s.indices.push_back(base + (flip ? c : b));
        s.indices.push_back(base + (flip ? b : c));
    }
    s.stats.triangles += static_cast<int>(sm.count / 3);
}

// Builds a ribbon facing the camera: two vertices per point, set half a width to either side,
// square to both the line and the view. The ribbon depends on the camera position, so it is built
// again for each camera.
void AppendLine(const LineRenderer& line, const Frame& f) {
    auto& s = S();
    std::vector<Vector3> pts = line.WorldPositions();
    if (pts.size() < 2) return;
    // Repeating the first point gives the closing segment an end with t = 1, while the start keeps
    // t = 0.
    if (line.loop) pts.push_back(pts.front());
    size_t n = pts.size();
    std::vector<float> along(n, 0);
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + (pts[i] - pts[i - 1]).magnitude();
    // The floor avoids a division by zero when the points coincide.
    float total = std::max(along.back(), 1e-6f);
    uint32_t base = static_cast<uint32_t>(s.verts.size());
    for (size_t i = 0; i < n; ++i) {
        Vector3 prev = i > 0 ? pts[i] - pts[i - 1] : pts[1] - pts[0];
        Vector3 next = i + 1 < n ? pts[i + 1] - pts[i] : prev;
        // The average of the incoming and outgoing directions, so both segments share the two
        // vertices at a bend. The end points of an open line have one segment and use it twice.
        Vector3 dir = (prev.normalized() + next.normalized()).normalized();
        // A line that turns straight back has directions that cancel out, so the outgoing one
        // decides.
        if (dir.sqrMagnitude() < 1e-8f) dir = next.normalized();
        Vector3 toCam = (f.camPos - pts[i]).normalized();
        Vector3 side = Vector3::Cross(dir, toCam).normalized();
        // A line running straight at the camera has no sideways direction of its own; the camera's
        // right stands in.
        if (side.sqrMagnitude() < 1e-8f) side = f.camRight;
        float t = along[i] / total;
        float hw = line.WidthAt(t) * 0.5f;
        Color c = line.ColorAt(t);
        s.verts.push_back(MakeVertex(pts[i] - side * hw, {t, 0}, c));
        s.verts.push_back(MakeVertex(pts[i] + side * hw, {t, 1}, c));
    }
    // Two triangles per segment. With base 0, segment 1 uses vertices 2 to 5 and gives 2, 3, 5 and
    // 2, 5, 4.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        uint32_t a = base + 2 * i;
        s.indices.insert(s.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    s.stats.triangles += static_cast<int>((n - 1) * 2);
}

void AppendParticles(const ParticleSystem& ps, const Frame& f) {
    auto& s = S();
    const auto& parts = ps.particles();
    if (parts.empty()) return;
    // Back to front within the system, so soft particles blend in order.
    std::vector<std::pair<float, const Particle*>> order;
    order.reserve(parts.size());
    std::vector<Vector3> world(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        world[i] = ps.WorldPosition(parts[i]);
        // Depth along the view direction, the same measure DrawCamera sorts whole items by.
        order.push_back({Vector3::Dot(world[i] - f.camPos, f.camFwd), &parts[i]});
    }
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [d, p] : order) {
        // The pointer's offset in the particle array recovers the index, so positions computed
        // before the sort are used again.
        Vector3 c = world[static_cast<size_t>(p - parts.data())];
        float h = p->size * 0.5f;
        float a = p->rotation * Mathf::Deg2Rad;
        // The quad's half axes, turned by the particle's rotation in the camera plane. For size 2
        // and 90 degrees, h is 1, r becomes the camera's up and u its left.
        Vector3 r = (f.camRight * std::cos(a) + f.camUp * std::sin(a)) * h;
        Vector3 u = (f.camUp * std::cos(a) - f.camRight * std::sin(a)) * h;
        uint32_t base = static_cast<uint32_t>(s.verts.size());
        s.verts.push_back(MakeVertex(c - r - u, {0, 0}, p->color));
        s.verts.push_back(MakeVertex(c + r - u, {1, 0}, p->color));
        s.verts.push_back(MakeVertex(c + r + u, {1, 1}, p->color));
        s.verts.push_back(MakeVertex(c - r + u, {0, 1}, p->color));
        s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    s.stats.triangles += static_cast<int>(parts.size() * 2);
}

bool UnderCanvas(const GameObject* g) {
    // Starts at the parent, so a canvas on the object itself does not count, and neither does a
    // disabled one. DrawCamera leaves out particle systems for which this holds; a canvas can take
    // their quads through AppendToDrawList.
    for (Transform* t = g->transform()->parent(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (c->TypeName() == "Canvas" && c->enabled()) return true;
    return false;
}

// ---- drawing ---------------------------------------------------------------------

void Upload() {
    auto& s = S();
    // The index buffer binding is part of the vertex array object, so that object is bound before
    // the buffers are touched.
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    size_t vb = s.verts.size() * sizeof(GpuVertex);
    // Grows to at least twice the old size, so a slowly growing scene does not reallocate each
    // time: from 1000 bytes, a need of 1100 allocates 2000.
    if (vb > s.vboSize) {
        s.vboSize = std::max(vb, s.vboSize * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vboSize), nullptr, GL_STREAM_DRAW);
    }
    if (vb) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), s.verts.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    size_t ib = s.indices.size() * sizeof(uint32_t);
    if (ib > s.iboSize) {
        s.iboSize = std::max(ib, s.iboSize * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.iboSize), nullptr, GL_STREAM_DRAW);
    }
    if (ib) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), s.indices.data());
}

// Additive adds colour times alpha and leaves the target's alpha alone; the other blended modes
// cover by alpha and add up coverage. The depth mask is set in both branches, as it outlasts the
// op and also governs depth clears.
void ApplyBlend(BlendMode b, bool depthWrite) {
    if (b == BlendMode::Opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        if (b == BlendMode::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
}

struct LightSetup {
    Vector3 dir;
    Color color, sky, ground;
};

// Copies the main light's values, or those of a default Light with a fixed direction pointing down
// and forward. The direction is normalised because the shader uses it as it comes.
LightSetup CurrentLight() {
    LightSetup l;
    if (Light* li = Light::Main()) {
        l.dir = li->direction().normalized();
        l.color = li->color * li->intensity;
        l.sky = li->ambientSky;
        l.ground = li->ambientGround;
    } else {
        Light d;
        l.dir = Vector3{0.35f, -0.62f, 0.7f}.normalized();
        l.color = d.color * d.intensity;
        l.sky = d.ambientSky;
        l.ground = d.ambientGround;
    }
    return l;
}

// Packs scale into xy and offset into zw, the layout the vertex shaders read.
void Vec4Of(const Material& m, const char* tex, float out[4]) {
    Vector2 sc = m.GetTextureScale(tex), off = m.GetTextureOffset(tex);
    out[0] = sc.x;
    out[1] = sc.y;
    out[2] = off.x;
    out[3] = off.y;
}

// Draws the recorded ops in order and empties the batch. Materials and matrices are held by bare
// pointers, so they must outlive this call. The light is read once for the whole batch.
void RunOps(const Frame& f) {
    auto& s = S();
    if (s.ops.empty()) return;
    Upload();
    LightSetup light = CurrentLight();
    for (auto& op : s.ops) {
        if (op.count == 0) continue;
        ApplyBlend(op.blend, op.depthWrite);
        if (op.cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        if (op.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        if (op.scissor) {
            glEnable(GL_SCISSOR_TEST);
            // GL rejects a negative size, so a clip turned inside out becomes an empty one that
            // hides the op.
            glScissor(op.sx, op.sy, std::max(op.sw, 0), std::max(op.sh, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        const float* vp = op.vp ? op.vp : &f.vp.m[0][0];
        if (op.pipe == Pipe::Lit && op.material) {
            const Material& m = *op.material;
            Program& p = s.lit;
            glUseProgram(p.id);
            glUniformMatrix4fv(p.Loc("uVP"), 1, GL_FALSE, vp);
            float st[4];
            Vec4Of(m, "_MainTex", st);
            glUniform4fv(p.Loc("uMainST"), 1, st);
            Vec4Of(m, "_BumpMap", st);
            glUniform4fv(p.Loc("uBumpST"), 1, st);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureId(m.GetTexture("_MainTex")));
            glUniform1i(p.Loc("uMainTex"), 0);
            // TextureId binds on the active unit while it uploads, so the unit is chosen before
            // the call; otherwise the bump map would replace the main texture on unit 0.
            glActiveTexture(GL_TEXTURE1);
            auto bump = m.GetTexture("_BumpMap");
            glBindTexture(GL_TEXTURE_2D, TextureId(bump ? bump : s.flatNormal));
            glUniform1i(p.Loc("uBumpMap"), 1);
            glActiveTexture(GL_TEXTURE0);
            Color c = m.GetColor("_Color");
            glUniform4f(p.Loc("uColor"), c.r, c.g, c.b, c.a);
            // The flat texel 128 decodes to 128 / 255 * 2 - 1, about 0.004 and not quite 0. A
            // scale of 0 removes that leftover tilt when there is no bump map.
            glUniform1f(p.Loc("uBumpScale"), bump ? m.GetFloat("_BumpScale") : 0.0f);
            glUniform1f(p.Loc("uGloss"), Mathf::Clamp01(m.GetFloat("_Glossiness")));
            Color e = m.GetColor("_EmissionColor");
            glUniform3f(p.Loc("uEmission"), e.r, e.g, e.b);
            Color rim = m.GetColor("_RimColor");
            glUniform4f(p.Loc("uRim"), rim.r, rim.g, rim.b, rim.a);
            // GLSL leaves pow(0, 0) undefined, and the base is 0 where the surface faces the
            // camera. The floor keeps the exponent above 0.
            glUniform1f(p.Loc("uRimPower"), std::max(m.GetFloat("_RimPower"), 0.1f));
            glUniform3f(p.Loc("uLightDir"), light.dir.x, light.dir.y, light.dir.z);
            glUniform3f(p.Loc("uLightColor"), light.color.r, light.color.g, light.color.b);
            glUniform3f(p.Loc("uAmbSky"), light.sky.r, light.sky.g, light.sky.b);
            glUniform3f(p.Loc("uAmbGround"), light.ground.r, light.ground.g, light.ground.b);
            glUniform3f(p.Loc("uCamPos"), f.camPos.x, f.camPos.y, f.camPos.z);
        } else {
            Program& p = s.unlit;
            glUseProgram(p.id);
            glUniformMatrix4fv(p.Loc("uVP"), 1, GL_FALSE, vp);
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(p.Loc("uTex"), 0);
            float st[4] = {1, 1, 0, 0};
            Color c = Color::white();
            // Three sources of texture: one of the renderer's own GL textures, a UI texture, or
            // the material's. Only the last has its v turned over, because mesh uv runs upwards
            // while textures are stored from the top row.
            if (op.rawTexture) {
                glBindTexture(GL_TEXTURE_2D, op.rawTexture);
                glUniform1f(p.Loc("uFlipV"), 0.0f);
            } else if (op.ui) {
                glBindTexture(GL_TEXTURE_2D, TextureId(op.uiTexture));
                glUniform1f(p.Loc("uFlipV"), 0.0f);
            } else {
                std::shared_ptr<Texture> tex;
                if (op.material) {
                    tex = op.material->mainTexture();
                    Vec4Of(*op.material, "_MainTex", st);
                    c = op.material->HasProperty("_TintColor") ? op.material->GetColor("_TintColor")
                                                               : op.material->GetColor("_Color");
                }
                if (!tex && op.material && op.material->shader() == "Particles")
                    tex = ParticleSystem::DefaultTexture();
                glBindTexture(GL_TEXTURE_2D, TextureId(tex));
                glUniform1f(p.Loc("uFlipV"), 1.0f);
            }
            glUniform4fv(p.Loc("uST"), 1, st);
            // The scale applies to alpha as well. With a scale of 2, a tint of 0.5 in each channel
            // leaves texture and vertex colour unchanged.
            glUniform4f(p.Loc("uColor"), c.r * op.colorScale, c.g * op.colorScale, c.b * op.colorScale,
                        c.a * op.colorScale);
        }
        // `start` counts indices while GL wants a byte offset into the bound index buffer, so it
        // is multiplied by 4.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(op.count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(op.start) * sizeof(uint32_t)));
        ++s.stats.drawCalls;
        if (op.ui) ++s.stats.uiDrawCalls;
    }
    // The scissor also cuts clears and blits, so it must not stay on for the resolve that follows.
    glDisable(GL_SCISSOR_TEST);
    s.ops.clear();
    s.verts.clear();
    s.indices.clear();
}

void AddOp(DrawOp op) {
    auto& s = S();
    // Extend the previous op when nothing but the range differs.
    if (!s.ops.empty()) {
        DrawOp& last = s.ops.back();
        // The new range must begin where the last one ends: an op over 6 to 11 takes one that
        // starts at 12. Comparing with the last op alone keeps the order, which blended draws
        // depend on.
        if (last.start + last.count == op.start && last.pipe == op.pipe && last.material == op.material &&
            last.blend == op.blend && last.cull == op.cull && last.depthWrite == op.depthWrite &&
            last.depthTest == op.depthTest && last.colorScale == op.colorScale && last.ui == op.ui &&
            last.uiTexture == op.uiTexture && last.rawTexture == op.rawTexture &&
            last.scissor == op.scissor && last.sx == op.sx && last.sy == op.sy && last.sw == op.sw &&
            last.sh == op.sh && last.vp == op.vp) {
            last.count += op.count;
            return;
        }
    }
    s.ops.push_back(std::move(op));
}

// Turns a material into draw state. Lighting needs a "Standard" material on a mesh, because lines
// and particles carry placeholder normals. Those two are not culled either, as their winding is
// not tied to a front side. Blended materials test depth without writing it, so they do not hide
// blended things drawn after them. Without a material, vertex colours are blended as they are.
DrawOp OpFor(const Material* m, int kind) {
    DrawOp op;
    op.material = m;
    if (!m) {
        op.pipe = Pipe::Unlit;
        op.blend = BlendMode::Transparent;
        op.cull = false;
        op.depthWrite = false;
        return op;
    }
    op.pipe = m->shader() == "Standard" && kind == 0 ? Pipe::Lit : Pipe::Unlit;
    op.blend = m->blend;
    op.cull = !m->doubleSided && kind == 0;
    op.depthWrite = m->blend == BlendMode::Opaque;
    op.colorScale = m->shader() == "Particles" ? 2.0f : 1.0f;
    return op;
}

// `kind` stands for the type DrawCamera found with dynamic_cast, which is what makes the static
// casts valid. The two must be changed together.
void AppendItem(const Item& it, const Frame& f) {
    switch (it.kind) {
        case 0: {
            auto* mr = static_cast<MeshRenderer*>(it.renderer);
            auto mesh = mr->mesh();
            if (mesh) AppendMesh(*mesh, it.submesh, mr->transform()->localToWorldMatrix());
            break;
        }
        case 1:
            AppendLine(*static_cast<LineRenderer*>(it.renderer), f);
            break;
        case 2:
            AppendParticles(*static_cast<ParticleSystem*>(it.renderer), f);
            break;
    }
}

// Collects, sorts and draws what one camera shows. Objects are chosen by layer, not by whether
// they lie in view; GL clips the rest. RenderFrame sets clearColor for the first camera, and the
// later ones paint over its picture.
void DrawCamera(Camera* cam, std::vector<Renderer*>& renderers, bool clearColor) {
    auto& s = S();
    Frame f;
    f.vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    Transform* ct = cam->transform();
    f.camPos = ct->position();
    f.camRight = ct->right();
    f.camUp = ct->up();
    f.camFwd = ct->forward();

    if (clearColor) {
        // The whole target, bars beside the column included.
        Color bg = cam->backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // The scene is drawn into the camera's column only.
    glViewport(cam->pixelX(), 0, cam->pixelWidth(), cam->pixelHeight());

    std::vector<Item> opaque, blended;
    for (Renderer* r : renderers) {
        GameObject* g = r->gameObject();
        // A mask of -1 lets every layer through. Otherwise the layer's bit must be set, so layer 3
        // needs the bit with value 8; the & 31 keeps the shift in range.
        if (cam->cullingMask != -1 && !(cam->cullingMask & (1 << (g->layer() & 31)))) continue;
        Item base;
        base.renderer = r;
        base.sortingOrder = r->sortingOrder;
        Vector3 center = r->transform()->position();
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            auto mesh = mr->mesh();
            if (!mesh) continue;
            // Depth comes from the middle of the bounds, as a mesh's origin can lie far from its
            // shape.
            center = r->transform()->TransformPoint(mesh->bounds().center);
            base.kind = 0;
            base.depth = Vector3::Dot(center - f.camPos, f.camFwd);
            const auto& mats = r->sharedMaterials();
            for (int sm = 0; sm < mesh->subMeshCount(); ++sm) {
                // Submeshes beyond the material list reuse the last entry: with two materials,
                // submesh 3 takes index 1. The list needs at least one entry. A null material
                // leaves its submesh undrawn.
                const Material* m = mats[std::min(static_cast<size_t>(sm), mats.size() - 1)].get();
                if (!m) continue;
                Item it = base;
                it.material = m;
                it.submesh = sm;
                it.queue = m->renderQueue;
                (it.queue < 2500 ? opaque : blended).push_back(it);
            }
            continue;
        }
        if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
            if (ps->particles().empty() || UnderCanvas(g)) continue;
            base.kind = 2;
        } else if (dynamic_cast<LineRenderer*>(r)) {
            base.kind = 1;
        } else {
            continue;
        }
        base.depth = Vector3::Dot(center - f.camPos, f.camFwd);
        base.material = r->sharedMaterial().get();
        // Lines and particles are placed in the blended list whatever their material says, so a
        // queue of 2000 is raised to 2500 to sort among its neighbours. Without a material they
        // use 3000.
        base.queue = base.material ? std::max(base.material->renderQueue, 2500) : 3000;
        blended.push_back(base);
    }
    // Counts items per camera: a mesh with three drawn submeshes seen by two cameras adds six.
    s.stats.renderers += static_cast<int>(opaque.size() + blended.size());

    // Opaque: grouped by material (stable, so the order within a group is the scene order).
    std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        // The order of addresses has no meaning; it just brings equal materials side by side so
        // AddOp can merge them.
        return a.material < b.material;
    });
    // Blended: by queue, sorting order, then far to near.
    std::stable_sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });
    for (auto* list : {&opaque, &blended})
        for (const Item& it : *list) {
            // The op's range is whatever AppendItem adds after this point, so nothing else may
            // append indices in between.
            uint32_t start = static_cast<uint32_t>(s.indices.size());
            AppendItem(it, f);
            DrawOp op = OpFor(it.material, it.kind);
            op.start = start;
            op.count = static_cast<uint32_t>(s.indices.size()) - start;
            if (op.count) AddOp(op);
        }
    RunOps(f);
    // The UI and whole-target quads assume a viewport over the full target, not the camera's
    // column.
    glViewport(0, 0, s.width, s.height);
}

// One opaque quad over the whole target, coloured bottom to top, with a GL
// texture of our own (bottom row first) or none.
void DrawWholeTarget(Color bottom, Color top, GLuint texture) {
    auto& s = S();
    const auto base = static_cast<uint32_t>(s.verts.size());
    // Corners in clip space, which the identity matrix below passes through unchanged.
    s.verts.push_back(MakeVertex({-1, -1, 0}, {0, 0}, bottom));
    s.verts.push_back(MakeVertex({1, -1, 0}, {1, 0}, bottom));
    s.verts.push_back(MakeVertex({1, 1, 0}, {1, 1}, top));
    s.verts.push_back(MakeVertex({-1, 1, 0}, {0, 1}, top));
    const auto start = static_cast<uint32_t>(s.indices.size());
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // Static because the op keeps a pointer to its floats.
    static const Matrix4x4 id = Matrix4x4::identity();
    // Starts from the op for plain vertex colours and makes it opaque. If `texture` is 0, the draw
    // falls through to the white texture and the corner colours show alone.
    DrawOp op = OpFor(nullptr, 1);
    op.blend = BlendMode::Opaque;
    op.depthTest = false;
    op.depthWrite = false;
    op.cull = false;
    op.rawTexture = texture;
    op.start = start;
    op.count = 6;
    op.vp = &id.m[0][0];
    AddOp(op);
    Frame f;
    f.vp = id;
    RunOps(f);
}

void DrawSkyFallback() {
    // Soft sky, top to bottom, for frames with no camera (a UI-only screen).
    Color top, bottom;
    Color::FromHex("#CFEFFF", top);
    Color::FromHex("#8FD3FF", bottom);
    glClearColor(bottom.r, bottom.g, bottom.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The colours differ between the lower and upper corners, and interpolation across the quad
    // makes the gradient.
    DrawWholeTarget(bottom, top, 0);
}

// Copies the world just drawn (every camera, before the UI) into the kept
// picture: the resolve of the target, so it holds exactly what was shown.
void KeepWorld() {
    auto& s = S();
    const GLuint target = s.msFbo ? s.msFbo : s.fbo;
    // Built on first use and kept for later frames. DeleteTargets drops it, so its size follows
    // the target's.
    if (!s.keptFbo) {
        glGenTextures(1, &s.keptColor);
        glBindTexture(GL_TEXTURE_2D, s.keptColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Texel for pixel: the picture comes back unchanged.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &s.keptFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, s.keptFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.keptColor, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        if (!complete) {
            // worldKept stays false, so the world goes on being drawn live and the picture is
            // tried again on the next held frame.
            DropKeptWorld();
            return;
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.keptFbo);
    // Reading from a multisampled target resolves it, which requires equal rectangles and matching
    // colour formats; both are RGBA8 at the target's size.
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The UI is drawn after this and belongs in the frame's target, not in the kept picture.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    s.worldKept = true;
}

// The kept world in place of the cameras' passes: one opaque quad over the
// whole target (a blit cannot write a multisampled target on ES).
void DrawKeptWorld() {
    glClear(GL_DEPTH_BUFFER_BIT);
    // White corners leave the picture's colours as they are. Colour needs no clear because the
    // opaque quad covers the whole target.
    DrawWholeTarget(Color::white(), Color::white(), S().keptColor);
}

void DrawUI(const std::vector<const DrawList*>& lists) {
    auto& s = S();
    if (lists.empty()) return;
    // Screen-space projection: pixels, origin bottom-left.
    static Matrix4x4 ortho;
    ortho = Matrix4x4::identity();
    // Maps pixels to clip space: at a width of 1280, x = 0 goes to -1, 640 to 0 and 1280 to 1.
    ortho.Set(0, 0, 2.0f / s.width);
    ortho.Set(1, 1, 2.0f / s.height);
    ortho.Set(0, 3, -1);
    ortho.Set(1, 3, -1);
    ortho.Set(2, 2, 0);  // screen-space UI ignores z: layer containers sit at any depth
    std::vector<Matrix4x4> worldVP;
    // Ops point into this vector until RunOps draws them. At most one matrix is added per list, so
    // the reserve keeps push_back from moving those already stored.
    worldVP.reserve(lists.size());
    for (const DrawList* l : lists) {
        if (!l) continue;
        const float* vp = &ortho.m[0][0];
        Matrix4x4 full = Matrix4x4::identity();
        if (l->worldSpace) {
            Camera* cam = l->camera ? l->camera : Camera::main();
            if (!cam) continue;
            // The camera's clip space lands on its column of the whole target.
            Matrix4x4 toColumn = Matrix4x4::identity();
            // The viewport now spans the whole target, so the camera's column is expressed in the
            // matrix. For a target 1000 wide with a column of 500 at 250, the scale is 0.5 and the
            // offset (500 + 500) / 1000 - 1 = 0, which puts clip x = -1 at pixel 250.
            const float cw = static_cast<float>(cam->pixelWidth()), cx = static_cast<float>(cam->pixelX());
            toColumn.Set(0, 0, cw / static_cast<float>(s.width));
            toColumn.Set(0, 3, (2 * cx + cw) / static_cast<float>(s.width) - 1);
            worldVP.push_back(toColumn * cam->projectionMatrix() * cam->worldToCameraMatrix() *
                              l->localToWorld);
            full = worldVP.back();
            vp = &worldVP.back().m[0][0];
        }
        uint32_t base = static_cast<uint32_t>(s.verts.size());
        for (auto& v : l->vertices) s.verts.push_back(MakeVertex(v.position, v.uv, v.color));
        uint32_t ibase = static_cast<uint32_t>(s.indices.size());
        // An index past the list's vertices is replaced, not dropped, so the index ranges of the
        // commands still line up.
        for (uint32_t i : l->indices) s.indices.push_back(i < l->vertices.size() ? base + i : base);
        for (auto& c : l->commands) {
            // A command that reaches past the list's indices would draw those of the next list, so
            // it is skipped.
            if (c.indexStart + c.indexCount > l->indices.size() || c.indexCount == 0) continue;
            DrawOp op;
            op.ui = true;
            op.pipe = Pipe::Unlit;
            op.blend = BlendMode::Transparent;
            op.cull = false;
            op.depthWrite = false;
            // Lists placed in the world can be hidden by nearer objects; screen lists lie over
            // everything drawn so far.
            op.depthTest = l->worldSpace;
            op.uiTexture = c.texture;
            op.vp = vp;
            op.start = ibase + c.indexStart;
            op.count = c.indexCount;
            if (c.clip) {
                float x0 = c.clipRect.x, y0 = c.clipRect.y, x1 = c.clipRect.x + c.clipRect.w,
                      y1 = c.clipRect.y + c.clipRect.h;
                if (l->worldSpace) {
                    // The screen bounds of the rect's corners.
                    float lx = 1e9f, ly = 1e9f, hx = -1e9f, hy = -1e9f;
                    for (Vector3 p :
                         {Vector3{x0, y0, 0}, Vector3{x1, y0, 0}, Vector3{x1, y1, 0}, Vector3{x0, y1, 0}}) {
                        Vector3 q = full.MultiplyPoint(p);
                        float sx = (q.x * 0.5f + 0.5f) * s.width, sy = (q.y * 0.5f + 0.5f) * s.height;
                        lx = std::min(lx, sx);
                        ly = std::min(ly, sy);
                        hx = std::max(hx, sx);
                        hy = std::max(hy, sy);
                    }
                    x0 = lx;
                    y0 = ly;
                    x1 = hx;
                    y1 = hy;
                }
                op.scissor = true;
                // Rounds outwards so pixels partly inside the clip still show: 10.4 to 20.2
                // becomes a start of 10 and a width of 21 - 10 = 11.
                op.sx = static_cast<int>(std::floor(x0));
                op.sy = static_cast<int>(std::floor(y0));
                op.sw = static_cast<int>(std::ceil(x1)) - op.sx;
                op.sh = static_cast<int>(std::ceil(y1)) - op.sy;
            }
            AddOp(op);
        }
    }
    Frame f;
    f.vp = ortho;
    RunOps(f);
}

}  // namespace

// Needs a current GL context and does nothing when already active. `active` is set near the end,
// so a failed start leaves the renderer off and RenderFrame returns at once.
bool RenderSystem::Init(std::string& error) {
    auto& s = S();
    if (s.active) return true;
    // Must come before Link, as Compile picks the #version line from it.
    s.es = !gl::IsDesktop();
    int ver = gl::Version();
    // Versions are major times ten plus minor, so 33 means 3.3.
    if ((s.es && ver < 30) || (!s.es && ver < 33)) {
        error = "OpenGL " + std::to_string(ver / 10) + "." + std::to_string(ver % 10) +
                " is too old (3.3 or ES 3.0 needed)";
        return false;
    }
    if (!Link(s.lit, kLitVS, kLitFS, error) || !Link(s.unlit, kUnlitVS, kUnlitFS, error)) return false;
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ibo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    // Locations and sizes must match the layout lines of the shaders. GL records the buffer bound
    // at this moment; Upload later resizes that same buffer object, so the setup stays valid.
    // Normalised bytes reach the shader as 0 to 1.
    auto attr = [](GLuint loc, GLint n, GLenum type, bool norm, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, sizeof(GpuVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attr(0, 3, GL_FLOAT, false, offsetof(GpuVertex, pos));
    attr(1, 3, GL_FLOAT, false, offsetof(GpuVertex, nrm));
    attr(2, 4, GL_FLOAT, false, offsetof(GpuVertex, tan));
    attr(3, 2, GL_FLOAT, false, offsetof(GpuVertex, uv));
    attr(4, 4, GL_UNSIGNED_BYTE, true, offsetof(GpuVertex, color));
    s.white = SolidTexture(255, 255, 255, 255, "White");
    s.flatNormal = SolidTexture(128, 128, 255, 255, "FlatNormal");
    // Meshes face the camera clockwise on screen (see Mesh.h).
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Less-or-equal lets a surface at the same depth be drawn over an earlier one, so draw order
    // decides between them.
    glDepthFunc(GL_LEQUAL);
    s.active = true;
    Screen::SetResolution(s.width, s.height);
    return true;
}

// Deletes the GL objects, so the context must still be current. The GL copies of the white and
// flat textures are in the cache and go with it. Settings such as size, samples and world holds
// stay for a later Init.
void RenderSystem::Shutdown() {
    auto& s = S();
    if (!s.active) return;
    DeleteTargets();
    for (auto& [k, e] : s.textures) glDeleteTextures(1, &e.id);
    s.textures.clear();
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ibo);
    glDeleteVertexArrays(1, &s.vao);
    glDeleteProgram(s.lit.id);
    glDeleteProgram(s.unlit.id);
    s.lit = {};
    s.unlit = {};
    s.vao = s.vbo = s.ibo = 0;
    s.vboSize = s.iboSize = 0;
    s.active = false;
}

bool RenderSystem::active() {
    return S().active;
}

// Makes no GL calls, unlike Shutdown. Texture pixels live on the CPU, so emptying the cache is
// enough for TextureId to upload them again in a new context. World holds and the target size are
// kept.
void RenderSystem::ContextLost() {
    auto& s = S();
    // The names died with the context; deleting them could hit a new context's objects.
    s.textures.clear();
    s.lit = {};
    s.unlit = {};
    s.vao = s.vbo = s.ibo = 0;
    s.vboSize = s.iboSize = 0;
    s.msFbo = s.fbo = s.msColor = s.msDepth = s.depth = s.color = 0;
    s.targetW = s.targetH = s.targetSamples = 0;
    s.haveFrame = false;
    s.keptFbo = s.keptColor = 0;
    s.worldKept = false;
    s.active = false;
}

// ContextLost also clears `active`; without that, Init would return early and keep the dead names.
// A frame is drawn straight away so there is something to present.
bool RenderSystem::ContextRestored(std::string& error) {
    ContextLost();  // a loss the renderer was not told of leaves the same dead names
    if (!Init(error)) return false;
    RenderFrame();
    return true;
}

// Holds are counted, so several windows can freeze the world at once and it stays frozen until the
// last lets go. The picture itself is taken by the next suitable RenderFrame.
void RenderSystem::HoldWorld() {
    ++S().worldHolds;
}

void RenderSystem::ReleaseWorld() {
    auto& s = S();
    // A release without a matching hold is ignored, which keeps the count from going negative and
    // swallowing a later hold.
    if (s.worldHolds > 0) --s.worldHolds;
}

// The holds stay, so the next held frame draws the world live once and keeps the new picture.
void RenderSystem::RefreshWorld() {
    S().worldKept = false;
}

bool RenderSystem::worldHeld() {
    return S().worldHolds > 0;
}

// Uploads ahead of use, so the cost does not fall on the first frame that shows the texture.
void RenderSystem::Prepare(const std::shared_ptr<Texture>& texture) {
    if (!S().active || !texture) return;
    TextureId(texture);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Records the wish and tells Screen at once; the GL targets follow in the next RenderFrame through
// EnsureTargets. This also works before Init. Sizes below 1 are ignored.
void RenderSystem::SetTargetSize(int width, int height) {
    if (width < 1 || height < 1) return;
    auto& s = S();
    s.width = width;
    s.height = height;
    Screen::SetResolution(width, height);
}

int RenderSystem::targetWidth() {
    return S().width;
}
int RenderSystem::targetHeight() {
    return S().height;
}
void RenderSystem::SetMultisample(int samples) {
    // Takes effect at the next frame. EnsureTargets limits the count to what the GPU supports, and
    // 1 means drawing straight into the plain target.
    S().samples = std::max(samples, 1);
}
const RenderStats& RenderSystem::stats() {
    // The counters of the frame in progress, reset when RenderFrame begins; lastFrameStats() gives
    // those of the last finished one.
    return S().stats;
}
const RenderStats& RenderSystem::lastFrameStats() {
    return S().lastStats;
}

void RenderSystem::RenderFrame() {
    auto& s = S();
    if (!s.active) return;
    s.stats = {};
    if (!EnsureTargets()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, s.msFbo ? s.msFbo : s.fbo);
    glViewport(0, 0, s.width, s.height);
    // Depth clears obey the depth mask, and the last op of the previous frame may have switched it
    // off.
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(s.vao);

    std::vector<const DrawList*> lists;
    // The lists are gathered before the world is drawn, because a world-space list among them
    // decides whether the kept picture can be used.
    DrawLists::Collect(lists);
    // A UI list placed in the world is depth-tested against it: such a frame
    // draws the world live even while it is held.
    const bool hold = s.worldHolds > 0 && std::none_of(lists.begin(), lists.end(),
                                                       [](const DrawList* l) { return l && l->worldSpace; });
    // A held world with a valid picture is shown from it. Held without one, it is drawn live and
    // then copied; no longer held, it is drawn live and the picture is freed.
    if (hold && s.worldKept) {
        DrawKeptWorld();
        s.stats.worldFromKept = true;
    } else {
        std::vector<Camera*> cams;
        for (Camera* c : Camera::allCameras())
            if (c->isActiveAndEnabled()) cams.push_back(c);
        // Lower depth is drawn first and higher depth over it. The sort is stable, so cameras of
        // equal depth keep their order and the same one clears the colour each frame.
        std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
        if (cams.empty()) {
            DrawSkyFallback();
        } else {
            std::vector<Renderer*> renderers;
            // Gathered once for all cameras; DrawCamera applies each one's layer mask. Line
            // renderers are taken when active, even if isVisible() is false.
            for (Renderer* r : FindObjectsOfType<Renderer>())
                if (r->isVisible() || (dynamic_cast<LineRenderer*>(r) && r->isActiveAndEnabled()))
                    renderers.push_back(r);
            for (size_t i = 0; i < cams.size(); ++i) DrawCamera(cams[i], renderers, i == 0);
        }
        if (hold)
            KeepWorld();
        else if (s.worldKept)
            DropKeptWorld();
    }
    // Comes after KeepWorld, so the UI is not part of the kept picture and can change while the
    // world is held.
    DrawUI(lists);

    if (s.msFbo) {
        // Resolves the finished picture, UI included, into the plain target that presenting and
        // reading back use. Equal rectangles are required for a multisampled source.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.fbo);
        glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.haveFrame = true;
    s.lastStats = s.stats;
    // The frame counter paces the sweep: dead textures may hold GPU memory for up to 120 frames,
    // which saves walking the cache each time.
    if (++s.frame % 120 == 0) SweepTextures();
}

void RenderSystem::PresentToScreen(int width, int height) {
    auto& s = S();
    // Before the first frame the target has no picture, so the window is left untouched.
    if (!s.active || !s.haveFrame) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Stretches the frame over the whole window area. Nearest filtering at equal size copies pixel
    // for pixel, and linear smooths any scaling.
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      width == s.width && height == s.height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool RenderSystem::ReadPixels(Texture& out) {
    auto& s = S();
    if (!s.active) return false;
    if (!s.haveFrame) RenderFrame();  // nothing drawn yet: draw the scene as it stands
    if (!s.haveFrame) return false;
    // The size of the targets as built, not the wished one, which SetTargetSize may have changed
    // since the frame was drawn.
    int w = s.targetW, h = s.targetH;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.width = w;
    out.height = h;
    out.pixels.resize(rows.size());
    size_t stride = static_cast<size_t>(w) * 4;
    // GL returns the bottom row first and textures store the top row first, so row 0 of the output
    // is taken from row h - 1.
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.pixels[static_cast<size_t>(y) * stride],
                    &rows[static_cast<size_t>(h - 1 - y) * stride], stride);
    // Blending leaves arbitrary alpha in the target; the picture is meant to be opaque.
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    out.Touch();
    return true;
}

// ReadPixels fails in two cases, and active() tells them apart for the message.
bool RenderSystem::SaveScreenshot(const std::string& file, std::string& error) {
    Texture t;
    if (!ReadPixels(t)) {
        error = active() ? "no frame has been drawn yet" : "no renderer (headless)";
        return false;
    }
    return SavePng(t, file, error);
}

namespace {

// A write-only SDL stream into memory, so the PNG is encoded whole before the
// file is touched and every write to the file can be checked here (the
// encoder's own writes go unchecked).
SDL_RWops* MemoryWriter(std::vector<uint8_t>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The callbacks are plain function pointers and cannot capture, so the vector travels in the
    // stream's user data. It must outlive the stream.
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* c) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        auto size = static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1)->size());
        // Appending only: the position is always the end.
        Sint64 to = whence == RW_SEEK_SET ? offset : size + offset;
        // With 100 bytes written, asking for the current position gives 100, while a seek back to
        // 0 fails instead of letting later writes land in the wrong place.
        return to == size ? size : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        auto* v = static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1);
        const auto* b = static_cast<const uint8_t*>(p);
        // An exception must not travel through the C code that calls this, so running out of
        // memory is reported as nothing written.
        try {
            v->insert(v->end(), b, b + size * n);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return n;
    };
    rw->close = [](SDL_RWops* c) -> int {
        // Frees the stream alone; the bytes stay with the caller's vector.
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

// Writes `bytes` to `file`, checking every write and the close: a full disk
// shows up at the flush or the close, not at fwrite. A regular file left half
// written is removed.
bool WriteWhole(const std::string& file, const std::vector<uint8_t>& bytes, std::string& error) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        error = "cannot write " + file + ": " + std::strerror(errno);
        return false;
    }
    int failed = 0;
    // Cleared so an old error is not blamed on this write. If a call fails without setting errno,
    // EIO is reported instead.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) failed = errno ? errno : EIO;
    if (std::fflush(f) != 0 && !failed) failed = errno ? errno : EIO;
    // fclose stands before the test of `failed`, so the file is closed even after an earlier
    // error, while the first error is the one kept.
    if (std::fclose(f) != 0 && !failed) failed = errno ? errno : EIO;
    if (!failed) return true;
    error = "cannot write " + file + ": " + std::strerror(failed);
    std::error_code ec;
    // A target such as a device is left in place. Problems while removing are ignored, so the
    // caller still gets the write error.
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    return false;
}

}  // namespace

bool SavePng(const Texture& image, const std::string& file, std::string& error) {
    // fopen takes a C string and would stop at the NUL, writing to a shorter name than the one
    // given.
    if (file.empty() || file.find('\0') != std::string::npos) {
        error = file.empty() ? "no file name" : "a file name cannot hold a NUL byte";
        return false;
    }
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
        error = "empty image";
        return false;
    }
    // The surface borrows the image's pixels without copying, so it must be freed while the image
    // still exists. The cast is needed because SDL takes a non-const pointer. RGBA32 means bytes
    // in the order R, G, B, A on any byte order, which is how Texture stores them.
    SDL_Surface* surf =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surf) {
        error = SDL_GetError();
        return false;
    }
    std::vector<uint8_t> png;
    SDL_RWops* rw = MemoryWriter(png);
    // The last argument lets the encoder close the stream, which frees it through the close
    // callback. The file is not opened until the whole PNG is in memory, so a failed encode leaves
    // an existing file as it was.
    int rc = rw ? IMG_SavePNG_RW(surf, rw, 1) : -1;
    SDL_FreeSurface(surf);
    if (rc != 0 || png.empty()) {
        error = "cannot encode " + file + ": " + (rw ? IMG_GetError() : SDL_GetError());
        return false;
    }
    return WriteWhole(file, png, error);
}

}  // namespace engine

namespace engine {
void hooks::Render() {
    // Looks the state up with find() and accepts a null result, so a headless runtime passes
    // through without drawing.
    if (auto* s = Runtime::Current().renderer().find(); s && s->active) RenderSystem::RenderFrame();
}
}  // namespace engine
