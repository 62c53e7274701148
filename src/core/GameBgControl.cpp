#include "core/GameBgControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RuntimeLocal.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// The rotation whose forward is `forward` and whose up leans towards `up`.
Quaternion LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return Quaternion::identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    if (r.sqrMagnitude() == 0)
        r = Vector3::Cross(Vector3{0, 0, 1}, f).normalized();  // looking straight up/down
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace

void GameBgControl::Awake() {
    isUpdate = false;
    m_camera = engine::Ref<engine::Camera>(engine::Camera::main());
    UpdateBg();
    if (bg) bg->gameObject()->SetActive(true);
}

void GameBgControl::LateUpdate() {
    // After the frame's tweens, so the fit matches the camera as drawn.
    if (isUpdate || wasUpdating_) UpdateBg();
    wasUpdating_ = isUpdate;
}

void GameBgControl::UpdateBg() {
    if (!m_camera) m_camera = engine::Ref<engine::Camera>(engine::Camera::main());
    engine::Camera* cam = m_camera.get();
    engine::Transform* quad = bg.get();
    if (!cam || !quad) return;
    engine::Transform* ct = cam->transform();
    float d = cam->nearClipPlane + 100.0f;
    Vector3 pos = ct->position() + ct->forward() * d;
    quad->set_position(pos);
    // Face the camera, then keep only the tilt and roll the editor's quad expects.
    Vector3 looked = LookRotation(ct->position() - pos, Vector3::up()).eulerAngles();
    quad->set_rotation(Quaternion::Euler(-looked.x, 0, looked.z));
    float height = 2.0f * d * std::tan(cam->fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
    quad->set_localScale({height * cam->aspect(), height, 1});
}

void GameBgControl::ChangeBg(std::shared_ptr<engine::Texture> texture) {
    auto* renderer = bg ? bg->gameObject()->GetComponent<engine::Renderer>() : nullptr;
    if (!renderer) {
        engine::Debug::LogWarning("GameBgControl: no background renderer to take the texture");
        return;
    }
    std::shared_ptr<engine::Material> mat = renderer->sharedMaterial();
    if (!mat) {
        mat = std::make_shared<engine::Material>("Unlit");
        renderer->set_sharedMaterial(mat);
    }
    // Bars beside the column (a window wider than the game) take the
    // picture's side edges as one calm colour.
    if (engine::Camera* cam = m_camera ? m_camera.get() : engine::Camera::main())
        if (texture && texture->width > 0 && texture->height > 0) cam->backgroundColor = EdgeColour(*texture);
    mat->set_mainTexture(std::move(texture));
}

engine::Color GameBgControl::EdgeColour(const engine::Texture& t) {
    float r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < t.height; ++y)
        for (int x : {0, t.width - 1}) {
            engine::Color c = t.GetPixel(x, y);
            r += c.r, g += c.g, b += c.b, ++n;
        }
    return n ? engine::Color(r / n, g / n, b / n, 1) : engine::Color(0, 0, 0, 1);
}

void GameBgControl::ChangeBg(const std::string& texturePath) {
    auto texture = engine::Assets::Load<engine::Texture>(texturePath);
    if (!texture) {
        engine::Debug::LogWarning("GameBgControl: no background texture " + texturePath);
        return;
    }
    KeepLoaded(texture);
    ChangeBg(std::move(texture));
}

std::vector<std::shared_ptr<engine::Texture>>& GameBgControl::Kept() {
    // Outlives every scene of the runtime, not the runtime: its textures belong to its renderer.
    static engine::RuntimeLocal<std::vector<std::shared_ptr<engine::Texture>>> kept;
    return kept.Get();
}

void GameBgControl::KeepLoaded(const std::shared_ptr<engine::Texture>& texture) {
    // The arena is rebuilt for every match and its quad lets go of the texture;
    // holding the last few here keeps the loader's copy alive, so the next
    // match's Load finds it instead of decoding the image again.
    auto& kept = Kept();
    kept.erase(std::remove(kept.begin(), kept.end(), texture), kept.end());
    kept.insert(kept.begin(), texture);
    if (kept.size() > kKeptBackgrounds) kept.resize(kKeptBackgrounds);
}
