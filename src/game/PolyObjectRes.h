#pragma once
// A brick: a polygon with a 2D rigid body that a competitor drops onto the
// pile. It carries its physics life cycle (falling, settling, settled, dead),
// its look (the dropper's colour and skin) and the rule that puts the dropper
// out when the brick leaves the arena downwards.
#include <memory>
#include <vector>

#include "engine/Texture.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/ResMonoBase.h"

class KovPlayBase;

enum class PolyObjectStatus : int32_t { OnFalling = 0, OnGroundIng = 1, OnGround = 2, OnDead = 3 };
const char* ToString(PolyObjectStatus status);

class PolyObjectRes : public ResMonoBase, public engine::ICollisionEnter2D {
  public:
    static constexpr float kDeadHeight = -5.0f;
    static constexpr float kMinImpactSpeed = 0.1f;

    std::shared_ptr<engine::Material> m_material;
    int materialNum = 0;
    engine::Ref<KovPlayBase> kovPlayBaseHost;
    int hostSeat = -1;  // the dropper's seat, kept after the dropper is gone
    std::shared_ptr<engine::PhysicsMaterial2D> physicMaterial;
    engine::Ref<engine::Rigidbody2D> m_rigidbody2D;
    PolyObjectStatus polyObjectStatus = PolyObjectStatus::OnFalling;
    engine::Ref<engine::Collider2D> Collider2D;
    int Index = 0;
    float stopVelocity = 0;
    std::vector<engine::Ref<engine::Renderer>> renderers;
    engine::Ref<engine::GameObject> anim;  // set in the template

    int getMatrial() const { return materialNum; }

    void Init(KovPlayBase* host, int index, std::shared_ptr<engine::Texture> tex);
    void SetMaterials(int index);
    void SetTexture(std::shared_ptr<engine::Texture> tex);

    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    float Speed() const;

    template <class F>
    static void Reflect(F& f) {
        f.Field("anim", &PolyObjectRes::anim);
    }
};
