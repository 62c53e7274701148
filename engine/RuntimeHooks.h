#pragma once
// What the frame function calls in each part of the engine (engine/Runtime.cpp
// is their one caller). Each does nothing while its part is unused.
namespace engine::hooks {

void ProcessUIEvents();  // engine/ui/EventSystem.cpp
void PollHttp();         // engine/Http.cpp
void StepPhysics3D();    // engine/physics/Physics3D.cpp
void StepPhysics2D();    // engine/physics/Physics2D.cpp
void UpdateTweens();     // engine/Tween.cpp
void UpdateAudio();      // engine/Audio.cpp
void Render();           // engine/render/RenderSystem.cpp
void RetryPrefs();       // engine/Prefs.cpp: refused writes, one try a frame

// Teardown, in the runtime's destructor, while every part is still there.
void ClearTweens();
void ResetPhysics2D();
void ResetPhysics3D();
void ShutdownAudio();
void CloseWindow();
void ClosePrefs();
void WaitForAssets();

}  // namespace engine::hooks
