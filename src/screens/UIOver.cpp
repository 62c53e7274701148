/*
 * Runs the result window of a match: it settles the outcome, shows place and reward, and leads
 * back out. Awake settles first and stores the result in GameMain, so Start and ShowReward display
 * a payment that has already been made. The exits, which are replay, back and the rewarded video,
 * share left_, so the first one taken blocks the others. UIConfetti, at the end, is a separate
 * component that keeps a fixed set of paper pieces falling through its own rectangle.
 */
#include "screens/UIOver.h"

#include <algorithm>
#include <cmath>

#include "core/MonoBehavierExRoutines.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "platform/GameJumpIcon.h"
#include "platform/Native_Banner.h"
#include "platform/OppoSDK.h"
#include "platform/Oppo_Banner.h"
#include "screens/CrossPromotionIcon.h"
#include "screens/Progression.h"
#include "screens/SmallWindow.h"
#include "ui/UITextureSprite.h"

using Status = SBGameStatus::GameStatus;

namespace {

void SetActive(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}

engine::CanvasGroup* GroupOf(engine::GameObject* g) {
    auto* group = g->GetComponent<engine::CanvasGroup>();
    // Reuses a group that is already there, so playing PopIn twice on one object does not stack a
    // second one.
    return group ? group : g->AddComponent<engine::CanvasGroup>();
}

// Fades a part in while it grows to its size: 0.2 - 0.5 s, eased out.
void PopIn(engine::GameObject* g, float fromScale, float seconds, float delay, engine::Ease ease) {
    if (!g) return;
    engine::Transform* t = g->transform();
    engine::CanvasGroup* group = GroupOf(g);
    // Start values are set at once, not when the tweens begin, so the part stays invisible during
    // the delay. The fade takes 70% of the growth time: the ribbon grows for 0.4 s and is opaque
    // after 0.28 s, both counted from its 0.05 s delay. A fromScale of 1, as for dim, gives a
    // plain fade.
    group->alpha = 0;
    t->set_localScale({fromScale, fromScale, 1});
    engine::DOScale(t, 1.0f, seconds).SetEase(ease).SetDelay(delay);
    engine::To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, seconds * 0.7f)
        .SetEase(engine::Ease::OutCubic)
        .SetDelay(delay)
        .SetTarget(group);
}

}  // namespace

void UIOver::Awake() {
    KovUIBase::Awake();
    sprites.clear();
    for (const std::string& file : spriteFiles) sprites.push_back(UITextureSprite::Load(file));
    PlaceNativeAd();
    Settle();
    // The match just decided plays again; what it paid stays paid once.
    engine::Ref<UIOver> self(this);
    SmallWindow::AddButton(transform(), ReplayButtonPath, [self] {
        // The callback holds a Ref instead of this, so it can tell when the window is gone.
        // Setting left_ before Close makes a second press do nothing.
        if (!self || self->left_ || !GameMain::Ins) return;
        PlayClick();
        self->left_ = true;
        self->Close();
        GameMain::Ins->ReplayThisMatch();
    });
}

void UIOver::SettleMatch() {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    GameLogic* match = GameLogic::Current();
    // A win needs both: one competitor remaining and a live player. With no current match the
    // result counts as a loss.
    const bool win = match && match->Competitors().size() == 1 && match->LivePlayer() != nullptr;
    // Held until the function returns, so the reward and the win-unlock step fall inside the same
    // transaction.
    engine::PlayerPrefs::Transaction together;
    const Progression::MatchReward paid = setInfo(win);
    Progression::WinUnlockOnResult(win);
    gm->paidResult = GameMain::PaidResult{win, paid.gold, paid.propPicture};
}

void UIOver::Settle() {
    if (settled_) return;
    settled_ = true;
    GameMain* gm = GameMain::Ins;
    // A result already stored in GameMain is shown again without paying, so a second window for
    // the same match adds nothing. Without GameMain nothing is paid and the fields keep their
    // defaults.
    if (!gm || !gm->paidResult) SettleMatch();
    if (!gm || !gm->paidResult) return;
    won = gm->paidResult->won;
    paid_.gold = gm->paidResult->gold;
    paid_.propPicture = gm->paidResult->propPicture;
}

void UIOver::PlaceNativeAd() {
    if (!inativeAD || !GameMain::Ins) return;
    engine::GameObject* panel =
        GameMain::Ins->CreateGameObjectPath(Native_Banner::PanelPath, inativeAD->transform());
    if (!panel) return;
    // The panel fills the slot; it stays hidden until an ad and its picture are in.
    if (auto* r = engine::RectTransform::Of(panel)) {
        // Anchors at opposite corners with a zero sizeDelta make the panel take the size of its
        // slot and follow it.
        r->set_anchorMin({0, 0});
        r->set_anchorMax({1, 1});
        r->set_sizeDelta({0, 0});
        r->set_anchoredPosition({0, 0});
    }
    if (auto* ad = panel->GetComponent<Native_Banner>()) {
        // The result screen shows the large-picture ad.
        ad->isOver = true;
        ad->ID = OppoSDK::settings().NATIVE_IMAGEID;
    }
    panel->SetActive(true);
}

void UIOver::Start() {
    if (Oppo_Banner::Ins) Oppo_Banner::Ins->HideBanner();
    SetActive(info, false);
    SetActive(sahua, false);
    SetActive(guang, false);
    SetActive(moreGame, false);
    SetActive(inativeAD, true);

    GameLogic* match = GameLogic::Current();
    const auto left = match ? match->Competitors() : std::vector<KovPlayBase*>{};
    const int n = static_cast<int>(left.size());
    Settle();  // decided when the window was made

    if (dim) PopIn(dim.get(), 1.0f, 0.25f, 0, engine::Ease::OutCubic);
    if (ribbon) PopIn(ribbon.get(), 0.4f, 0.4f, 0.05f, engine::Ease::OutBack);

    if (won) {
        SetActive(sahua, true);
        if (GameMain::Ins) GameMain::Ins->PlaySoundByName("gameWin");
        MonoBehavierExRoutines::Wait(this, kInfoDelay, [this] { ShowInfo(); });
        placeIndex = 0;
        if (title) title->text = "大获全胜";
        SetActive(winLight, true);
        if (winLight) PopIn(winLight.get(), 0.5f, 0.5f, 0.1f, engine::Ease::OutCubic);
    } else {
        // The seats still in play finished ahead of the player, so their number is the zero-based
        // place. With two left, placeIndex is 2 and the title reads third; with one or none it is
        // 1, second place. The title stops at fourth.
        placeIndex = n > 1 ? n : 1;
        // A match stopped at the time cap may leave more seats than places.
        if (title) title->text = "第" + std::to_string(std::min(placeIndex + 1, 4)) + "名";
        ShowInfo();
    }
    // The index is not capped here as it is in the title. Beyond the loaded sprites, or at one
    // that failed to load, rank keeps the picture it had.
    if (rank && placeIndex < static_cast<int>(sprites.size()) && sprites[static_cast<size_t>(placeIndex)]) {
        rank->sprite = sprites[static_cast<size_t>(placeIndex)];
        rank->color = engine::Color::white();
    }
    if (rank) PopIn(rank->gameObject(), 0.2f, 0.45f, 0.15f, engine::Ease::OutBack);
    ShowReward();

    games = CrossPromotionIcon::Collect(moregamex.get());
    CrossPromotionIcon::ShowRandom(games, showOtherGame.get());
    iconTimer = static_cast<float>(engine::Time::time) + CrossPromotionIcon::kIconSeconds;
}

Progression::MatchReward UIOver::setInfo(bool win) {
    return Progression::PayMatchReward(win);
}

void UIOver::ShowReward() {
    const Progression::MatchReward& paid = paid_;
    if (gold) gold->text = "+" + std::to_string(paid.gold);
    const int k = paid.propPicture;
    // An index outside daoju means no prop was won: the light and the prop pictures are left as
    // they are and the gold line stands alone.
    if (k >= 0 && k < static_cast<int>(daoju.size())) {
        // The light goes on behind a won prop.
        SetActive(guang, true);
        if (guang) PopIn(guang.get(), 0.6f, 0.5f, 0.1f, engine::Ease::OutCubic);
        SetActive(daoju[static_cast<size_t>(k)], true);
    }
}

void UIOver::ShowInfo() {
    if (!info) return;
    info->SetActive(true);
    PopIn(info.get(), 0.85f, 0.3f, 0, engine::Ease::OutBack);
}

void UIOver::Update() {
    if (guang && guang->activeSelf()) {
        engine::Transform* t = guang->transform();
        t->set_localRotation(t->localRotation() * engine::Quaternion::Euler({0, 0, 1}));
    }
    if (winLight && winLight->activeSelf()) {
        engine::Transform* t = winLight->transform();
        t->set_localRotation(t->localRotation() * engine::Quaternion::Euler({0, 0, -0.4f}));
    }
    CrossPromotionIcon::Update(games, showOtherGame.get(), iconTimer);
}

void UIOver::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    if (left_) return;
    if (buttonName == "BackBtn") {
        Leave();
    } else if (buttonName == "sp") {
        engine::Ref<UIOver> self(this);
        OppoSDK::PlayRewardedVideo([self] {
            // The window may have been left while the video played.
            if (!self || self->left_) return;
            Progression::PayResultVideoBonus();
            self->Leave();
        });
    }
}

void UIOver::Leave() {
    if (left_) return;
    // Set before the status switch and Close, so a call that comes back here during either of them
    // returns at once.
    left_ = true;
    if (GameMain::Ins) GameMain::Ins->SwitchToGameStatus(Status::Over);
    Close();
}

// ---- UIConfetti ------------------------------------------------------------------

void UIConfetti::OnEnable() {
    // Pieces are built on the first enable and kept; later enables just scatter them again.
    if (pieces_.empty()) {
        const int shapes = transform()->childCount();
        for (int i = 0; i < shapes; ++i)
            if (auto* r = engine::RectTransform::Of(transform()->GetChild(i)->gameObject()))
                pieces_.push_back({engine::Ref<engine::RectTransform>(r)});
        // The existing children serve as the shapes and are copied in turn up to count: with 3
        // shapes and a count of 8, copies 3 to 7 come from shapes 0, 1, 2, 0, 1. The shapes > 0
        // test also guards the modulo.
        for (int i = shapes; i < count && shapes > 0; ++i) {
            engine::GameObject* copy =
                engine::Instantiate(transform()->GetChild(i % shapes)->gameObject(), transform());
            pieces_.push_back({engine::Ref<engine::RectTransform>(engine::RectTransform::Of(copy))});
        }
        for (size_t i = 0; i < pieces_.size() && !colors.empty(); ++i)
            if (auto* r = pieces_[i].rect.get())
                if (auto* image = r->gameObject()->GetComponent<engine::Image>())
                    image->color = colors[i % colors.size()];
    }
    for (Piece& p : pieces_) Scatter(p, true);
}

void UIConfetti::Scatter(Piece& p, bool anywhere) {
    auto* self = engine::RectTransform::Of(gameObject());
    auto* r = p.rect.get();
    if (!self || !r) return;
    std::uniform_real_distribution<float> u(0, 1);
    const engine::Vector2 size = self->rect().size();
    // Anchored at the top-left corner of the area: x right, y down as negative.
    const float x = u(rng_) * size.x;
    // The first scatter spreads pieces over the top 60% of the area, so at height 1000 y lies
    // between -600 and 0. A recycled piece starts 40 to 160 above the top edge, out of the area,
    // and falls in.
    const float y = anywhere ? -u(rng_) * size.y * 0.6f : 40 + u(rng_) * 120;
    r->set_anchorMin({0, 1});
    r->set_anchorMax({0, 1});
    r->set_anchoredPosition({x, y});
    p.speed = 0.6f + u(rng_) * 0.8f;
    p.sway = 20 + u(rng_) * 50;
    p.phase = u(rng_) * 6.28f;
    // Centred on zero, so pieces turn either way, at up to 270 per second.
    p.spin = (u(rng_) - 0.5f) * 540;
}

void UIConfetti::Update() {
    auto* self = engine::RectTransform::Of(gameObject());
    if (!self) return;
    const float h = self->rect().height;
    const float dt = engine::Time::deltaTime;
    const float t = static_cast<float>(engine::Time::time);
    for (Piece& p : pieces_) {
        auto* r = p.rect.get();
        if (!r) continue;
        engine::Vector2 a = r->anchoredPosition();
        a.y -= fallSpeed * p.speed * dt;
        // This adds a sideways velocity, not an offset, so the swing reaches about sway / 2.2 to
        // each side: a sway of 44 moves a piece some 20 units. The random phase keeps pieces from
        // swinging in step.
        a.x += std::cos(t * 2.2f + p.phase) * p.sway * dt;
        r->set_anchoredPosition(a);
        r->set_localRotation(r->localRotation() * engine::Quaternion::Euler({0, 0, p.spin * dt}));
        // The margin of 60 lets a piece drop clear of the bottom edge before it is reused: at
        // height 1000 it goes back to the top once y is below -1060.
        if (a.y < -h - 60) Scatter(p, false);
    }
}
