/*
 * Runs a brick from drop to rest or loss. Init prepares a brick for its dropper, a hard enough
 * collision moves it from falling to settling, and Update marks it settled once it is slow or dead
 * once it is too low. Friction, drag and gravity change along with these stages, using the player
 * config or built-in defaults.
 */
#include "game/PolyObjectRes.h"

#include "data/GameConfigs.h"
#include "engine/GameObject.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayBase.h"

using Status = SBGameStatus::GameStatus;

const char* ToString(PolyObjectStatus status) {
    switch (status) {
        case PolyObjectStatus::OnFalling:
            return "OnFalling";
        case PolyObjectStatus::OnGroundIng:
            return "OnGroundIng";
        case PolyObjectStatus::OnGround:
            return "OnGround";
        case PolyObjectStatus::OnDead:
            return "OnDead";
    }
    return "?";
}

void PolyObjectRes::Init(KovPlayBase* host, int index, std::shared_ptr<engine::Texture> tex) {
    GameMain* gm = GameMain::Ins;
    const PlayerCfg* cfg = gm ? gm->playerCfg.get() : nullptr;
    Index = index;
    m_rigidbody2D = gameObject()->GetComponentInChildren<engine::Rigidbody2D>(true);
    kovPlayBaseHost = host;
    hostSeat = host ? host->Index() : -1;
    // The renderers must be gathered before SetMaterials, which assigns to them, and SetTexture
    // must come last because it writes into the material just assigned.
    renderers.clear();
    if (transform()->childCount() > 0)
        for (auto* r :
             transform()->GetChild(0)->gameObject()->GetComponentsInChildren<engine::Renderer>(true))
            renderers.emplace_back(r);
    SetMaterials(host ? host->MaterialIndex() : 0);
    SetTexture(std::move(tex));
    Collider2D = GetComponent<engine::Collider2D>();
    // Each Init makes its own physics material, so raising the friction of one settled brick
    // leaves the others alone.
    physicMaterial = std::make_shared<engine::PhysicsMaterial2D>();
    if (Collider2D) Collider2D->set_sharedMaterial(physicMaterial);
    physicMaterial->set_friction(cfg ? cfg->StartFriction : 0.4f);
    stopVelocity = cfg ? cfg->StopVelocity : 0.05f;
    if (m_rigidbody2D) {
        m_rigidbody2D->set_drag(cfg ? cfg->PolyStartDrag : 0.0f);
        m_rigidbody2D->set_gravityScale(cfg ? cfg->PolyStartGravity : 1.0f);
    }
    polyObjectStatus = PolyObjectStatus::OnFalling;
    if (anim) anim->SetActive(false);
}

void PolyObjectRes::SetMaterials(int index) {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    m_material = gm->LoadMaterialByNumber("ColorMaterial", index);
    materialNum = index;
    for (auto& r : renderers)
        if (r) r->set_sharedMaterial(m_material);
    if (anim)
        if (auto* glow = anim->GetComponent<engine::Renderer>())
            glow->set_sharedMaterial(gm->LoadMaterialByNumber("KuoSanColor", index));
}

void PolyObjectRes::SetTexture(std::shared_ptr<engine::Texture> tex) {
    for (auto& r : renderers)
        if (r)
            if (auto m = r->sharedMaterial()) m->SetTexture("_BumpMap", tex);
}

float PolyObjectRes::Speed() const {
    return m_rigidbody2D ? m_rigidbody2D->velocity().magnitude() : 0.0f;
}

void PolyObjectRes::Update() {
    GameLogic* logic = GameLogic::Current();
    // With fewer than two competitors left, bricks neither settle nor put anyone out.
    if (!logic || !logic->FactoryMgr || logic->FactoryMgr->CompetitorCount() < 2) return;
    if (transform()->position().y <= kDeadHeight) {
        polyObjectStatus = PolyObjectStatus::OnDead;
        if (KovPlayBase* host = kovPlayBaseHost.get()) host->OnBeDestory();
        // The status is read after the host has been told, so it reflects whatever that call did.
        // Recycling deactivates this object, hence the immediate return.
        if (GameMain::Ins && GameMain::Ins->GameStatus == Status::Play) {
            logic->FactoryMgr->PolyResFactory.Recycle(ResPath, this);
            return;
        }
    }
    // Settling needs an earlier impact, so a brick that hangs still while OnFalling is not taken
    // for settled.
    if (polyObjectStatus == PolyObjectStatus::OnGroundIng && Speed() <= stopVelocity) {
        const PlayerCfg* cfg = GameMain::Ins ? GameMain::Ins->playerCfg.get() : nullptr;
        if (physicMaterial) physicMaterial->set_friction(cfg ? cfg->EndFriction : 0.9f);
        polyObjectStatus = PolyObjectStatus::OnGround;
        if (m_rigidbody2D) m_rigidbody2D->set_gravityScale(cfg ? cfg->PolyEndGravity : 2.0f);
        if (anim) anim->SetActive(true);
    }
}

void PolyObjectRes::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // The speed the brick hit with: the body's velocity when the contact began,
    // before the solver took the impact out of it.
    float v = collision.otherRigidbody ? collision.impactSpeed() : Speed();
    // Touches slower than 0.1 leave status and drag unchanged and cause no effects.
    if (v < kMinImpactSpeed) return;
    // A settled brick stays settled when hit again, so its end friction and gravity are applied
    // once per drop.
    if (polyObjectStatus != PolyObjectStatus::OnGround) polyObjectStatus = PolyObjectStatus::OnGroundIng;
    GameMain* gm = GameMain::Ins;
    if (m_rigidbody2D && gm && gm->playerCfg) m_rigidbody2D->set_drag(gm->playerCfg->PolyEndDrag);
    GameLogic* logic = GameLogic::Current();
    // Effects are per contact point: a hit at speed 1.5 with two contacts spawns two effects,
    // plays two crashes and asks for two medium shakes.
    for (const auto& contact : collision.contacts) {
        if (logic && logic->FactoryMgr) logic->FactoryMgr->SpawnEffect(FactoryMgr::HitEffect, contact.point);
        if (!gm) continue;
        gm->PlaySoundByName("crash");
        if (v >= 2)
            gm->Shake(HapticTypes::HeavyImpact);
        else if (v >= 1)
            gm->Shake(HapticTypes::MediumImpact);
        else
            gm->Shake(HapticTypes::LightImpact);
    }
}
