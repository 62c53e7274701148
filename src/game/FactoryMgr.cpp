/*
 * Makes a match's competitors, draws which brick shape each one gets, and spawns bricks and
 * effects from pools. Competitors are appended to kovPlayBases, whose order GameLogic uses as the
 * order of turns. A brick request goes through DrawShape and QualifyingRows to a configuration
 * row, then to the pool and to the skin texture cache. The configuration pointers are borrowed
 * from the game root, and ClearAll has to run before the factory is dropped, since its destructor
 * does not destroy the competitors' objects.
 */
#include "game/FactoryMgr.h"

#include <fmt/format.h>

#include "core/Saturating.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Texture.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovBot.h"
#include "game/KovPlayer.h"

FactoryMgr::FactoryMgr() {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    PolyPathCfg = gm->polyPathCfg.get();
    // A starting value only: GameLogic::OnEnter replaces the list with that of the task it was
    // given.
    if (gm->taskCfg && !gm->taskCfg->taskStructs.empty())
        polyIndexs = gm->taskCfg->GetCurrentTaskCfg().polyIndexs;
}

FactoryMgr::~FactoryMgr() = default;

KovPlayer* FactoryMgr::CreatPlayer() {
    GameMain* gm = GameMain::Ins;
    KovPlayer* p = gm ? gm->CreateGameObjectPath<KovPlayer>(PlayerPath) : nullptr;
    if (!p) return nullptr;
    p->set_IsPlayer(true);
    kovPlayBases.emplace_back(p);
    // The competitor is already in the list, so the count less one is its own position: the first
    // made gets 0, the next 1. The materials are chosen from that index, so it has to be set
    // before them.
    p->set_Index(CompetitorCount() - 1);
    p->SetMaterials(p->Index());
    p->set_BrickSkinKey(std::to_string(UserData::Instance().Get(GameInfo::chooseBrickSkin)));
    return p;
}

KovPlayBase* FactoryMgr::CreatBot() {
    GameMain* gm = GameMain::Ins;
    KovPlayBase* b = gm ? gm->CreateGameObjectPath<KovPlayBase>(BotPath) : nullptr;
    if (!b) return nullptr;
    kovPlayBases.emplace_back(b);
    b->set_Index(CompetitorCount() - 1);
    b->SetMaterials(b->Index());
    // Bots start with the first configured brick skin; CreatBots in GameLogic may give one of them
    // another afterwards.
    if (gm->brickSkinCfg && !gm->brickSkinCfg->brickSkin.empty())
        b->set_BrickSkinKey(std::to_string(gm->brickSkinCfg->brickSkin[0].key));
    return b;
}

engine::GameObject* FactoryMgr::CreatSkin(int index) {
    GameMain* gm = GameMain::Ins;
    if (!gm || !gm->playerSkinCfg) return nullptr;
    auto& skins = gm->playerSkinCfg->GetSkinInfo();
    // The index is turned into text and looked up as a key; it is not a position in the list.
    auto it = skins.find(std::to_string(index));
    if (it == skins.end()) {
        engine::Debug::LogError(fmt::format("FactoryMgr: no player skin {}", index));
        return nullptr;
    }
    return gm->CreateGameObjectPath(it->second.path);
}

std::vector<int> FactoryMgr::QualifyingRows(const KovPlayBase& host) const {
    std::vector<int> rows;
    if (!PolyPathCfg) return rows;
    GameMain* gm = GameMain::Ins;
    int upLevel = gm && gm->taskCfg ? gm->taskCfg->upLevel : 0;
    // The match's facts, not the record now: a replay draws as the match did.
    GameLogic* logic = GameLogic::Current();
    // Declared outside the expression so that the reference below still has an object to refer to
    // when no match is running.
    GameLogic::Facts now;
    const GameLogic::Facts& facts = logic ? logic->facts : (now = GameLogic::CurrentFacts({}));
    // Bots qualify below this limit: with grade 3 and upLevel 2 it is 5, so unLockLevel 4 passes
    // and 5 does not. The sum saturates, so a huge grade cannot wrap round to a negative limit.
    int limit = SaturatingAdd(facts.grade, upLevel);
    for (int row : polyIndexs) {
        if (row < 0 || row >= static_cast<int>(PolyPathCfg->polyStructs.size())) continue;
        const PolyStruct& s = PolyPathCfg->polyStructs[static_cast<size_t>(row)];
        bool ok;
        if (host.IsPlayer()) {
            ok = facts.Owns(row);
        } else {
            ok = s.unLockLevel < limit;
        }
        // Repeats in the task's list are kept, and they weight the draw: from rows 2, 2 and 5, row
        // 2 comes up two times in three.
        if (ok) rows.push_back(row);
    }
    return rows;
}

int FactoryMgr::DrawShape(const KovPlayBase& host) const {
    // Drawing the task's rows with replacement until one qualifies picks each
    // qualifying entry with equal odds; picking among them directly is the same
    // draw and cannot run for ever.
    std::vector<int> rows = QualifyingRows(host);
    if (rows.empty()) return -1;
    return rows[static_cast<size_t>(GameLogic::RandomRange(0, static_cast<int>(rows.size())))];
}

PolyObjectRes* FactoryMgr::CreatCurrentPoly(KovPlayBase* host, int boxIndex) {
    if (!host || !PolyPathCfg) return nullptr;
    // -1 asks for a draw; any other value names a row of the configuration directly.
    if (boxIndex == -1) {
        boxIndex = DrawShape(*host);
        if (boxIndex == -1) {
            // The configuration promises a shape for everybody; without one the
            // competitor gets the task's first shape rather than none.
            engine::Debug::LogError("FactoryMgr: no shape of this arena qualifies; using its first");
            if (polyIndexs.empty()) return nullptr;
            boxIndex = polyIndexs.front();
        }
    }
    // Catches a row passed in by the caller, and also the fallback row, which QualifyingRows has
    // not checked.
    if (boxIndex < 0 || boxIndex >= static_cast<int>(PolyPathCfg->polyStructs.size())) return nullptr;
    PolyObjectRes* p =
        PolyResFactory.SpawnObject(PolyPathCfg->polyStructs[static_cast<size_t>(boxIndex)].path);
    if (!p) return nullptr;
    p->Init(host, boxIndex, SkinTexture(host->BrickSkinKey()));
    return p;
}

std::shared_ptr<engine::Texture> FactoryMgr::SkinTexture(const std::string& brickSkinKey) {
    auto known = skinTextures.find(brickSkinKey);
    if (known != skinTextures.end()) return known->second;
    std::shared_ptr<engine::Texture> tex;
    GameMain* gm = GameMain::Ins;
    if (gm && gm->brickSkinCfg) {
        auto& skins = gm->brickSkinCfg->GetBrickSkinInfo();
        auto it = skins.find(brickSkinKey);
        if (it != skins.end() && !it->second.skin.empty() && engine::Assets::Exists(it->second.skin))
            tex = engine::Assets::Load<engine::Texture>(it->second.skin);
    }
    // A failed lookup is cached as well, as an empty pointer, so a missing texture is searched for
    // once per factory.
    skinTextures.emplace(brickSkinKey, tex);
    return tex;
}

// Takes any competitor off the list, players too, but does not destroy its object; that is left to
// the caller. Those behind it move up one place while their Index stays the same.
void FactoryMgr::RemoveBot(KovPlayBase* bot) {
    for (auto it = kovPlayBases.begin(); it != kovPlayBases.end(); ++it)
        if (it->get() == bot) {
            kovPlayBases.erase(it);
            return;
        }
}

void FactoryMgr::ClearAll() {
    ParsystemResFactory.ClearAll();
    PolyResFactory.ClearAll();
    // The list is emptied before anything is closed or destroyed, so a callback that calls
    // RemoveBot cannot disturb this walk.
    std::vector<engine::Ref<KovPlayBase>> all;
    all.swap(kovPlayBases);
    for (auto& c : all)
        if (KovPlayBase* k = c.get()) {
            k->OnCloseAllComponent();
            engine::DestroyImmediate(k->gameObject());
        }
}

void FactoryMgr::test() {
    if (!PolyPathCfg) return;
    for (const PolyStruct& s : PolyPathCfg->polyStructs)
        if (PolyObjectRes* p = PolyResFactory.SpawnObject(s.path)) p->SetMaterials(0);
}

ParsystemRes* FactoryMgr::SpawnEffect(const std::string& path, engine::Vector3 position) {
    ParsystemRes* e = ParsystemResFactory.SpawnObject(path);
    if (e) e->transform()->set_position(position);
    return e;
}
