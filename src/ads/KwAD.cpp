/*
 * Fetches the list of in-house ads, then downloads and rotates their pictures. The constructor
 * sends the list request, and until its answer fills adlist the lookups return nothing. Pictures
 * are fetched by address, one request per address at a time, and given to every listed ad that
 * shares it. A play unit takes its items when it is created, so create it after the list has
 * arrived. OnUpdate runs the channel first and the units second, so a picture that arrives there
 * can be shown in the same call.
 */
#include "ads/KwAD.h"

#include <algorithm>
#include <set>

#include "core/CommonTool.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "net/NetSettings.h"

namespace KwBasic::AD::KwAD {

namespace Debug = engine::Debug;
using KwGame::Base::Bytes;

KwAD::KwAD(std::string url, std::string id, float timeout) : mainurl(std::move(url)), appid(std::move(id)) {
    // Set before QuestInfo, which sends the list request from within the constructor.
    channle.questTimeout = timeout;
    QuestInfo();
}

std::unique_ptr<KwAD> KwAD::FromSettings(const NetSettings& settings) {
    if (settings.PromotionUrl.empty()) return nullptr;
    return std::make_unique<KwAD>(settings.PromotionUrl, settings.PromotionAppId);
}

void KwAD::QuestInfo() {
    RequestAdvertParams p;
    p.PackageName = appid;
    // The callback captures this, so the object must stay at its address while a request is open.
    channle.Send(mainurl, p.GetBytes(),
                 [this](const std::string& error, const Bytes* data) { OnDataBack(MainKey, error, data); });
}

std::vector<Item> KwAD::GetADByPos(int pos) const {
    std::vector<Item> out;
    if (adlist)
        for (const auto& a : *adlist)
            if (a->Pos() == pos) out.push_back(a);
    return out;
}

std::vector<Item> KwAD::GetADByImgUrl(const std::string& url) const {
    std::vector<Item> out;
    if (adlist)
        for (const auto& a : *adlist)
            if (a->ImgUrl() == url) out.push_back(a);
    return out;
}

std::vector<Item> KwAD::GetADByLinkUrl(const std::string& url) const {
    std::vector<Item> out;
    if (adlist)
        for (const auto& a : *adlist)
            if (a->LinkUrl() == url) out.push_back(a);
    return out;
}

void KwAD::DownAD(int pos) {
    if (!adlist) {
        Debug::LogError("DownAD No Info");
        return;
    }
    // Ads sharing a picture cause one download, since DownImg marks the address as busy on the
    // first call.
    for (const auto& a : GetADByPos(pos))
        if (!a->texture) DownImg(a->ImgUrl());
}

void KwAD::DownImg(const std::string& url) {
    if (url.empty()) return;
    auto it = imgstate.find(url);
    if (it != imgstate.end() && it->second) return;
    if (auto r = imgretry.find(url); r != imgretry.end() && engine::Time::unscaledTime < r->second.notBefore)
        return;
    // Marked before the request: if Get answered at once, marking afterwards would leave the
    // address busy for good.
    imgstate[url] = true;
    channle.Get(url,
                [this, url](const std::string& error, const Bytes* data) { OnDataBack(url, error, data); });
}

void KwAD::OnDataBack(const std::string& key, const std::string& error, const Bytes* data) {
    if (key == MainKey) {
        if (!error.empty()) {
            Debug::LogError("KwAD MainInfo Error:" + error);
            return;
        }
        auto list = KwGame::Base::JsonMessage::Deserialize<AdvertList>(data);
        if (!list) {
            LogFailureOnce("cross-promotion", "the advert list is not an advert list");
            return;
        }
        std::vector<Item> items;
        for (const auto& info : list->list) {
            auto item = std::make_shared<KwADItemStruct>();
            item->m_info = info;
            items.push_back(item);
        }
        // Replaced as a whole and only after a good answer; a failed request keeps the previous
        // list. Play units created earlier go on with their old items.
        adlist = std::move(items);
        return;
    }
    // Cleared on success and failure alike, otherwise the address could not be asked for again.
    imgstate[key] = false;
    if (!error.empty() || !data) return PictureFailed(key);
    std::string why;
    std::shared_ptr<engine::Texture> tex = engine::Texture::Decode(data->data(), data->size(), why);
    if (!tex) {
        LogFailureOnce("cross-promotion picture", why);
        return PictureFailed(key);
    }
    imgretry.erase(key);
    for (const auto& a : GetADByImgUrl(key)) a->texture = tex;
}

void KwAD::PictureFailed(const std::string& url) {
    Retry& r = imgretry[url];
    ++r.failures;
    double wait = kFirstRetrySeconds;
    // The first failure waits 1 second, the second 2, the ninth 256; the tenth reaches 512 and is
    // cut to 300 below. The loop stops at the limit, so many failures cannot overflow the value.
    for (int i = 1; i < r.failures && wait < kLongestRetrySeconds; ++i) wait *= 2;
    r.notBefore = engine::Time::unscaledTime + std::min(wait, kLongestRetrySeconds);
}

void KwAD::Destroy(const std::vector<Item>& items) {
    // A picture is shared by every ad with its address: destroying it takes it from all of them.
    std::set<engine::Texture*> gone;
    for (const auto& a : items)
        if (a->texture) gone.insert(a->texture.get());
    if (!adlist) return;
    // The collected pointers are only compared, not followed, so it does no harm that a texture
    // may be freed partway through this loop.
    for (const auto& a : *adlist)
        if (a->texture && gone.count(a->texture.get())) a->texture.reset();
}

void KwAD::ClearRes(int pos) {
    Destroy(GetADByPos(pos));
}

void KwAD::ClearAllRes() {
    if (adlist) Destroy(*adlist);
}

// The unit stays idle until its Play is called, and after its Close the next OnUpdate drops it
// from the list.
std::shared_ptr<KwAD::PlayUnit> KwAD::CreatPlayer(int pos, PlayMode pm, float dur) {
    std::shared_ptr<PlayUnit> unit;
    if (pm == PlayMode::Random)
        unit = std::make_shared<PlayUnit_Random>();
    else
        unit = std::make_shared<PlayUnit_Order>();
    unit->Init(this, GetADByPos(pos), dur);
    playunitlist.push_back(unit);
    return unit;
}

void KwAD::OnUpdate() {
    channle.OnUpdate();
    for (size_t i = 0; i < playunitlist.size();) {
        // The walk goes by index with its own reference, because an OnPlay callback may create
        // another player and make the list reallocate.
        std::shared_ptr<PlayUnit> u = playunitlist[i];
        if (!u || u->closed) {
            playunitlist.erase(playunitlist.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        u->Update();
        ++i;
    }
}

void KwAD::PlayUnit::Update() {
    if (!playing) return;
    const float now = static_cast<float>(engine::Time::time);
    // The timer starts at 0, so the first update after Play picks an item as soon as engine time
    // is above 0.
    if (now > timer) {
        timer = now + dur;
        NextItem();
        if (curitem && !curitem->texture && mgr) mgr->DownImg(curitem->ImgUrl());
    }
    if (curitem && curitem->texture) {
        // Taken out of curitem first, so each pick is shown once and stays alive during the
        // callback. A pick without a picture waits here each frame until the picture comes or the
        // next pick replaces it.
        Item shown = std::move(curitem);
        curitem.reset();
        if (OnPlay) OnPlay(*shown);
    }
}

void KwAD::PlayUnit_Order::NextItem() {
    if (playlist.empty()) return;
    curitem = playlist[static_cast<size_t>(curindex)];
    curindex = (curindex + 1) % static_cast<int>(playlist.size());
}

void KwAD::PlayUnit_Random::NextItem() {
    if (playlist.empty()) return;
    const int count = static_cast<int>(playlist.size());
    // A new order is drawn once per round: with 3 ads on picks 0, 3 and 6, just when curindex is
    // back at 0. RandomNums must give distinct indices from 0 to count - 1 for each ad to appear
    // once per round.
    if (playcount % count == 0) indexarr = KwBasic::Common::CommonTool::RandomNums(count, count);
    ++playcount;
    curitem = playlist[static_cast<size_t>(indexarr[static_cast<size_t>(curindex)])];
    curindex = (curindex + 1) % count;
}

}  // namespace KwBasic::AD::KwAD
