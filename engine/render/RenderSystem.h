#pragma once
// The forward renderer over OpenGL 3.3 core (keeping to what OpenGL ES 3.0
// also has). It needs a current GL context (engine/platform/Window makes one,
// on screen or offscreen); without one nothing here draws and the render
// components simply hold their data.
//
// A frame, drawn into an offscreen target (multisampled, then resolved, so a
// screenshot always reads the frame exactly as shown):
//   for each enabled camera in ascending depth:
//     clear (the first camera clears colour to its background colour),
//     opaque renderers batched by material (one draw per material),
//     transparent and additive renderers (render queue >= 2500) back to front,
//     with consecutive renderers of one material batched;
//   then the UI draw lists (engine/render/DrawList.h), batched by texture and clip.
// With no camera at all the frame is a soft sky gradient under the UI.
#include <string>

#include "engine/Texture.h"

namespace engine {

struct RenderStats {
    int drawCalls = 0;  // GL draw calls this frame
    int triangles = 0;
    int renderers = 0;  // 3D renderers drawn
    int uiDrawCalls = 0;
    bool worldFromKept = false;  // the world was the kept picture, no camera drawn
};

class RenderSystem {
  public:
    // Starts on the current GL context and hooks drawing into the frame's
    // Render stage. False with `error` set when the context is unusable.
    static bool Init(std::string& error);
    static void Shutdown();
    static bool active();

    // The GL context went away with every object in it (a browser may take a
    // page's context back at any time): forgets their names without deleting
    // them and draws nothing until ContextRestored.
    static void ContextLost();
    // Makes the GL objects again on the current context (shaders, buffers,
    // frame targets) and draws the frame as the scene stands, so the picture
    // comes back even while time stands still; every texture, the fonts'
    // atlases too, uploads again from its pixels when next drawn. False with
    // `error` set when the context is unusable.
    static bool ContextRestored(std::string& error);

    // The size of the render target in pixels (also sets Screen's size).
    static void SetTargetSize(int width, int height);
    static int targetWidth();
    static int targetHeight();
    // Samples per pixel of the target (1 turns multisampling off; default 4).
    static void SetMultisample(int samples);

    // Draws the scene now (the Render stage calls it every frame).
    static void RenderFrame();
    // Copies the last frame to the default framebuffer of the current
    // context, scaled to width x height pixels.
    static void PresentToScreen(int width, int height);

    // The last frame drawn (RGBA8, rows top to bottom, opaque); before the
    // first frame, the scene is drawn as it stands.
    static bool ReadPixels(Texture& out);
    // Writes the last frame as a PNG.
    static bool SaveScreenshot(const std::string& file, std::string& error);

    static const RenderStats& stats();
    // The last finished frame's figures: what stats() read when that frame
    // ended; unlike stats() it holds still while a frame is being drawn (the
    // overlay builds its text in the middle of one).
    static const RenderStats& lastFrameStats();

    // Holding the world: while anything holds it, the cameras' passes are
    // drawn once and that picture stands in for them in the frames after,
    // under a live UI. For a window that covers the scene: what shows around
    // it stays as it was, and the frame costs little more than the window.
    // Holds count; RefreshWorld draws the world again once (a change behind
    // the window that must show). A frame with a UI list placed in the world
    // draws the world live.
    static void HoldWorld();
    static void ReleaseWorld();
    static void RefreshWorld();
    static bool worldHeld();

    // Uploads a texture now (or its new pixels), so the frame that first
    // draws it does not: for loading ahead of a screen. Nothing without a
    // renderer.
    static void Prepare(const std::shared_ptr<Texture>& texture);
};

// Writes a texture's pixels as a PNG file (no GL needed).
bool SavePng(const Texture& image, const std::string& file, std::string& error);

}  // namespace engine
