#include "net/RankConnect.h"

#include "game/GameMain.h"

namespace KwGame::Base {

namespace {
NetMgr* RootChannel() {
    return GameMain::Ins ? dynamic_cast<NetMgr*>(GameMain::Ins->NetMgr.get()) : nullptr;
}
constexpr uint32_t kGame = MessageID::MainID_Game;
}  // namespace

RankConnect::RankConnect(int country, std::optional<std::string> nick, NetMgr* net)
    : nickName(std::move(nick)), countryID(country), net_(net ? net : RootChannel()) {
    if (!net_) return;
    net_->RegisterListener(kGame, MessageID::SubID_RankQuest,
                           NetMgr::Listener::Bind(this, &RankConnect::OnList));
    net_->RegisterListener(kGame, MessageID::SubID_RankSendCountryID,
                           NetMgr::Listener::Bind(this, &RankConnect::OnCountry));
    net_->RegisterListener(kGame, MessageID::SubID_RankSendNickName,
                           NetMgr::Listener::Bind(this, &RankConnect::OnNickName));
}

RankConnect::~RankConnect() {
    if (!net_) return;
    net_->UnRegisterListener(kGame, MessageID::SubID_RankQuest);
    net_->UnRegisterListener(kGame, MessageID::SubID_RankSendCountryID);
    net_->UnRegisterListener(kGame, MessageID::SubID_RankSendNickName);
}

void RankConnect::SendRequest(float value, RankType type) {
    if (!net_) return;
    GameRank m;
    m.NickName = nickName;
    m.RankType = static_cast<int>(type);
    m.Num = value;
    net_->Send(m);
}

void RankConnect::SendQuest(RankType type) {
    if (!net_) return;
    PlayerRankDataQuest m;
    m.rankType = static_cast<int>(type);
    net_->Quest(m);
}

void RankConnect::SendCountryID(int id) {
    countryID = id;
    if (!net_) return;
    GameRankCountry m;
    m.CountryID = id;
    net_->Quest(m);
}

void RankConnect::SendNickname(const std::string& name) {
    nickName = name;
    if (!net_) return;
    GameRankNickName m;
    m.NickName = name;
    net_->Quest(m);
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
