#pragma once
// The per-match factory: makes the competitors, draws and spawns bricks and
// spawns the short-lived effects. Bricks and effects are pooled by template
// path.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/GameConfigs.h"
#include "engine/Math.h"
#include "engine/Texture.h"
#include "game/MonoFactoryBase.h"
#include "game/ParsystemRes.h"
#include "game/PolyObjectRes.h"

class KovPlayBase;
class KovPlayer;

class FactoryMgr {
  public:
    static constexpr const char* PlayerPath = "Assets/Resources/Game/Game/Player.prefab";
    static constexpr const char* BotPath = "Assets/Resources/Game/Game/Bot.prefab";
    static constexpr const char* DropEffect = "Assets/Resources/Game/Effect/drop.prefab";
    static constexpr const char* HitEffect = "Assets/Resources/Game/Effect/peng.prefab";
    static constexpr const char* SmokeEffect = "Assets/Resources/Game/Effect/Fx-YanWu.prefab";
    static constexpr const char* RecolourEffect = "Assets/Resources/Game/Effect/Eff_mesh_BianSe.prefab";

    MonoFactoryBase<ParsystemRes> ParsystemResFactory;
    MonoFactoryBase<PolyObjectRes> PolyResFactory;
    std::vector<engine::Ref<KovPlayBase>> kovPlayBases;
    const ::PolyPathCfg* PolyPathCfg = nullptr;
    std::vector<int> polyIndexs;

    // Shapes and the shape rows come from the game root's current task.
    FactoryMgr();
    ~FactoryMgr();
    FactoryMgr(const FactoryMgr&) = delete;
    FactoryMgr& operator=(const FactoryMgr&) = delete;

    KovPlayer* CreatPlayer();
    KovPlayBase* CreatBot();
    engine::GameObject* CreatSkin(int index);
    PolyObjectRes* CreatCurrentPoly(KovPlayBase* host, int boxIndex);
    void RemoveBot(KovPlayBase* bot);
    void ClearAll();
    void test();

    // An effect at a world position, or nullptr when its template is missing.
    ParsystemRes* SpawnEffect(const std::string& path, engine::Vector3 position);

    // The shape draw for a competitor (boxIndex -1): uniform over the task's
    // rows that qualify for it, so it always ends; -1 when none qualifies.
    int DrawShape(const KovPlayBase& host) const;
    // Rows of the task's list (with repeats) that qualify for the host.
    std::vector<int> QualifyingRows(const KovPlayBase& host) const;
    int CompetitorCount() const { return static_cast<int>(kovPlayBases.size()); }
    // The normal map of a brick skin by key text, or none; looked up once per match.
    std::shared_ptr<engine::Texture> SkinTexture(const std::string& brickSkinKey);

  private:
    std::map<std::string, std::shared_ptr<engine::Texture>> skinTextures;
};
