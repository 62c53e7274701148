/*
 * Drives an ad unit through loading, showing, closing and loading again. Loading and playing are
 * separate states: Play spends the loaded ad, so the next one can load while the current one is on
 * screen. Results go to the rule through the main-thread context, while delayed reloads and load
 * timeouts depend on the per-frame update. Refreshing units also load a replacement on a timer and
 * swap it in while they play.
 */
#include <limits>

#include "ads/ADBase.h"
#include "ads/ADMgr.h"
#include "ads/DalayDo.h"
#include "ads/MSynchronizationContext.h"
#include "engine/RuntimeLocal.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace KwBasic::AD {

// ---- DalayDo -------------------------------------------------------------------

void DalayDo::DoFrame(int frames, std::function<void()> action) {
    DoItem item;
    item.type = 0;
    item.OnDo = std::move(action);
    item.int1 = frames;
    items.push_back(std::move(item));
}

void DalayDo::DoSecond(float seconds, std::function<void()> action) {
    DoItem item;
    item.type = 1;
    item.OnDo = std::move(action);
    // The due moment is fixed here on Time::time, whereas the units' own timers use unscaledTime
    // through Now().
    item.float0 = static_cast<float>(engine::Time::time) + seconds;
    items.push_back(std::move(item));
}

void DalayDo::OnUpdata() {
    for (size_t i = 0; i < items.size();) {
        DoItem& item = items[i];
        bool due;
        if (item.type == 1) {
            due = static_cast<float>(engine::Time::time) > item.float0;
        } else {
            // Counted before the test, so a wait of 0 or 1 runs on the first walk that reaches the
            // item, and a wait of 3 on the third.
            ++item.int0;
            due = item.int0 >= item.int1;
        }
        if (!due) {
            ++i;
            continue;
        }
        // The action is moved out and its item erased before the call, because the action may
        // queue more items and reallocate the vector, leaving the item reference dangling. The
        // index stays, as the next item has slid into this place.
        std::function<void()> action = std::move(item.OnDo);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        if (action) action();
    }
}

// ---- MSynchronizationContext ---------------------------------------------------

namespace {
engine::RuntimeLocal<MSynchronizationContext> g_context;
}

MSynchronizationContext::MSynchronizationContext()
    : mainThreadId(std::this_thread::get_id()), scene_(&engine::Scene::Current()) {}

MSynchronizationContext& MSynchronizationContext::Instance() {
    return g_context.Get();
}

// On the main thread the callback has already run when Post returns, so a caller there must be
// ready for its effects inside its own call.
void MSynchronizationContext::Post(Callback callback, void* state) {
    if (!callback) return;
    if (OnMainThread()) {
        callback(state);
        return;
    }
    scene_->Post([cb = std::move(callback), state] { cb(state); });
}

void MSynchronizationContext::Update() {
    scene_->RunPostedJobs();
}

// ---- ADBase --------------------------------------------------------------------

float ADBase::Now() {
    return static_cast<float>(engine::Time::unscaledTime);
}

void ADBase::SendStatistic(int state) {
    if (m_mgr) m_mgr->SendStatistic(state, ADType, Id());
}

void ADBase::__OnLoad() {
    dalaydo = std::make_unique<DalayDo>();
    __OnLoadBefore();
    Load();
}

// Only NoFile starts a request. A loaded unit repeats its success to OnLoadOverCall, and a call
// during Loading is ignored, so repeated calls do not stack requests.
void ADBase::Load() {
    switch (loadstate) {
        case LoadStateTypt::NoFile:
            loadstate = LoadStateTypt::Loading;
            __LoadInner();
            SendStatistic(0);
            // If __LoadInner answered at once, the state has already left Loading and this
            // deadline is not looked at.
            loadTimer = Now() + LoadOutTime;
            break;
        case LoadStateTypt::LoadOver:
            if (OnLoadOverCall) OnLoadOverCall(*this, std::string());
            break;
        case LoadStateTypt::Loading:
            break;
    }
}

void ADBase::Play() {
    if (loadstate != LoadStateTypt::LoadOver) return;
    // Both states change before __PlayInner, so an OnShowFail or OnClose raised inside it has the
    // last word.
    loadstate = LoadStateTypt::NoFile;
    playstate = PlayStateTypt::Playing;
    __PlayInner();
    SendStatistic(2);
}

void ADBase::__OnUpdate() {
    if (dalaydo) dalaydo->OnUpdata();
    // A request unanswered by its deadline returns to NoFile without a callback, which lets the
    // next Load ask again.
    if (loadstate == LoadStateTypt::Loading && Now() > loadTimer) loadstate = LoadStateTypt::NoFile;
}

void ADBase::__OnUnLoad() {
    if (m_cfg) m_cfg->used = false;
}

void ADBase::OnLoadOver(const std::string& error) {
    if (error.empty()) {
        loadstate = LoadStateTypt::LoadOver;
        SendStatistic(1);
    } else {
        loadstate = LoadStateTypt::NoFile;
    }
    // A load that ends during playing stays silent here; the Load scheduled by OnClose finds
    // LoadOver and reports it then.
    if (!IsPlaying() && OnLoadOverCall) OnLoadOverCall(*this, error);
}

void ADBase::OnClose() {
    playstate = PlayStateTypt::NoPlay;
    if (!dalaydo) dalaydo = std::make_unique<DalayDo>();
    // A strong reference would make the unit and its own delay queue keep each other alive until
    // the action ran.
    std::weak_ptr<ADBase> self = weak_from_this();
    dalaydo->DoSecond(0.5f, [self] {
        if (auto s = self.lock()) s->Load();
    });
}

void ADBase::OnShowFail(const std::string& error) {
    playstate = PlayStateTypt::NoPlay;
    __SendResult(error.empty() ? std::string("ShowFail") : error);
}

void ADBase::__SendResult(const std::string& error) {
    if (error.empty()) SendStatistic(3);
    // The result reaches the rule on the main thread; a unit gone by then reports nothing.
    std::weak_ptr<ADBase> self = weak_from_this();
    MSynchronizationContext::Instance().Post(
        [self, error](void*) {
            if (auto s = self.lock())
                if (s->OnResult) {
                    auto call = s->OnResult;  // the rule may rebind while it runs
                    call(error);
                }
        },
        nullptr);
}

// ---- kinds ---------------------------------------------------------------------

void ADRewardedVideo::OnClose() {
    // The base OnClose ends the playing state, so a repeated close stops here and gives no second
    // result.
    if (!IsPlaying()) return;
    ADBase::OnClose();
    __SendResult(_complete ? std::string() : std::string("no play complete"));
    // Reset after the result is built, so one completed showing does not count for the next.
    _complete = false;
}

void ADInterstitialVideo::OnClose() {
    ADBase::OnClose();
    __SendResult(std::string());
}

void ADInterstitial::OnClose() {
    ADBase::OnClose();
    __SendResult(std::string());
}

void ADRefreshing::OnClose() {
    ADBase::OnClose();
    __SendResult(std::string());
}

void ADRefreshing::OnShow() {
    __SendResult(std::string());
}

void ADRefreshing::OnLoadOver(const std::string& error) {
    ADBase::OnLoadOver(error);
    if (IsPlaying() && error.empty()) {
        // The replacement arrived while the old ad is showing: the period restarts and the new ad
        // is swapped in.
        swithTimer = Now() + minSwithDur;
        RefreshAD();
    }
}

void ADRefreshing::__OnUpdate() {
    ADBase::__OnUpdate();
    if (IsPlaying() && Now() > swithTimer) {
        // Put out of reach so that the following frames do not ask again; a successful OnLoadOver
        // sets a real time.
        swithTimer = std::numeric_limits<float>::max();
        Load();
    }
}

}  // namespace KwBasic::AD
