#pragma once
// A seated competitor: a body on a 3D rigid body, a rope hanging from it on a
// hinge, and a throw point where the brick in hand hangs. Moves between its
// seat and the centre of the arena, holds and releases its brick, wears its
// seat colour and leaves the match when one of its bricks falls off.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/MeshRenderer.h"

class PolyObjectRes;

enum class PlayCtrStatus : int32_t { None = 0, TurnOn = 1, TurnOning = 2, TurnOff = 3, Dead = 4 };
const char* ToString(PlayCtrStatus status);

class KovPlayBase : public engine::Component {
  public:
    static constexpr float kMoveToCentreSeconds = 0.6f;
    static constexpr float kMoveToSeatSeconds = 1.0f;
    static constexpr float kSeatRopeDrag = 10.0f;
    // Every turn-off raises the camera rig and widens its view a little.
    static constexpr float kWidenFieldOfView = 0.8f;
    static constexpr float kWidenRise = 0.15f;
    static constexpr float kWidenSeconds = 0.2f;
    static constexpr const char* ThrowPointPath = "Rope (1)/Point";

    PlayCtrStatus status = PlayCtrStatus::None;
    // Has the turn: on its way to the centre or aiming there.
    bool HasTheTurn() const { return status == PlayCtrStatus::TurnOn || status == PlayCtrStatus::TurnOning; }
    int Index() const { return index_; }
    void set_Index(int v) { index_ = v; }
    bool IsPlayer() const { return isPlayer_; }
    void set_IsPlayer(bool v) { isPlayer_ = v; }
    int MaterialIndex() const { return materialIndex_; }
    engine::Ref<engine::HingeJoint> joint;
    engine::Ref<engine::Rigidbody> bodyRig;     // set in the template
    engine::Ref<engine::Transform> throwPoint;  // set in the template
    engine::Ref<engine::Rigidbody> ropeRig;     // set in the template
    engine::Ref<PolyObjectRes> throwPolyObject;
    engine::Ref<engine::GameObject> nickNameTex;  // set in the template
    engine::Delegate<void(bool)> lunLiuEvent;
    engine::Vector3 throwPos{0, 4, 0};
    engine::Vector3 targetPos;
    engine::Vector3 aimPos;
    engine::Vector3 orginPos;
    const std::string& BrickSkinKey() const { return brickSkinKey; }
    void set_BrickSkinKey(std::string key) { brickSkinKey = std::move(key); }
    std::string brickSkinKey;
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;  // set in the template

    void Awake() override;
    void Update() override;

    void SetMaterials(int colorMaterials);
    void SpawnPoly(int index);
    void ThrowObJ();
    void TurnOn();
    void TurnOff(int index);

    virtual void OnBeDestory();
    virtual void OnCloseAllComponent() {}
    virtual void OnTurnOnCompelet();
    virtual void OnTurnOffCompelet();

    // The height of the centre position for the next turn-on.
    static float CentreHeight();
    // A seat's sideways place, in half-widths of the view 20 units ahead: two seats each
    // side of a free middle, where the competitor with the turn hangs.
    static float SeatOffset(int index);
    // Set once the elimination has started, so a second fallen brick in the
    // same frame does not eliminate it again.
    bool eliminated = false;
    // A person's turn in a party waits at the centre until "准备好了" (the
    // phone changes hands).
    bool waitingReady = false;

    template <class F>
    static void Reflect(F& f) {
        f.Field("bodyRig", &KovPlayBase::bodyRig);
        f.Field("throwPoint", &KovPlayBase::throwPoint);
        f.Field("ropeRig", &KovPlayBase::ropeRig);
        f.Field("nickNameTex", &KovPlayBase::nickNameTex);
        f.Field("meshRenderers", &KovPlayBase::meshRenderers);
    }

  private:
    int index_ = 0;
    bool isPlayer_ = false;
    int materialIndex_ = 0;
};
