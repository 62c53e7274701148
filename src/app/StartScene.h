#pragma once
// Builds the start scene: the objects the scene's author places (game scene
// root, canvas, main camera, background control) and the game root with its
// scene-set configuration.
#include <string>

class GameMain;

struct StartSceneOptions {
    // Called on the inactive game root before it wakes, to install services.
    void (*configure)(GameMain&) = nullptr;
};

// Returns the game root (already awake: the hall is prepared), or nullptr
// when a required configuration asset is missing or malformed.
GameMain* BuildStartScene(const StartSceneOptions& options = {});

// Names the layers the game's prefabs use.
void DefineGameLayers();
// Registers every game component type that prefabs may name.
void RegisterGameComponents();
