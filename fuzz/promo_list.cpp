// The cross-promotion list reply, handed to the client as its channel hands a
// finished list request. A list that reads replaces the one in force and can
// be looked up by position and address; any other reply leaves it as it was.
#include <cstdint>
#include <memory>
#include <string>

#include "ads/KwAD.h"
#include "support.h"

namespace {

using namespace KwBasic::AD::KwAD;

KwAD& Client() {
    static KwAD* client = [] {
        fuzz::EnsureRuntime();
        // The list request its constructor makes goes to a closed local port, and is dropped at once.
        auto* c = new KwAD("http://127.0.0.1:9/advert", "com.example.stack");
        c->channle.Clear();
        return c;
    }();
    return *client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KwAD& ad = Client();
    auto before = std::make_shared<KwADItemStruct>();
    before->m_info.ClientType = -7;
    ad.adlist = std::vector<Item>{before};
    ad.imgstate.clear();

    KwGame::Base::Bytes body(data, data + size);
    auto expected = KwGame::Base::JsonMessage::Deserialize<AdvertList>(body);
    ad.OnDataBack(KwAD::MainKey, std::string(), &body);

    if (!ad.HaveInfo()) fuzz::Fail("a reply took the list away");
    if (!expected) {
        if (ad.adlist->size() != 1 || ad.adlist->front() != before)
            fuzz::Fail("a refused reply changed the list");
        return 0;
    }
    if (ad.adlist->size() != expected->list.size()) fuzz::Fail("the list lost or gained ads");
    for (const Item& item : *ad.adlist) {
        if (!item) fuzz::Fail("an empty ad in the list");
        bool found = false;
        for (const Item& same : ad.GetADByPos(item->Pos())) found = found || same == item;
        if (!found) fuzz::Fail("an ad is not found under its own position");
        if (ad.GetADByImgUrl(item->ImgUrl()).empty() || ad.GetADByLinkUrl(item->LinkUrl()).empty())
            fuzz::Fail("an ad is not found under its own addresses");
    }
    // Nothing downloaded yet: clearing finds no pictures to take.
    ad.ClearAllRes();
    if (!ad.imgstate.empty() || !ad.channle.ssPool.empty()) fuzz::Fail("reading the list fetched something");
    return 0;
}
