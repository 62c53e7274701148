#pragma once
// Builds the start scene: the objects the scene's author places (game scene
// root, canvas, main camera, background control) and the game root with its
// scene-set configuration.
#include <string>
#include <vector>

class GameMain;
struct PolyPathCfg;
namespace engine {
class GameObject;
}

struct StartSceneOptions {
    // Called on the inactive game root before it wakes, to install services;
    // the program's own (InstallDefaultServices) fill whatever it leaves empty.
    void (*configure)(GameMain&) = nullptr;
};

// Returns the game root (already awake: the hall is prepared), or nullptr
// when a required configuration asset is missing or malformed, or the
// configuration does not hold together (ValidateConfigs, the competitors'
// prefabs, the seat colour materials): then `problem`, when given, gets the
// first damaged file as one line naming the file, record and field, and every
// other damaged file is logged as an error, one line each (without `problem`,
// all of them are logged).
GameMain* BuildStartScene(const StartSceneOptions& options = {}, std::string* problem = nullptr);

// What the game needs besides the records, each present and loading: the
// competitors' prefabs, the brick colour material of every seat (and of the
// highlighted brick), every brick prefab with a usable outline, and the hall,
// play and result windows.
std::vector<std::string> ValidateGameAssets(const PolyPathCfg& polys);

// The UI root the window manager builds its layers in: "Canvas" (a portrait
// reference canvas of 1080 x 1920 that follows the screen's width) with
// "Main" filling it.
engine::GameObject* BuildUIRoot();

// Names the layers the game's prefabs use.
void DefineGameLayers();
// Registers every game component type that prefabs may name.
void RegisterGameComponents();
