/*
 * Runs a repeating cycle that fetches a native ad record, downloads one picture for it and then
 * shows both together. A load starts in OnEnable or from the timer in Update, passes through
 * OnNativeLoaded, Download and OnDownloaded, and ends in LoadResOver. The flag isloading keeps two
 * loads from overlapping, and refreshtimer holds the time of the next one. Disabling the banner
 * cancels the load in progress, and a serial number tells its late answer from that of a newer
 * load.
 */
#include "platform/Native_Banner.h"

#include <algorithm>
#include <limits>

#include "core/GameServices.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Font.h"

namespace {
float Now() {
    return static_cast<float>(engine::Time::time);
}

// Ad texts come from the network, so they may hold characters the game's own
// font subset lacks; those labels use the system's full CJK face instead.
void SetAdText(engine::Text* label, const std::string& text) {
    if (!label) return;
    label->text = text;
    // The label is reused from ad to ad, so a fallback font chosen for an earlier text has to be
    // cleared first.
    label->font = nullptr;
    auto game = engine::Font::Default();
    if (!game) return;
    bool missing = false;
    for (char32_t c : engine::DecodeUtf8(text))
        if (c > 0x7F && !game->HasGlyph(c)) missing = true;
    if (!missing) return;
    // A function static, so the system face is looked up once; a failed lookup is remembered as
    // null too, and the label's font then stays null.
    static std::shared_ptr<engine::Font> full = [] {
        int face = 0;
        std::string path = engine::Font::SystemCjkPath(face);
        std::string error;
        return path.empty() ? nullptr : engine::Font::FromFile(path, face, error);
    }();
    if (full) label->font = full;
}
// The middle of the picture at the frame's proportions, so no ad is squashed.
engine::Rect CropToFrame(const engine::Texture& texture, engine::RectTransform* frame) {
    // The whole picture is the answer when a size is missing or zero, which also keeps zero out of
    // the divisions below.
    if (!frame || texture.width <= 0 || texture.height <= 0) return {0, 0, 1, 1};
    engine::Rect r = frame->rect();
    if (r.width <= 0 || r.height <= 0) return {0, 0, 1, 1};
    float picture = static_cast<float>(texture.width) / static_cast<float>(texture.height);
    float wanted = r.width / r.height;
    // A 200x100 picture in a square frame has picture 2 and wanted 1, so w is 0.5 and the middle
    // half, from 0.25 to 0.75, is shown at full height.
    if (picture > wanted) {
        float w = wanted / picture;
        return {(1 - w) / 2, 0, w, 1};
    }
    float h = picture / wanted;
    return {0, (1 - h) / 2, 1, h};
}
}  // namespace

void Native_Banner::Awake() {
    m_adid = ID;
    if (btn_go) btn_go->onClick.Add(this, &Native_Banner::OnClickGo);
    if (btn_close) btn_close->onClick.Add(this, &Native_Banner::OnClickClose);
    isloading = false;
    if (go_main) go_main->SetActive(false);
    refreshtimer = Now() + 0.01f;
}

void Native_Banner::OnEnable() {
    if (isOver) SDKLoad();
}

void Native_Banner::Update() {
    // With isOver set the ShowingAD switch is ignored; otherwise a missing game root counts as not
    // allowed.
    bool allowed = isOver || (IGameRoot::Root && IGameRoot::Root->ShowingAD());
    if (allowed && Now() > refreshtimer) SDKLoad();
}

void Native_Banner::OnDisable() {
    isloading = false;
    StopAllCoroutines();
    AbortDownloads();
}

void Native_Banner::OnDestroy() {
    if (btn_go) btn_go->onClick.Remove(this, &Native_Banner::OnClickGo);
    if (btn_close) btn_close->onClick.Remove(this, &Native_Banner::OnClickClose);
    AbortDownloads();
}

void Native_Banner::AbortDownloads() {
    for (auto& request : __listpool)
        if (request && !request->isDone) request->Abort();
    __listpool.clear();
}

engine::Routine Native_Banner::Download(std::string url) {
    engine::HttpRequestPtr request = engine::Http::GetTexture(url);  // already on its way
    // Listed while it runs so that AbortDownloads can reach it.
    __listpool.push_back(request);
    while (!request->isDone) co_await engine::NextFrame();
    OnDownloaded(request);
    __listpool.erase(std::remove(__listpool.begin(), __listpool.end(), request), __listpool.end());
}

void Native_Banner::SDKLoad() {
    if (isloading) return;
    isloading = true;
    refreshtimer = std::numeric_limits<float>::max();  // no timed load while this one runs
    // If load 1 is cancelled and load 2 begins, isloading is true again, so the flag alone would
    // let answer 1 through; its serial no longer matches.
    int serial = ++loadSerial_;
    engine::Ref<Native_Banner> self(this);
    OppoSDK::Ins()->LoadNative(m_adid,
                               [self, serial](const std::string& error, std::shared_ptr<NativeAdRes> res) {
                                   Native_Banner* banner = self.get();
                                   // Disabling cancels a load; its late answer is dropped.
                                   if (!banner || banner->loadSerial_ != serial || !banner->isloading) return;
                                   banner->OnNativeLoaded(error, std::move(res));
                               });
}

void Native_Banner::OnNativeLoaded(const std::string& error, std::shared_ptr<NativeAdRes> res) {
    if (!error.empty()) {
        isloading = false;
        refreshtimer = Now() + RefreshCD;
        return;
    }
    // Kept aside until its picture is in: a failed load leaves the shown ad as it was.
    pendingRes_ = std::move(res);
    downloadCount_ = 1;
    downloadFailed_ = false;
    // An empty answer still goes through LoadResOver, because that clears isloading and sets the
    // next refresh time.
    if (!pendingRes_ || pendingRes_->adList.empty()) {
        LoadResOver(nullptr);
        return;
    }
    const NativeAdItem& ad = pendingRes_->adList.front();
    // With isOver and a list of two pictures the first is taken; with an empty list, or without
    // isOver, the icon is used.
    std::string url = isOver && !ad.imgUrlList.empty() ? ad.imgUrlList.front() : ad.icon;
    if (url.empty()) {
        LoadResOver(nullptr);
        return;
    }
    StartCoroutine(Download(std::move(url)));
}

void Native_Banner::OnDownloaded(const engine::HttpRequestPtr& request) {
    if (downloadFailed_) return;
    if (!request || !request->ok() || !request->texture) {
        downloadFailed_ = true;
        if (request && !request->error.empty())
            engine::Debug::Log("Native_Banner: picture failed: " + request->error);
        LoadResOver(nullptr);
        return;
    }
    std::shared_ptr<engine::Texture> texture = request->texture;
    if (--downloadCount_ == 0) LoadResOver(std::move(texture));
}

void Native_Banner::LoadResOver(std::shared_ptr<engine::Texture> texture) {
    isloading = false;
    refreshtimer = Now() + RefreshCD;
    // Moved out before the checks, so the record of a failed load is released on return.
    std::shared_ptr<NativeAdRes> res = std::move(pendingRes_);
    if (!texture || !res || res->adList.empty()) return;
    // The picture shown before goes first.
    if (img_icon) img_icon->texture.reset();
    m_icontexture.reset();
    m_icontexture = std::move(texture);
    m_res = std::move(res);
    const NativeAdItem& ad = m_res->adList.front();
    if (go_main) go_main->SetActive(true);
    if (img_icon) {
        img_icon->texture = m_icontexture;
        img_icon->uvRect = CropToFrame(*m_icontexture, img_icon->rectTransform());
    }
    SetAdText(txt_title.get(), ad.title);
    SetAdText(txt_des.get(), ad.desc);
    if (txt_go) SetAdText(txt_go.get(), ad.clickBtnTxt);
    // Checked after go_main is switched on; a load that finishes under an inactive parent reports
    // no show.
    if (gameObject()->activeInHierarchy()) OppoSDK::Ins()->ReportNativeShow(m_adid, ad.adId);
}

void Native_Banner::OnClickGo() {
    // Uses m_res, not pendingRes_, so a click during a refresh is reported for the ad on screen.
    if (!m_res || m_res->adList.empty()) return;
    OppoSDK::Ins()->ReportNativeClick(m_adid, m_res->adList.front().adId);
}

void Native_Banner::OnClickClose() {
    gameObject()->SetActive(false);
}
