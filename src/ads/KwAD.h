#pragma once
// Cross-promotion: the list of this game's in-house ads is asked for once; a
// caller downloads the pictures of a display position and lets a play unit
// cycle through that position's ads, in order or shuffled.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "net/JsonMessage.h"
#include "net/NetSettings.h"
#include "net/WebChannel.h"

namespace KwBasic::AD::KwAD {

struct RequestAdvertParams : KwGame::Base::JsonMessageOf<RequestAdvertParams> {
    std::optional<std::string> PackageName;
    template <class F>
    static void Reflect(F& f) {
        f.Field("PackageName", &RequestAdvertParams::PackageName);
    }
};

struct GameAdvertInfo {
    int ClientType = 0;
    std::optional<std::string> ImgUrl;
    std::optional<std::string> LinkUrl;
    template <class F>
    static void Reflect(F& f) {
        f.Field("ClientType", &GameAdvertInfo::ClientType);
        f.Field("ImgUrl", &GameAdvertInfo::ImgUrl);
        f.Field("LinkUrl", &GameAdvertInfo::LinkUrl);
    }
};

struct AdvertList : KwGame::Base::JsonMessageOf<AdvertList> {
    std::vector<GameAdvertInfo> list;
    template <class F>
    static void Reflect(F& f) {
        f.Field("list", &AdvertList::list);
    }
};

struct KwADItemStruct {
    GameAdvertInfo m_info;
    std::shared_ptr<engine::Texture> texture;
    int Pos() const { return m_info.ClientType; }
    std::string ImgUrl() const { return m_info.ImgUrl.value_or(std::string()); }
    std::string LinkUrl() const { return m_info.LinkUrl.value_or(std::string()); }
};
using Item = std::shared_ptr<KwADItemStruct>;

class KwAD {
  public:
    static constexpr const char* MainKey = "Main";
    enum class PlayMode : int { Order = 0, Random = 1 };

    class PlayUnit {
      public:
        virtual ~PlayUnit() = default;
        std::function<void(const KwADItemStruct&)> OnPlay;
        KwAD* mgr = nullptr;
        float dur = 0;
        std::vector<Item> playlist;
        Item curitem;
        bool playing = false;
        bool closed = false;
        float timer = 0;

        void Init(KwAD* m, std::vector<Item> list, float d) {
            mgr = m;
            playlist = std::move(list);
            dur = d;
        }
        void Play() { playing = true; }
        void Close() { closed = true; }
        virtual void NextItem() = 0;
        void Update();
    };
    class PlayUnit_Order : public PlayUnit {
      public:
        int curindex = 0;
        void NextItem() override;
    };
    class PlayUnit_Random : public PlayUnit {
      public:
        int curindex = 0;
        std::vector<int> indexarr;
        int playcount = 0;
        void NextItem() override;
    };

    // A picture address that failed is not asked again before its wait is
    // over: the first wait, doubled after every further failure up to the
    // longest (unscaled game seconds). A picture that arrives clears it.
    static constexpr double kFirstRetrySeconds = 1;
    static constexpr double kLongestRetrySeconds = 300;
    struct Retry {
        int failures = 0;
        double notBefore = 0;
    };

    KwGame::Base::WebChannel channle;
    std::map<std::string, bool> imgstate;
    std::map<std::string, Retry> imgretry;
    std::optional<std::vector<Item>> adlist;
    std::vector<std::shared_ptr<PlayUnit>> playunitlist;
    std::string mainurl;
    std::string appid;

    // `timeout`: seconds the list request gets.
    KwAD(std::string url, std::string appid, float timeout = 15);

    // A client at the settings' promotion address, or null when none is set.
    static std::unique_ptr<KwAD> FromSettings(const NetSettings& settings);

    void QuestInfo();
    bool HaveInfo() const { return adlist.has_value(); }
    std::vector<Item> GetADByPos(int pos) const;
    std::vector<Item> GetADByImgUrl(const std::string& url) const;
    std::vector<Item> GetADByLinkUrl(const std::string& url) const;
    void DownAD(int pos);
    void ClearRes(int pos);
    void ClearAllRes();
    std::shared_ptr<PlayUnit> CreatPlayer(int pos, PlayMode pm, float dur);
    void OnUpdate();
    void DownImg(const std::string& url);
    // What a finished request comes to (the channel's callback): under MainKey
    // the advert list, under a picture's address that picture.
    void OnDataBack(const std::string& key, const std::string& error, const KwGame::Base::Bytes* data);

  private:
    void Destroy(const std::vector<Item>& items);
    void PictureFailed(const std::string& url);
};

}  // namespace KwBasic::AD::KwAD
