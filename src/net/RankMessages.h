#pragma once
// The rank service's messages (main id 2) and their replies.
#include <optional>
#include <string>
#include <vector>

#include "core/CommonTool.h"
#include "data/SBGameStatus.h"
#include "net/JsonMessage.h"

namespace KwGame::Base {

// Common head of game-data messages.
class DataBase : public JsonMessage {
  public:
    int KindID = GameConst::GameKind;
    int TypeID = 1;
    std::optional<std::string> Machine = KwBasic::Common::CommonTool::GetMachineID();
};

enum class RankType : int { Score = 1, Star = 2 };

#define KW_MESSAGE_ID(MAIN, SUB)                           \
    const MessageIDAttribute* MessageID() const override { \
        static const MessageIDAttribute id{MAIN, SUB};     \
        return &id;                                        \
    }

class GameRank : public JsonMessageOf<GameRank> {
  public:
    int KindID = GameConst::GameKind;
    std::optional<std::string> Machine = KwBasic::Common::CommonTool::GetMachineID();
    std::optional<std::string> NickName;
    int RankType = 0;
    float Num = 0;
    KW_MESSAGE_ID(MessageID::MainID_Game, MessageID::SubID_RankSend)
    template <class F>
    static void Reflect(F& f) {
        f.Field("KindID", &GameRank::KindID);
        f.Field("Machine", &GameRank::Machine);
        f.Field("NickName", &GameRank::NickName);
        f.Field("RankType", &GameRank::RankType);
        f.Field("Num", &GameRank::Num);
    }
};

class PlayerRankDataQuest : public JsonMessageOf<PlayerRankDataQuest> {
  public:
    int KindID = GameConst::GameKind;
    std::optional<std::string> Machine = KwBasic::Common::CommonTool::GetMachineID();
    int rankType = 0;
    KW_MESSAGE_ID(MessageID::MainID_Game, MessageID::SubID_RankQuest)
    template <class F>
    static void Reflect(F& f) {
        f.Field("KindID", &PlayerRankDataQuest::KindID);
        f.Field("Machine", &PlayerRankDataQuest::Machine);
        f.Field("rankType", &PlayerRankDataQuest::rankType);
    }
};

class GameRankCountry : public JsonMessageOf<GameRankCountry> {
  public:
    int KindID = GameConst::GameKind;
    std::optional<std::string> Machine = KwBasic::Common::CommonTool::GetMachineID();
    int CountryID = 0;
    KW_MESSAGE_ID(MessageID::MainID_Game, MessageID::SubID_RankSendCountryID)
    template <class F>
    static void Reflect(F& f) {
        f.Field("KindID", &GameRankCountry::KindID);
        f.Field("Machine", &GameRankCountry::Machine);
        f.Field("CountryID", &GameRankCountry::CountryID);
    }
};

class GameRankNickName : public JsonMessageOf<GameRankNickName> {
  public:
    int KindID = GameConst::GameKind;
    std::optional<std::string> Machine = KwBasic::Common::CommonTool::GetMachineID();
    std::optional<std::string> NickName;
    KW_MESSAGE_ID(MessageID::MainID_Game, MessageID::SubID_RankSendNickName)
    template <class F>
    static void Reflect(F& f) {
        f.Field("KindID", &GameRankNickName::KindID);
        f.Field("Machine", &GameRankNickName::Machine);
        f.Field("NickName", &GameRankNickName::NickName);
    }
};

#undef KW_MESSAGE_ID

struct GameRankListInfo {
    int Rank = 0;
    std::optional<std::string> NickName;
    float Num = 0;
    int CountryID = 0;
    std::optional<std::string> Machine;
    template <class F>
    static void Reflect(F& f) {
        f.Field("Rank", &GameRankListInfo::Rank);
        f.Field("NickName", &GameRankListInfo::NickName);
        f.Field("Num", &GameRankListInfo::Num);
        f.Field("CountryID", &GameRankListInfo::CountryID);
        f.Field("Machine", &GameRankListInfo::Machine);
    }
};

class GameRankList : public JsonMessageOf<GameRankList> {
  public:
    std::vector<GameRankListInfo> list;
    int UserRank = 0;
    std::optional<std::string> UserNickName;
    float UserNum = 0;
    int UserCountryID = 0;
    int RankType = 0;
    template <class F>
    static void Reflect(F& f) {
        f.Field("list", &GameRankList::list);
        f.Field("UserRank", &GameRankList::UserRank);
        f.Field("UserNickName", &GameRankList::UserNickName);
        f.Field("UserNum", &GameRankList::UserNum);
        f.Field("UserCountryID", &GameRankList::UserCountryID);
        f.Field("RankType", &GameRankList::RankType);
    }
};

class CountryBack : public JsonMessageOf<CountryBack> {
  public:
    int KindID = 0;
    std::optional<std::string> Machine;
    int CountryID = 0;
    template <class F>
    static void Reflect(F& f) {
        f.Field("KindID", &CountryBack::KindID);
        f.Field("Machine", &CountryBack::Machine);
        f.Field("CountryID", &CountryBack::CountryID);
    }
};

class NickNameBack : public JsonMessageOf<NickNameBack> {
  public:
    int KindID = 0;
    std::optional<std::string> Machine;
    std::optional<std::string> NickName;
    template <class F>
    static void Reflect(F& f) {
        f.Field("KindID", &NickNameBack::KindID);
        f.Field("Machine", &NickNameBack::Machine);
        f.Field("NickName", &NickNameBack::NickName);
    }
};

}  // namespace KwGame::Base
