#pragma once
// The six design-data records. They are read from JSON ".asset" files under
// assets/Resources/Game/Cfg and never written by the game; the only run-time
// state is the lazily built skin dictionaries and the task index in the store.
#include <map>
#include <string>
#include <vector>

#include "data/SBGameStatus.h"
#include "engine/Assets.h"
#include "engine/Math.h"

struct PlayerCfg : engine::ScriptableObject {
    engine::Vector2 jointAngleLimit{-30, 30};
    float rigDrag = 1;
    float rigMass = 1;
    float StartFriction = 0.4f;
    float EndFriction = 0.9f;
    float PolyStartDrag = 0;
    float PolyEndDrag = 0;
    float StopVelocity = 0.05f;
    int deleNum = 1;
    int changeNum = 1;
    int chooseNum = 1;
    int rareNum = 0;
    int longTime = 5;
    // Gravity scale of a brick from its release until it has settled, and once
    // it has: the weight of a drop.
    float PolyStartGravity = 1;
    float PolyEndGravity = 2;

    template <class F>
    static void Reflect(F& f) {
        f.Field("jointAngleLimit", &PlayerCfg::jointAngleLimit);
        f.Field("rigDrag", &PlayerCfg::rigDrag);
        f.Field("rigMass", &PlayerCfg::rigMass);
        f.Field("StartFriction", &PlayerCfg::StartFriction);
        f.Field("EndFriction", &PlayerCfg::EndFriction);
        f.Field("PolyStartDrag", &PlayerCfg::PolyStartDrag);
        f.Field("PolyEndDrag", &PlayerCfg::PolyEndDrag);
        f.Field("StopVelocity", &PlayerCfg::StopVelocity);
        f.Field("deleNum", &PlayerCfg::deleNum);
        f.Field("changeNum", &PlayerCfg::changeNum);
        f.Field("chooseNum", &PlayerCfg::chooseNum);
        f.Field("rareNum", &PlayerCfg::rareNum);
        f.Field("longTime", &PlayerCfg::longTime);
        f.Field("PolyStartGravity", &PlayerCfg::PolyStartGravity);
        f.Field("PolyEndGravity", &PlayerCfg::PolyEndGravity);
    }
};

struct TaskCfg : engine::ScriptableObject {
    struct TaskStruct {
        std::string ScenePath;
        std::string bgTexture;  // texture resource path
        std::vector<int> polyIndexs;
        template <class F>
        static void Reflect(F& f) {
            f.Field("ScenePath", &TaskStruct::ScenePath);
            f.Field("bgTexture", &TaskStruct::bgTexture);
            f.Field("polyIndexs", &TaskStruct::polyIndexs);
        }
    };
    struct AwardCfg {
        int getGold = 0;
        int getExperience = 0;
        float P_prop = 0;
        template <class F>
        static void Reflect(F& f) {
            f.Field("getGold", &AwardCfg::getGold);
            f.Field("getExperience", &AwardCfg::getExperience);
            f.Field("P_prop", &AwardCfg::P_prop);
        }
    };

    int changeScreen = 0;
    std::vector<TaskStruct> taskStructs;
    AwardCfg winCfg;
    AwardCfg fileCfg;
    int upLevel = 1;
    std::vector<int> LevelsExperience;

    static constexpr const char* kTaskIndexKey = "CurrentTaskIndex";
    // Read from the store on every get. A stored index outside the list (the
    // list got shorter since) reads as 0.
    int CurrentTaskIndex() const;
    // Past the last task a random earlier task is picked.
    void SetCurrentTaskIndex(int value);
    const TaskStruct& GetCurrentTaskCfg() const;

    template <class F>
    static void Reflect(F& f) {
        f.Field("changeScreen", &TaskCfg::changeScreen);
        f.Field("taskStructs", &TaskCfg::taskStructs);
        f.Field("winCfg", &TaskCfg::winCfg);
        f.Field("fileCfg", &TaskCfg::fileCfg);
        f.Field("upLevel", &TaskCfg::upLevel);
        f.Field("LevelsExperience", &TaskCfg::LevelsExperience);
    }
};
using TaskStruct = TaskCfg::TaskStruct;
using AwardCfg = TaskCfg::AwardCfg;

struct PolyStruct {
    std::string key;
    std::string name;
    bool isNeedGet = false;
    std::string iconPoly;  // sprite resource path
    int unLockLevel = 0;
    int PchangeMe = 0;
    std::string path;
    template <class F>
    static void Reflect(F& f) {
        f.Field("key", &PolyStruct::key);
        f.Field("name", &PolyStruct::name);
        f.Field("isNeedGet", &PolyStruct::isNeedGet);
        f.Field("iconPoly", &PolyStruct::iconPoly);
        f.Field("unLockLevel", &PolyStruct::unLockLevel);
        f.Field("PchangeMe", &PolyStruct::PchangeMe);
        f.Field("path", &PolyStruct::path);
    }
};

struct PolyPathCfg : engine::ScriptableObject {
    std::vector<PolyStruct> polyStructs;
    // First row with exactly this key, or nullptr.
    const PolyStruct* getBoxcfg(const std::string& key) const;
    template <class F>
    static void Reflect(F& f) {
        f.Field("polyStructs", &PolyPathCfg::polyStructs);
    }
};

struct PlayerSkin {
    int key = 0;
    std::string name;
    bool isNeedUnLock = false;
    std::string skinIcon;
    std::string showSkinIcon;
    SBGameStatus::SkinQuality skinQuality = SBGameStatus::SkinQuality::common;
    SBGameStatus::UnlockTheWay unlockTheWay = SBGameStatus::UnlockTheWay::goldUnLock;
    int price = 0;
    std::string path;
    template <class F>
    static void Reflect(F& f) {
        f.Field("key", &PlayerSkin::key);
        f.Field("name", &PlayerSkin::name);
        f.Field("isNeedUnLock", &PlayerSkin::isNeedUnLock);
        f.Field("skinIcon", &PlayerSkin::skinIcon);
        f.Field("showSkinIcon", &PlayerSkin::showSkinIcon);
        f.Field("skinQuality", &PlayerSkin::skinQuality);
        f.Field("unlockTheWay", &PlayerSkin::unlockTheWay);
        f.Field("price", &PlayerSkin::price);
        f.Field("path", &PlayerSkin::path);
    }
};

struct PlayerSkinCfg : engine::ScriptableObject {
    std::vector<PlayerSkin> playerSkin;
    std::map<std::string, PlayerSkin> playerSkinInfo;
    bool playerSkinInfoBuilt = false;
    // Built on the first call (a later row with the same key wins), then cached.
    std::map<std::string, PlayerSkin>& GetSkinInfo();
    template <class F>
    static void Reflect(F& f) {
        f.Field("playerSkin", &PlayerSkinCfg::playerSkin);
    }
};

struct BirckSkin {
    int key = 0;
    std::string name;
    std::string skin;  // normal-map texture resource path
    std::string skinIcon;
    std::string showSkinIcon;
    bool isNeedUnLock = false;
    SBGameStatus::SkinQuality skinQuality = SBGameStatus::SkinQuality::common;
    SBGameStatus::UnlockTheWay unlockTheWay = SBGameStatus::UnlockTheWay::goldUnLock;
    int price = 0;
    template <class F>
    static void Reflect(F& f) {
        f.Field("key", &BirckSkin::key);
        f.Field("name", &BirckSkin::name);
        f.Field("skin", &BirckSkin::skin);
        f.Field("skinIcon", &BirckSkin::skinIcon);
        f.Field("showSkinIcon", &BirckSkin::showSkinIcon);
        f.Field("isNeedUnLock", &BirckSkin::isNeedUnLock);
        f.Field("skinQuality", &BirckSkin::skinQuality);
        f.Field("unlockTheWay", &BirckSkin::unlockTheWay);
        f.Field("price", &BirckSkin::price);
    }
};

struct BrickSkinCfg : engine::ScriptableObject {
    int gamesNumShow = 0;
    std::vector<BirckSkin> brickSkin;
    std::map<std::string, BirckSkin> brickSkinInfo;
    bool brickSkinInfoBuilt = false;
    std::map<std::string, BirckSkin>& GetBrickSkinInfo();
    template <class F>
    static void Reflect(F& f) {
        f.Field("gamesNumShow", &BrickSkinCfg::gamesNumShow);
        f.Field("brickSkin", &BrickSkinCfg::brickSkin);
    }
};

struct oppoADCfg : engine::ScriptableObject {
    std::string jiLiID;
    std::string bannerID;
    std::string chaPingID;
    template <class F>
    static void Reflect(F& f) {
        f.Field("jiLiID", &oppoADCfg::jiLiID);
        f.Field("bannerID", &oppoADCfg::bannerID);
        f.Field("chaPingID", &oppoADCfg::chaPingID);
    }
};

// Registers the record types with the asset loader (once).
void RegisterConfigRecords();

// Checks the invariants the match relies on, and that every shape's prefab
// exists; returns the problems found, each one line naming the record's file,
// the record and the field ("Game/Cfg/TaskCfg.asset: record 'TaskCfg': field
// 'taskStructs': no tasks").
std::vector<std::string> ValidateConfigs(const TaskCfg& task, const PolyPathCfg& polys,
                                         const PlayerSkinCfg& skins, const BrickSkinCfg& bricks);
