/*
 * Drives the main menu: it shows gold, grade, experience, prop stock and the double gold
 * countdown, and opens other windows from its buttons. Start compares the grade and experience
 * last kept in GameMain with the stored record, then either sets the bar at once or runs a
 * coroutine that moves it from the old values to the new. Windows opened here report back through
 * delegates and shared events, which refresh the labels or start a prop flight. The countdown
 * lives in allTime and timer, and props on their way are held in pendingProps_ until they land.
 * OnDestroy unhooks the shared events and delivers what is still pending.
 */
#include "screens/UIHall.h"

#include <algorithm>
#include <cstdlib>

#include "core/DevKeys.h"
#include "core/MonoBehavierExRoutines.h"
#include "core/TimeTool.h"
#include "data/UserData.h"
#include "engine/Assets.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "game/GameMain.h"
#include "platform/GameJumpIcon.h"
#include "platform/OppoSDK.h"
#include "screens/CrossPromotionIcon.h"
#include "screens/GetNewBox.h"
#include "screens/LevelItem.h"
#include "screens/MoveGold.h"
#include "screens/Progression.h"
#include "screens/SkinItem.h"
#include "screens/UIDial.h"
#include "screens/UIParty.h"
#include "screens/UISettings.h"
#include "screens/UI_Tip.h"
#include "ui/UITextureSprite.h"

namespace {
constexpr float kTipSeconds = 2;

// Any kind other than 0 and 1 falls to chooseBrick, so a caller with an unchecked number must test
// its range first, as getProp does.
GameInfo PropInfo(int kind) {
    switch (kind) {
        case 0:
            return GameInfo::deleBrick;
        case 1:
            return GameInfo::changeBrick;
        default:
            return GameInfo::chooseBrick;
    }
}
}  // namespace

void UIHall::Awake() {
    KovUIBase::Awake();
    games = CrossPromotionIcon::Collect(moregame.get());
    CrossPromotionIcon::ShowRandom(games, showOtherGame.get());
    // Holds a point in game time, not a remaining duration.
    iconTimer = static_cast<float>(engine::Time::time) + CrossPromotionIcon::kIconSeconds;
    SmallWindow::AddButton(transform(), UISettings::ButtonPath, [] {
        PlayClick();
        UISettings::Open();
    });
    engine::Ref<UIHall> self(this);
    // The reference is tested twice, on the click and again when the party window calls back,
    // because the hall may have closed between the two.
    SmallWindow::AddButton(transform(), UIParty::ButtonPath, [self] {
        PlayClick();
        if (self)
            UIParty::Open([self] {
                if (self) self->StartPlay();
            });
    });
    // The last match (of this run, or kept from the one before) plays again from the hall.
    GameMain* gm = GameMain::Ins;
    // Decided once, as the hall wakes: with no recorded match there is no button. The click tests
    // the tape again, along with the game status, since both can change while the hall is open.
    if (gm && gm->Tape.Last())
        if (engine::Button* replay = SmallWindow::AddButton(transform(), ReplayButtonPath, [self] {
                PlayClick();
                GameMain* gm = GameMain::Ins;
                if (!self || !gm || !gm->Tape.Last() || gm->GameStatus != SBGameStatus::GameStatus::Hall)
                    return;
                // Copied before the hall closes, so the replay does not lean on what the tape
                // holds later. After Close the callback uses just this copy and gm.
                const MatchRecord record = *gm->Tape.Last();
                self->Close();
                if (!gm->StartReplay(record)) UI_Tip::Create("无法回放上一局", 2);
            }))
            SmallWindow::SetCaption(replay->transform(), "上一局回放");
}

void UIHall::Start() {
    if (showUpgrade) showUpgrade->SetActive(false);
    GameMain* gm = GameMain::Ins;
    const UserData& ud = UserData::Instance();
    // -1 stands for no earlier value to animate from. In that case, and at the top grade, the bar
    // and the next box are set without movement.
    if (!gm || gm->lastExperience == -1 || gm->lastGrade == -1 || ud.Get(GameInfo::isMaxGrade) == 1) {
        ShowGradeStatic();
        updateNextBrick(0);
    } else {
        ChangePlayerGradeAndExperience();
    }
    if (gold) gold->text = std::to_string(ud.Get(GameInfo::Gold));
    Refresh();
    // -1 adds no time; it recomputes what is left and sets the badge to match.
    ChangeDoubleGold(-1);
    if (GetNewBox* box = GetBox.get()) box->Init();
    MonoBehavierExRoutines::Wait(this, kCoinDelay, [this] {
        GameMain* g = GameMain::Ins;
        if (!g || g->goldNum == -1) return;
        // One coin per 20 gold, rounded down, but at least one: 59 gold sends 2 coins and 15 gold
        // sends 1.
        int count = g->goldNum / 20;
        FlyCoins(count == 0 ? 1 : count);
    });
    // The whole screen fades in rather than popping up.
    if (auto* group = gameObject()->GetComponent<engine::CanvasGroup>()) {
        group->alpha = 0;
        engine::Ref<engine::CanvasGroup> g(group);
        // The getter and setter run on later frames, so both cope with the group having been
        // destroyed; the getter then answers with the end value.
        engine::To([g] { return g ? g->alpha : 1.0f; },
                   [g](float a) {
                       if (g) g->alpha = a;
                   },
                   1.0f, 0.3f)
            .SetTarget(group)
            .SetEase(engine::Ease::OutQuad);
    }
}

void UIHall::Update() {
    GameMain* gm = GameMain::Ins;
    // allTime is in whole seconds and timer collects frame time towards the next one.
    // ChangeDoubleGold sets both afresh, so this block just counts down from its last result.
    if (gm && gm->isCountDown) {
        timer += engine::Time::deltaTime;
        if (timer >= 1) {
            timer = 0;
            allTime -= 1;
            ShowCountDown();
            if (allTime <= 0) {
                // Clearing the flag ends the countdown block, so the badge is told to shrink once
                // and not again on later frames.
                gm->isCountDown = false;
                ShowDoubleGoldBadge(false);
            }
        }
    }
    CrossPromotionIcon::Update(games, showOtherGame.get(), iconTimer);
    if (DevKeys::Enabled()) {
        if (engine::Input::GetKeyDown("q")) ChangeDoubleGold(600);
        if (engine::Input::GetKeyDown("a")) FlyCoins(10);
    }
}

void UIHall::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    PlayClick();
    if (buttonName == "StartBtn") {
        StartPlay();
    } else if (buttonName == "prop1Btn") {
        PropVideo(0, "看广告得消除道具");
    } else if (buttonName == "prop2Btn") {
        PropVideo(1, "看广告得更换道具");
    } else if (buttonName == "prop3Btn") {
        PropVideo(2, "看广告得选择道具");
    } else if (buttonName == "skin") {
        if (OpenWindow(SkinPath)) {
            // The event is shared and outlives this window, so it is cleared before adding. A
            // second opening would otherwise leave ChangeGold in it twice, and one purchase would
            // change the label twice.
            SkinItem::changeGold.Clear();
            SkinItem::changeGold.Add(this, &UIHall::ChangeGold);
        }
    } else if (buttonName == "dial") {
        engine::GameObject* window = OpenWindow(DialPath);
        if (UIDial* dial = window ? window->GetComponent<UIDial>() : nullptr) {
            // These delegates belong to the one dial just opened, so unlike the shared events they
            // need no clearing. The dial calls them from Grant, after a spin, so binding them once
            // it is open is early enough.
            dial->startTime = engine::Delegate<void(int)>::Bind(this, &UIHall::ChangeDoubleGold);
            dial->addGold = engine::Delegate<void(int)>::Bind(this, &UIHall::ChangeGold);
            dial->addProp = engine::Delegate<void(int, int)>::Bind(this, &UIHall::getProp);
        }
    } else if (buttonName == "grade") {
        if (OpenWindow(LevelPath)) {
            LevelItem::GetBoxEvent.Clear();
            LevelItem::GetBoxEvent.Add(this, &UIHall::updateNextBrick);
        }
    } else if (buttonName == "buff") {
        UI_Tip::Create("当前是双倍收益时间", kTipSeconds);
    } else if (buttonName == "show") {
        UI_Tip::Create("连胜3场即可获得", kTipSeconds);
    }
}

// Null means that nothing opened, and callers then skip hooking up their callbacks.
engine::GameObject* UIHall::OpenWindow(const char* path) {
    GameMain* gm = GameMain::Ins;
    if (!gm || !gm->UIMgr) return nullptr;
    if (!engine::Assets::Exists(path)) {
        // A window not in this build yet: say so rather than doing nothing.
        UI_Tip::Create("敬请期待", kTipSeconds);
        return nullptr;
    }
    return gm->UIMgr->OpenUI(path, true);
}

void UIHall::StartPlay() {
    GameMain* gm = GameMain::Ins;
    // Once the status has left Hall a second press, the party window's callback or a late click
    // does nothing.
    if (!gm || gm->GameStatus != SBGameStatus::GameStatus::Hall) return;
    gm->SwitchToGameStatus(SBGameStatus::GameStatus::Play);
    Close();
}

void UIHall::PropVideo(int kind, const char* log) {
    engine::Debug::Log(log);
    engine::Ref<UIHall> self(this);
    OppoSDK::PlayRewardedVideo([self, kind] {
        // The stock is the player's whether or not the hall is still open.
        UserData& ud = UserData::Instance();
        // Writes the new stock straight to the record; the label follows from Refresh if the hall
        // still exists.
        ud.SeveInfo(PropInfo(kind), ud.Get(PropInfo(kind)) + kVideoProps);
        if (UIHall* hall = self.get()) hall->Refresh();
    });
}

void UIHall::Refresh() {
    // The position in propsNum is the prop kind, so the labels must keep the order of PropInfo:
    // delete, change, choose.
    for (size_t i = 0; i < propsNum.size(); ++i)
        if (propsNum[i])
            propsNum[i]->text = std::to_string(UserData::Instance().Get(PropInfo(static_cast<int>(i))));
}

void UIHall::ChangeGold(int amount) {
    if (!gold) return;
    // Changes the number on the label, not the stored gold, which the caller has to have settled
    // already. "1200" with 50 becomes "1250", and a negative amount lowers it. The label must
    // therefore hold a plain number: atoi stops at the first character that is not a digit.
    gold->text = std::to_string(std::atoi(gold->text.c_str()) + amount);
}

void UIHall::FlyCoins(int count) {
    MoveGold* mg = moveGold.get();
    // The coins fly to the first child of the gold label, so without one there is no flight.
    if (!mg || !gold || gold->transform()->childCount() == 0) return;
    mg->Init(count, gold->transform()->GetChild(0));
}

// ---- double gold ---------------------------------------------------------------

void UIHall::ChangeDoubleGold(int time) {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    if (time != -1) Progression::AddDoubleGold(time);
    // Recomputed from the stored start and length before isCountDown is read below. Resetting
    // timer gives the first second its full length.
    allTime = Progression::RecomputeDoubleGold();
    timer = 0;
    if (gm->isCountDown) {
        const UserData& ud = UserData::Instance();
        engine::Debug::Log("开始时间" + ud.GetStr(GameInfoStr::StartDoubleGoldTime));
        engine::Debug::Log("总时长" + ud.GetStr(GameInfoStr::doubleGoldAllTime));
        engine::Debug::Log("总共时间" + std::to_string(allTime));
        ShowCountDown();
        ShowDoubleGoldBadge(true);
    } else {
        ShowDoubleGoldBadge(false);
    }
}

void UIHall::ShowCountDown() {
    // Held at zero so that a negative remainder is not formatted as a time.
    if (countDownShow)
        countDownShow->text = TimeTool::GetMinuteTimeFormat(TimeSpan(0, 0, 0, std::max(allTime, 0)));
}

void UIHall::ShowDoubleGoldBadge(bool shown) {
    // The badge has no field of its own: it is the parent of the countdown text, and hiding it
    // hides the text too.
    engine::Transform* parent = countDownShow ? countDownShow->transform()->parent() : nullptr;
    if (!parent) return;
    engine::GameObject* badge = parent->gameObject();
    engine::Transform* t = badge->transform();
    // A shrink still running would otherwise reach its end and switch off a badge that has just
    // been shown again.
    engine::Tweens::Kill(t);
    if (shown) {
        // The small starting size is for a badge that was hidden. One already on screen grows from
        // its present size, so a plain refresh does not make it jump.
        if (!badge->activeSelf()) t->set_localScale({0.6f, 0.6f, 1});
        badge->SetActive(true);
        engine::DOScale(t, 1.0f, 0.35f).SetEase(engine::Ease::OutBack);
    } else if (badge->activeSelf()) {
        // Shrinks away rather than vanishing.
        engine::Ref<engine::GameObject> ref(badge);
        engine::DOScale(t, 0.0f, 0.25f).SetEase(engine::Ease::InBack).OnComplete([ref] {
            if (engine::GameObject* b = ref.get()) {
                b->SetActive(false);
                // Back to full size while hidden, so the scale of 0 is not left behind on the
                // object.
                b->transform()->set_localScale({1, 1, 1});
            }
        });
    }
}

// ---- grade and experience -----------------------------------------------------------

void UIHall::SetGradeText(int gradeValue) {
    if (grade) grade->text = Progression::GradeText(gradeValue);
}

void UIHall::ShowGradeStatic() {
    const UserData& ud = UserData::Instance();
    SetGradeText(ud.Get(GameInfo::Grade));
    if (engine::Slider* bar = progress.get()) {
        bar->maxValue = static_cast<float>(Progression::CurrentNeed());
        bar->set_value(static_cast<float>(ud.Get(GameInfo::Experience)));
    }
}

void UIHall::ChangePlayerGradeAndExperience() {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    UserData& ud = UserData::Instance();
    if (nextUnLockBrick) {
        const PolyStruct* box = gm->polyPathCfg && !gm->lastShowPolyKey.empty()
                                    ? gm->polyPathCfg->getBoxcfg(gm->lastShowPolyKey)
                                    : nullptr;
        // Starts from the box shown last time, which gives updateNextBrick an old icon to shrink
        // before it brings in the new one. Without a known key the box stays hidden for now.
        if (box) nextUnLockBrick->sprite = UITextureSprite::Load(box->iconPoly);
        SetNextBoxShown(box != nullptr);
    }
    const int gradeNow = ud.Get(GameInfo::Grade);
    const int experience = ud.Get(GameInfo::Experience);
    engine::Slider* bar = progress.get();
    // After a grade rise the label and the bar begin at the old grade's values, and GradeUpRoutine
    // changes them halfway through. Otherwise the grade stays and the bar moves from the old
    // experience to the new.
    if (gm->lastGrade < gradeNow) {
        SetGradeText(gm->lastGrade);
        int lastNeed = Progression::NeedOf(gm->lastGrade);
        // Recorded here, so from the next Start on the hall takes the static path.
        if (gm->lastGrade >= Progression::GradeTableLength()) ud.SeveInfo(GameInfo::isMaxGrade, 1);
        if (bar) {
            bar->maxValue = static_cast<float>(lastNeed);
            bar->set_value(static_cast<float>(gm->lastExperience));
        }
        // Leftover experience may already exceed the old need: that bar is full, nothing to fill.
        StartCoroutine(GradeUpRoutine(static_cast<float>(std::max(lastNeed - gm->lastExperience, 0)),
                                      static_cast<float>(experience), kAnimSteps));
    } else {
        SetGradeText(gradeNow);
        if (bar) {
            bar->maxValue = static_cast<float>(Progression::CurrentNeed());
            bar->set_value(static_cast<float>(gm->lastExperience));
        }
        StartCoroutine(FillRoutine(static_cast<float>(experience - gm->lastExperience),
                                   static_cast<float>(experience), kAnimSteps));
    }
}

engine::Routine UIHall::FillRoutine(float amount, float finalValue, int steps) {
    // Moves by an equal share each frame, so the fill lasts a number of frames and not a fixed
    // time. The final set removes the rounding error of the repeated additions.
    const float step = amount / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        if (engine::Slider* bar = progress.get()) bar->set_value(bar->value() + step);
        co_await engine::NextFrame();
    }
    if (engine::Slider* bar = progress.get()) bar->set_value(finalValue);
}

engine::Routine UIHall::GradeUpRoutine(float first, float second, int steps) {
    // Both phases share one step, so the bar keeps its pace across the grade change. With 30 left
    // to fill, 20 in the new grade and 50 steps, the step is 1: 30 frames for the first phase and
    // 20 for the second.
    const float step = (first + second) / static_cast<float>(steps);
    // With nothing to fill both phases are empty rather than endless.
    const float firstSteps = step > 0 ? first / step : 0;
    const float secondSteps = step > 0 ? second / step : 0;
    int i = 0;
    while (static_cast<float>(i) < firstSteps) {
        if (engine::Slider* bar = progress.get()) bar->set_value(bar->value() + step);
        co_await engine::NextFrame();
        ++i;
    }
    // The first phase may end on a fraction of a step, so the bar is set to exactly full before
    // the burst plays.
    if (engine::Slider* bar = progress.get()) bar->set_value(bar->maxValue);
    PlayUpgradeEffect();
    if (GameMain::Ins) GameMain::Ins->PlaySoundByName("upGrade");
    if (engine::Text* label = grade.get()) {
        engine::Transform* t = label->transform();
        engine::Ref<UIHall> self(this);
        // The label shrinks, changes its text while small, swells to 1.2 and settles at 1, taking
        // 1.5 s in all. The coroutine does not wait for it, so the second fill runs alongside. The
        // text comes from the record, so a rise of several grades plays as one change.
        auto seq = engine::Tweens::Sequence();
        seq.SetTarget(t);
        seq.Append(engine::DOScale(t, 0.2f, 0.5f));
        seq.AppendCallback([self] {
            if (UIHall* hall = self.get()) hall->SetGradeText(UserData::Instance().Get(GameInfo::Grade));
        });
        seq.Append(engine::DOScale(t, 1.2f, 0.5f));
        seq.Append(engine::DOScale(t, 1.0f, 0.5f));
    }
    updateNextBrick(1);
    if (engine::Slider* bar = progress.get()) {
        // From here the bar measures the new grade: its own need as the maximum, starting empty.
        bar->maxValue = static_cast<float>(Progression::CurrentNeed());
        bar->set_value(0);
    }
    i = 0;
    while (static_cast<float>(i) < secondSteps) {
        if (engine::Slider* bar = progress.get()) bar->set_value(bar->value() + step);
        co_await engine::NextFrame();
        ++i;
    }
    if (engine::Slider* bar = progress.get())
        bar->set_value(static_cast<float>(UserData::Instance().Get(GameInfo::Experience)));
}

namespace {
// Every graphic of kind G under `root` at full opacity, then faded out after `delay`.
template <class G>
void ShowThenFade(engine::GameObject* root, float seconds, float delay, engine::Ease ease) {
    for (G* g : root->GetComponentsInChildren<G>(true)) {
        // A fade from an earlier burst would go on lowering the alpha that is set to full here.
        engine::Tweens::Kill(g);
        engine::Color c = g->color;
        c.a = 1;
        g->color = c;
        engine::DOFade(g, 0.0f, seconds).SetDelay(delay).SetEase(ease);
    }
}
}  // namespace

void UIHall::PlayUpgradeEffect() {
    engine::GameObject* fx = showUpgrade.get();
    if (!fx) return;
    // Off and on again restarts the burst's own tweens.
    fx->SetActive(false);
    fx->SetActive(true);
    ShowThenFade<engine::Image>(fx, kUpgradeFadeSeconds, kUpgradeFadeDelay, engine::Ease::InQuad);
    // The label is a text, not a picture: it fades on its own, a little later so it can be read.
    ShowThenFade<engine::Text>(fx, kUpgradeLabelFadeSeconds, kUpgradeLabelDelay, engine::Ease::OutQuad);
    // Nothing of the burst stays over the experience bar once it has faded.
    // A second burst before the first has ended keeps its own time.
    engine::Ref<engine::GameObject> burst(fx);
    const int burstNumber = ++upgradeBursts_;
    // The pictures and the label fade on their own timings, so the burst is switched off after
    // whichever ends later.
    const float end =
        std::max(kUpgradeFadeDelay + kUpgradeFadeSeconds, kUpgradeLabelDelay + kUpgradeLabelFadeSeconds);
    MonoBehavierExRoutines::Wait(this, end, [this, burst, burstNumber] {
        // If burst 2 starts before burst 1 has ended, the first wait finds 1 against 2 and leaves
        // the object on for the second.
        if (burst && burstNumber == upgradeBursts_) burst->SetActive(false);
    });
}

// ---- the next box ----------------------------------------------------------------

void UIHall::SetNextBoxShown(bool shown) {
    if (nextUnLockBrick) nextUnLockBrick->gameObject()->SetActive(shown);
    if (nextBoxPanel) nextBoxPanel->SetActive(shown);
}

void UIHall::updateNextBrick(int type) {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    levelDatas.clear();
    // A copy is sorted, not the table itself: UIChooseBox addresses the table's rows by position,
    // and reordering them would change which shape an index means. next points into this copy and
    // holds until the list is refilled.
    if (gm->polyPathCfg) levelDatas = gm->polyPathCfg->polyStructs;
    // A stable sort, so shapes that unlock at the same level keep their order in the table.
    std::stable_sort(levelDatas.begin(), levelDatas.end(),
                     [](const PolyStruct& a, const PolyStruct& b) { return a.unLockLevel < b.unLockLevel; });
    const auto& owned = UserData::Instance().ownBox;
    const PolyStruct* next = nullptr;
    for (const PolyStruct& p : levelDatas) {
        auto it = owned.find(p.key);
        // The first shape in level order that has to be obtained and is not owned yet. An entry
        // stored as false counts as not owned, like a missing one.
        if (p.isNeedGet && (it == owned.end() || !it->second)) {
            next = &p;
            break;
        }
    }
    engine::Image* img = nextUnLockBrick.get();
    if (!next) {
        // Type 1 asks for the animated change; other values set the result at once. An icon
        // already hidden has nothing to shrink, so it takes the direct way too.
        if (img && type == 1 && img->gameObject()->activeSelf()) {
            engine::Ref<UIHall> self(this);
            engine::DOScale(img->transform(), 0.0f, 1.0f).OnComplete([self] {
                if (UIHall* hall = self.get()) hall->SetNextBoxShown(false);
            });
        } else {
            SetNextBoxShown(false);
        }
        gm->lastShowPolyKey.clear();
        return;
    }
    if (img) {
        auto icon = UITextureSprite::Load(next->iconPoly);
        // Compared with the key of the box shown before, which is why lastShowPolyKey is updated
        // at the very end. The same box again is simply set, without an animation.
        if (type == 1 && next->key != gm->lastShowPolyKey) {
            SetNextBoxShown(true);
            engine::Ref<engine::Image> ref(img);
            auto seq = engine::Tweens::Sequence();
            seq.SetTarget(img->transform());
            seq.Append(engine::DOScale(img->transform(), 0.0f, 0.6f));
            // The icon is swapped while its scale is 0, so the change itself is not seen. Both are
            // captured for the later call, and the image is tested in case it has gone by then.
            seq.AppendCallback([ref, icon] {
                if (engine::Image* i = ref.get()) i->sprite = icon;
            });
            seq.Append(engine::DOScale(img->transform(), 1.0f, 0.5f));
        } else {
            img->sprite = icon;
            // Restores full size, since an earlier shrink may have left the icon at a scale of 0.
            img->transform()->set_localScale({1, 1, 1});
            SetNextBoxShown(true);
        }
    }
    gm->lastShowPolyKey = next->key;
}

// ---- prop flight -----------------------------------------------------------------

void UIHall::getProp(int Index, int num) {
    if (Index < 0 || Index > 2) return;
    engine::Image* img = propImage.get();
    engine::RectTransform* target = moveTarget[static_cast<size_t>(Index)].get();
    if (!img || !target) {
        // Nothing to fly: the prize still arrives.
        Progression::AddProp(Index, num);
        Refresh();
        return;
    }
    // Counted as on its way until the flight lands, so OnDestroy knows what is still owed if the
    // hall closes first.
    pendingProps_[static_cast<size_t>(Index)] += num;
    img->sprite = UITextureSprite::Of(propIcon[static_cast<size_t>(Index)]);
    img->gameObject()->SetActive(true);
    engine::Transform* t = img->transform();
    const engine::Vector3 to = target->position();
    engine::DOScale(t, 3.0f, kPropFlightSeconds);
    // X and Y are separate tweens because Y follows its own curve, which bends the path. The three
    // tweens last equally long, and the Y one carries the landing step.
    engine::DOMoveX(t, to.x, kPropFlightSeconds);
    engine::Ref<UIHall> self(this);
    engine::Ref<engine::Image> ref(img);
    engine::DOMoveY(t, to.y, kPropFlightSeconds).SetEase(moveAnimCurve).OnComplete([self, ref, Index, num] {
        if (engine::Image* i = ref.get()) {
            // Puts the single flying image back at its resting place, at normal size and hidden,
            // ready for the next prize.
            i->transform()->set_localPosition({0, 0, 0});
            i->transform()->set_localScale({1, 1, 1});
            i->gameObject()->SetActive(false);
        }
        Progression::AddProp(Index, num);
        if (UIHall* hall = self.get()) {
            // Takes off the amount just added to the stock, so OnDestroy does not deliver it a
            // second time.
            hall->pendingProps_[static_cast<size_t>(Index)] -= num;
            hall->Refresh();
        }
    });
}

void UIHall::OnDestroy() {
    // The shared callbacks must not outlive this hall.
    SkinItem::changeGold.Remove(this, &UIHall::ChangeGold);
    LevelItem::GetBoxEvent.Remove(this, &UIHall::updateNextBrick);
    // A flight cut short by the hall closing still delivers its props.
    for (size_t i = 0; i < pendingProps_.size(); ++i)
        if (pendingProps_[i] > 0) Progression::AddProp(static_cast<int>(i), pendingProps_[i]);
    // Emptied after delivery, so another call would add nothing more.
    pendingProps_ = {};
}
