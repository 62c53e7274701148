#pragma once
// Client of the online rank service over a message channel (the game root's):
// reports scores, asks for ranking lists and changes country and nickname.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/NetMgr.h"
#include "net/RankMessages.h"

namespace KwGame::Base {

class RankConnect {
  public:
    std::optional<std::string> nickName;
    int countryID = 0;
    std::function<void(const GameRankList&)> afterGetResult;
    std::function<void(int)> changeCountry;
    std::function<void(const std::string&)> changeNickName;

    // Registers its three listeners on `net` (with none the client sends
    // nothing); the program passes the channel it gave the game root. A key
    // already taken by another client stays that client's. The client may
    // outlive the channel: from then on it sends nothing.
    RankConnect(int country, std::optional<std::string> nick, NetMgr* net);
    ~RankConnect();
    RankConnect(const RankConnect&) = delete;
    RankConnect& operator=(const RankConnect&) = delete;

    void SendRequest(float value, RankType type);
    void SendQuest(RankType type);
    void SendCountryID(int id);
    void SendNickname(const std::string& name);

    // The channel while it lives, else null.
    NetMgr* Channel() const { return netLife_.expired() ? nullptr : net_; }

  private:
    void OnList(const Bytes* payload);
    void OnCountry(const Bytes* payload);
    void OnNickName(const Bytes* payload);
    NetMgr* net_ = nullptr;
    std::weak_ptr<const void> netLife_;
};

}  // namespace KwGame::Base
