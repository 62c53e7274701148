#pragma once
// The arena background behind the match. While `isUpdate` is set (a camera
// tween is running) it refits the background to the camera every frame.
#include <string>

#include "engine/Component.h"

class GameBgControl : public engine::Component {
public:
    bool isUpdate = false;
    std::string bgTexture;  // texture resource path of the current arena

    void SetBgTexture(const std::string& texturePath) { bgTexture = texturePath; }

    template <class F>
    static void Reflect(F& f) {
        f.Field("isUpdate", &GameBgControl::isUpdate);
        f.Field("bgTexture", &GameBgControl::bgTexture);
    }
};
