#pragma once
// The arena background: a textured quad kept filling the camera's view just
// beyond the near plane. It is fitted once when created; while `isUpdate` is
// set (the root and the competitors set it while a camera field-of-view tween
// runs) it is refitted every frame, and once more on the frame the flag drops
// so the tween's last step is never missed.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/Transform.h"

class GameBgControl : public engine::Component {
  public:
    engine::Ref<engine::Transform> bg;     // the quad (a MeshRenderer with the background material)
    engine::Ref<engine::Camera> m_camera;  // the main camera, taken when created
    bool isUpdate = false;

    void Awake() override;
    void LateUpdate() override;

    // The mean colour of a picture's left and right edges.
    static engine::Color EdgeColour(const engine::Texture& texture);
    // Puts the texture on the quad's shared material ("_MainTex") and its
    // edge colour on the camera's background (the bars beside the column).
    void ChangeBg(std::shared_ptr<engine::Texture> texture);
    // The same from a texture resource path (a task's background); a missing
    // texture is logged and leaves the background as it was.
    void ChangeBg(const std::string& texturePath);
    // Moves, turns and scales the quad to fill the view.
    void UpdateBg();

    // Textures loaded by path stay loaded after their quad is gone, the most
    // recent first and at most kKeptBackgrounds of them (one per task fits).
    static constexpr size_t kKeptBackgrounds = 4;
    static const std::vector<std::shared_ptr<engine::Texture>>& KeptTextures() { return Kept(); }
    static void ForgetKeptTextures() { Kept().clear(); }

    template <class F>
    static void Reflect(F& f) {
        f.Field("bg", &GameBgControl::bg);
        f.Field("isUpdate", &GameBgControl::isUpdate);
    }

  private:
    static std::vector<std::shared_ptr<engine::Texture>>& Kept();
    static void KeepLoaded(const std::shared_ptr<engine::Texture>& texture);
    bool wasUpdating_ = false;
};
