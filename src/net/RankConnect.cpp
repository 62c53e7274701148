#include "net/RankConnect.h"

namespace KwGame::Base {

namespace {
constexpr uint32_t kGame = MessageID::MainID_Game;
}  // namespace

RankConnect::RankConnect(int country, std::optional<std::string> nick, NetMgr* net)
    : nickName(std::move(nick)), countryID(country), net_(net) {
    if (!net_) return;
    netLife_ = net_->Life();
    net_->RegisterListener(kGame, MessageID::SubID_RankQuest,
                           NetMgr::Listener::Bind(this, &RankConnect::OnList));
    net_->RegisterListener(kGame, MessageID::SubID_RankSendCountryID,
                           NetMgr::Listener::Bind(this, &RankConnect::OnCountry));
    net_->RegisterListener(kGame, MessageID::SubID_RankSendNickName,
                           NetMgr::Listener::Bind(this, &RankConnect::OnNickName));
}

RankConnect::~RankConnect() {
    NetMgr* net = Channel();
    if (!net) return;
    // Only its own: a refused client must not take the first one's listeners with it.
    net->UnRegisterListener(kGame, MessageID::SubID_RankQuest,
                            NetMgr::Listener::Bind(this, &RankConnect::OnList));
    net->UnRegisterListener(kGame, MessageID::SubID_RankSendCountryID,
                            NetMgr::Listener::Bind(this, &RankConnect::OnCountry));
    net->UnRegisterListener(kGame, MessageID::SubID_RankSendNickName,
                            NetMgr::Listener::Bind(this, &RankConnect::OnNickName));
}

void RankConnect::SendRequest(float value, RankType type) {
    NetMgr* net = Channel();
    if (!net) return;
    GameRank m;
    m.NickName = nickName;
    m.RankType = static_cast<int>(type);
    m.Num = value;
    net->Send(m);
}

void RankConnect::SendQuest(RankType type) {
    NetMgr* net = Channel();
    if (!net) return;
    PlayerRankDataQuest m;
    m.rankType = static_cast<int>(type);
    net->Quest(m);
}

void RankConnect::SendCountryID(int id) {
    countryID = id;
    NetMgr* net = Channel();
    if (!net) return;
    GameRankCountry m;
    m.CountryID = id;
    net->Quest(m);
}

void RankConnect::SendNickname(const std::string& name) {
    nickName = name;
    NetMgr* net = Channel();
    if (!net) return;
    GameRankNickName m;
    m.NickName = name;
    net->Quest(m);
}

void RankConnect::OnList(const Bytes* payload) {
    auto list = JsonMessage::Deserialize<GameRankList>(payload);
    if (list && afterGetResult) afterGetResult(*list);
}

void RankConnect::OnCountry(const Bytes* payload) {
    auto back = JsonMessage::Deserialize<CountryBack>(payload);
    if (!back) return;
    countryID = back->CountryID;
    if (changeCountry) changeCountry(countryID);
}

void RankConnect::OnNickName(const Bytes* payload) {
    auto back = JsonMessage::Deserialize<NickNameBack>(payload);
    if (!back) return;
    nickName = back->NickName;
    if (changeNickName) changeNickName(back->NickName.value_or(std::string()));
}

}  // namespace KwGame::Base
