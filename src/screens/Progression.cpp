/*
 * Turns match results, dial awards and skin purchases into changes of the player record, and
 * answers questions about grade, time left and spins. Rules come from the configurations on
 * GameMain::Ins, saved values from UserData. GameMain also carries state between calls: the match
 * reward is doubled by isCountDown as it then stands, and the video bonus builds on the goldNum
 * that the reward left. Payments, purchases and the dial each open a PlayerPrefs transaction, and
 * a method they call may open its own inside it. Time and chance enter through Now and
 * RandomRange, which can be replaced.
 */
#include "screens/Progression.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Saturating.h"
#include "data/UserData.h"
#include "engine/CharConv.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "game/GameMain.h"

namespace Debug = engine::Debug;

engine::RuntimeLocalValue<std::function<std::time_t()>> Progression::Now{[] { return std::time(nullptr); }};
engine::RuntimeLocalValue<std::function<int(int lo, int hi)>> Progression::RandomRange{[](int lo, int hi) {
    return engine::Random::Range(lo, hi + 1);  // the engine's upper end is exclusive
}};

namespace {

UserData& Record() {
    return UserData::Instance();
}

int Value(GameInfo info) {
    return Record().Get(info);
}
void Save(GameInfo info, int value) {
    Record().SeveInfo(info, value, false);
}
// Reads, adds and writes back in one step; a negative delta charges the player. The sum goes
// through SaturatingAdd instead of a plain signed addition, whose overflow would be undefined.
void AddTo(GameInfo info, int delta) {
    Save(info, SaturatingAdd(Value(info), delta));
}

// Without a game root or its tip display the text is dropped, so awards still go through when
// there is nothing to show them on.
void Tip(const std::string& text) {
    if (GameMain::Ins && GameMain::Ins->Tips) GameMain::Ins->Tips->ShowTip(text, 2);
}

// Borrowed from the configuration, so use it at once and do not keep it. Null means there is no
// table, which GradeText treats differently from an empty one.
const std::vector<int>* ExperienceTable() {
    GameMain* gm = GameMain::Ins;
    return gm && gm->taskCfg ? &gm->taskCfg->LevelsExperience : nullptr;
}

// Looks the key up with find, because operator[] would insert a missing key into the player's set.
// An entry stored as false counts as not owned.
bool Owned(const std::map<std::string, bool>& set, const std::string& key) {
    auto it = set.find(key);
    return it != set.end() && it->second;
}

// A stored text we cannot read is logged once per distinct text, not every hall opening.
void LogBadText(const char* what, const std::string& text) {
    static std::string lastLogged;
    std::string line = fmt::format("double gold: unreadable {} \"{}\", no period", what, text);
    if (line == lastLogged) return;
    lastLogged = line;
    Debug::LogWarning(line);
}

// The number must fill the whole text: "600" passes, "600s" does not. Infinity and NaN are refused
// as well, since the later arithmetic ends in a conversion to int.
bool ParseSeconds(const std::string& text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = engine::FromChars(first, last, out);
    return ec == std::errc() && end == last && std::isfinite(out);
}

// localtime_r fills the caller's own struct, so a second conversion cannot overwrite the result of
// the first, as it could with localtime.
std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

// ---- Match reward and experience ----------------------------------------------

Progression::MatchReward Progression::PayMatchReward(bool won) {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    MatchReward reward;
    GameMain* gm = GameMain::Ins;
    // Without a configuration the returned reward keeps its defaults, 0 gold and picture -1, and
    // nothing is saved.
    if (!gm || !gm->taskCfg) return reward;
    const AwardCfg& cfg = won ? gm->taskCfg->winCfg : gm->taskCfg->fileCfg;
    // Uses isCountDown without recomputing the period, so the flag must be current when the match
    // is paid. With getGold 50 the reward is 50, or 100 while double gold runs.
    reward.gold = SaturatingMul(cfg.getGold, gm->isCountDown ? 2 : 1);
    AddTo(GameInfo::Gold, reward.gold);
    gm->goldNum = reward.gold;
    AwardExperience(cfg.getExperience);
    int r = RandomRange(0, 99);
    if (cfg.P_prop >= static_cast<float>(r)) {
        // The result screen's picture order, not the hall's prop index.
        static constexpr GameInfo kByPicture[3] = {GameInfo::changeBrick, GameInfo::chooseBrick,
                                                   GameInfo::deleBrick};
        // RandomRange can be replaced, so its result is clamped before it indexes the three
        // pictures.
        int k = std::clamp(RandomRange(0, 2), 0, 2);
        AddTo(kByPicture[k], 1);
        reward.propPicture = k;
    }
    return reward;
}

void Progression::PayResultVideoBonus() {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    GameMain* gm = GameMain::Ins;
    if (!gm || gm->goldNum <= 0) return;  // -1: no result paid yet
    // The single share was already paid with the match, so nine more make ten: with goldNum 50
    // this adds 450 and leaves goldNum at 500. Call it once per result, since a second call would
    // build on the 500.
    AddTo(GameInfo::Gold, SaturatingMul(9, gm->goldNum));
    gm->goldNum = SaturatingMul(gm->goldNum, 10);
}

int Progression::GradeTableLength() {
    const auto* table = ExperienceTable();
    return table ? static_cast<int>(table->size()) : 0;
}

// With needs {100, 200, 300}, grade 1 needs 200, and grades 3 and above keep the last 300. A
// negative grade or a missing or empty table gives 0.
int Progression::NeedOf(int grade) {
    const auto* table = ExperienceTable();
    if (!table || table->empty() || grade < 0) return 0;
    // At (or, with a shortened table, past) the end the last need holds.
    if (grade >= static_cast<int>(table->size())) return table->back();
    return (*table)[static_cast<size_t>(grade)];
}

int Progression::CurrentNeed() {
    return NeedOf(Value(GameInfo::Grade));
}

// A table of three needs covers grades 0 to 2, so grade 3 already reads "MAX". With no table at
// all the end is unknown and the plain number is shown.
std::string Progression::GradeText(int grade) {
    if (ExperienceTable() && grade >= GradeTableLength()) return "MAX";
    return std::to_string(grade);
}

std::string Progression::GradeText() {
    return GradeText(Value(GameInfo::Grade));
}

void Progression::AwardExperience(int gain) {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    GameMain* gm = GameMain::Ins;
    const auto* table = ExperienceTable();
    if (!gm || !table || table->empty()) return;
    if (Value(GameInfo::isMaxGrade) == 1) return;
    int grade = Value(GameInfo::Grade);
    int experience = Value(GameInfo::Experience);
    int need = NeedOf(grade);
    // Keeps the state from before this award on the game root; it has to be taken before the saves
    // below change the record.
    gm->lastGrade = grade;
    gm->lastExperience = experience;
    int total = SaturatingAdd(experience, gain);
    // Reaching the need exactly does not raise the grade. With need 100 and experience 80, a gain
    // of 20 stores 100 and stops here, while a gain of 50 makes 130, which stores 30 and adds one
    // grade. The early return can skip the box unlocks because the grade has not changed.
    if (total <= need) {
        Save(GameInfo::Experience, total);
        return;
    }
    if (grade >= GradeTableLength()) {
        Save(GameInfo::Experience, need);  // the bar stays full
    } else {
        // One grade per award; what is left over stays even past the next need.
        Save(GameInfo::Experience, total - need);
        Save(GameInfo::Grade, SaturatingAdd(grade, 1));
    }
    UnlockBoxesByGrade();
}

// Goes through every row up to the current grade, not just those of the newest one, so a box
// missed earlier is granted on the next call. Rows without isNeedGet are left alone.
void Progression::UnlockBoxesByGrade() {
    GameMain* gm = GameMain::Ins;
    if (!gm || !gm->polyPathCfg) return;
    UserData& ud = Record();
    int grade = ud.Get(GameInfo::Grade);
    for (const PolyStruct& row : gm->polyPathCfg->polyStructs)
        if (row.isNeedGet && row.unLockLevel <= grade) ud.SeveBox(row.key, false);
}

std::string Progression::NextBoxToUnlock() {
    GameMain* gm = GameMain::Ins;
    if (!gm || !gm->polyPathCfg) return "";
    // Sorts pointers, so the configuration keeps its own order. The stable sort leaves rows with
    // equal unLockLevel in that order, which makes the answer the same on each call.
    std::vector<const PolyStruct*> rows;
    for (const PolyStruct& row : gm->polyPathCfg->polyStructs) rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [](const PolyStruct* a, const PolyStruct* b) {
        return a->unLockLevel < b->unLockLevel;
    });
    const UserData& ud = Record();
    for (const PolyStruct* row : rows)
        if (row->isNeedGet && !Owned(ud.ownBox, row->key)) return row->key;
    return "";
}

// ---- Win-unlock brick skin ------------------------------------------------------

void Progression::WinUnlockOnResult(bool won) {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    UserData& ud = Record();
    // Read before anything is written, so it tells whether an attempt was under way before this
    // result.
    bool running = !ud.GetStr(GameInfoStr::toUnLockBrickSkin).empty();
    if (won) {
        // Starting an attempt takes precedence over counting a win: the win that starts it leaves
        // the progress at 0, also when another attempt was running. Clearing isShowTip afterwards
        // keeps the next win from starting it again, so that win adds 1 instead.
        if (!gm->UnLockNewSkin.empty() && ud.Get(GameInfo::isShowTip) == 1) {
            ud.SeveInfoStr(GameInfoStr::toUnLockBrickSkin, gm->UnLockNewSkin, false);
            ud.SeveInfo(GameInfo::unlockProgress, 0, false);
            Tip("连胜3局获得新皮肤");
            ud.SeveInfo(GameInfo::isShowTip, 0, false);
        } else if (running) {
            AddTo(GameInfo::unlockProgress, 1);
        }
        return;
    }
    if (!gm->UnLockNewSkin.empty()) Tip("皮肤解锁开启失败");
    // A loss stores -1 rather than 0, so the next win brings the count to 0, the same value a
    // starting win leaves. The attempt itself stays stored.
    if (running) ud.SeveInfo(GameInfo::unlockProgress, -1, false);
}

// ---- Double gold ------------------------------------------------------------------

std::string Progression::FormatDateTime(std::time_t t) {
    // Only minutes and seconds are padded, giving for example "2024/3/7 9:05:03". ParseDateTime
    // must keep accepting this form, because it reads back the saved start of double gold.
    std::tm tm = LocalTime(t);
    return fmt::format("{}/{}/{} {}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                       tm.tm_min, tm.tm_sec);
}

bool Progression::ParseDateTime(const std::string& text, std::time_t& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // %n stores how many characters were read and is not counted in the result, so a full match
    // returns 6. Comparing that length with the text size then refuses anything after the seconds.
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return false;
    if (used != static_cast<int>(text.size())) return false;
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 60)
        return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A zero here would claim standard time and could shift a summer start by the daylight saving
    // difference.
    tm.tm_isdst = -1;  // let the local rules decide
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    // mktime rolls 2024/2/31 over to March; such a date was never written by us.
    if (tm.tm_mday != d || tm.tm_mon != mo - 1) return false;
    out = t;
    return true;
}

void Progression::AddDoubleGold(int seconds) {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    GameMain* gm = GameMain::Ins;
    if (!gm || seconds <= 0) return;
    // An extension needs both a running period and two readable texts; otherwise a new period
    // starts now and replaces whatever was stored. For example, adding 600 to a running 600 stores
    // 1200, so 200 seconds after the start 1000 are left.
    UserData& ud = Record();
    double total = 0;
    std::time_t start = 0;
    bool readable = ParseSeconds(ud.GetStr(GameInfoStr::doubleGoldAllTime), total) &&
                    ParseDateTime(ud.GetStr(GameInfoStr::StartDoubleGoldTime), start);
    if (gm->isCountDown && readable) {
        // Extends the running period; its start stays, so the time left counts from there.
        ud.SeveInfoStr(GameInfoStr::doubleGoldAllTime, fmt::format("{}", total + seconds), false);
        return;
    }
    gm->isCountDown = true;
    ud.SeveInfoStr(GameInfoStr::StartDoubleGoldTime, FormatDateTime(Now()), false);
    ud.SeveInfoStr(GameInfoStr::doubleGoldAllTime, std::to_string(seconds), false);
}

int Progression::RecomputeDoubleGold() {
    GameMain* gm = GameMain::Ins;
    if (!gm) return 0;
    UserData& ud = Record();
    // Switched off first, so each early return below leaves double gold off; only a readable,
    // unfinished period turns it on again.
    gm->isCountDown = false;
    const std::string& totalText = ud.GetStr(GameInfoStr::doubleGoldAllTime);
    if (totalText.empty()) return 0;
    double total = 0;
    if (!ParseSeconds(totalText, total)) {
        LogBadText("length", totalText);
        return 0;
    }
    const std::string startText = ud.GetStr(GameInfoStr::StartDoubleGoldTime);
    std::time_t start = 0;
    if (!ParseDateTime(startText, start)) {
        LogBadText("start", startText);
        return 0;
    }
    std::time_t now = Now();
    double elapsed = std::difftime(now, start);
    if (elapsed < 0) {
        // The clock went back past the start: count the period from now, so what is
        // left is never more than its length and it runs down again from here.
        ud.SeveInfoStr(GameInfoStr::StartDoubleGoldTime, FormatDateTime(now), false);
        elapsed = 0;
    }
    // The period ends when elapsed equals the total. With 600 stored and a start 125 seconds ago,
    // 475 is returned; at 600 the flag is off and the result 0.
    gm->isCountDown = elapsed < total;
    return gm->isCountDown ? static_cast<int>(std::floor(total - std::floor(elapsed))) : 0;
}

// ---- Dial -----------------------------------------------------------------------

std::string Progression::TodayKey() {
    std::tm tm = LocalTime(Now());
    return fmt::format("{}/{}/{}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void Progression::RollDialDay() {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    UserData& ud = Record();
    std::string today = TodayKey();
    // Compares for equality only, so a clock set back to an earlier day also starts a fresh count.
    // Run this before raising the stored count, or the new spin is added to the old day's number.
    if (ud.GetStr(GameInfoStr::todayData) == today) return;
    ud.SeveInfo(GameInfo::todayTurnPanNum, 0, false);
    ud.SeveInfoStr(GameInfoStr::todayData, today, false);
}

// Only reads, so it gives the right number even before RollDialDay has run on a new day.
int Progression::DialSpinsToday() {
    const UserData& ud = Record();
    // A count stored for another day is yesterday's: none used today.
    return ud.GetStr(GameInfoStr::todayData) == TodayKey() ? ud.Get(GameInfo::todayTurnPanNum) : 0;
}

// Grants the award and both shows its tip and returns it in `tip`, so the dial
// need not show it again.
Progression::DialAward Progression::ApplyDialAward(int sector) {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    DialAward award;
    GameMain* gm = GameMain::Ins;
    if (!gm || sector < 0 || sector > 5) return award;
    award.sector = sector;
    UserData& ud = Record();
    switch (sector) {
        case 0:
        case 2:
            // Not added to the record here: the caller passes kind and count on to AddProp. This
            // kind follows PropKind, whose order differs from the result screen's pictures, so the
            // two indices must not be mixed.
            award.propKind = std::clamp(RandomRange(0, 2), 0, 2);
            award.propCount = std::clamp(RandomRange(1, 3), 1, 3);
            award.tip = fmt::format("恭喜获得{}个道具", award.propCount);
            break;
        case 1:
        case 3:
            award.gold = sector == 1 ? 200 : 500;
            AddTo(GameInfo::Gold, award.gold);
            award.tip = fmt::format("恭喜获得{}金币", award.gold);
            break;
        case 4:
            award.doubleGoldSeconds = 600;
            // Extends a period that is already running instead of restarting it.
            AddDoubleGold(award.doubleGoldSeconds);
            award.tip = "恭喜获得10分钟收益翻倍";
            break;
        case 5:
            if (gm->playerSkinCfg)
                for (const PlayerSkin& row : gm->playerSkinCfg->playerSkin) {
                    std::string key = std::to_string(row.key);
                    // The first unowned skin of this quality, in configuration order, is granted
                    // and ends the loop. It becomes owned but is not selected, unlike a bought
                    // one.
                    if (row.skinQuality == SBGameStatus::SkinQuality::unCommon && !Owned(ud.MySkin, key)) {
                        ud.SeveSkin(key, false);
                        award.playerSkin = key;
                        break;
                    }
                }
            if (award.playerSkin.empty()) award.tip = "您已获得了所有的稀有皮肤";
            break;
    }
    if (!award.tip.empty()) Tip(award.tip);
    return award;
}

// ---- Props and skins ------------------------------------------------------------

namespace {
// On an unknown kind, out stays as it was and false is returned, so AddProp then does nothing and
// PropCount answers 0.
bool PropKey(int kind, GameInfo& out) {
    switch (kind) {
        case Progression::Delete:
            out = GameInfo::deleBrick;
            return true;
        case Progression::Change:
            out = GameInfo::changeBrick;
            return true;
        case Progression::Choose:
            out = GameInfo::chooseBrick;
            return true;
        default:
            return false;
    }
}

// Already owned: selected again, nothing charged. Short of gold: refused with the tip.
bool BuyWithGold(std::map<std::string, bool>& owned, int key, int price,
                 void (UserData::*seve)(const std::string&, bool), GameInfo selection) {
    engine::PlayerPrefs::Transaction together;  // all of it or none after a kill
    UserData& ud = Record();
    std::string keyText = std::to_string(key);
    if (Owned(owned, keyText)) {
        ud.SeveInfo(selection, key, false);
        return true;
    }
    // Having exactly the price is enough: 500 gold buys a skin for 500 and leaves 0. The check
    // comes before the first write, so a refusal changes nothing.
    if (ud.Get(GameInfo::Gold) < price) {
        Tip("没钱了");
        return false;
    }
    (ud.*seve)(keyText, false);
    ud.SeveInfo(selection, key, false);
    AddTo(GameInfo::Gold, -price);
    return true;
}
}  // namespace

void Progression::AddProp(int kind, int count) {
    GameInfo key{};
    if (PropKey(kind, key)) AddTo(key, count);
}

int Progression::PropCount(int kind) {
    GameInfo key{};
    return PropKey(kind, key) ? Value(key) : 0;
}

bool Progression::BuyPlayerSkinWithGold(int key, int price) {
    return BuyWithGold(Record().MySkin, key, price, &UserData::SeveSkin, GameInfo::choosePlayerSkin);
}

bool Progression::BuyBrickSkinWithGold(int key, int price) {
    return BuyWithGold(Record().ownBrickSkin, key, price, &UserData::SeveBrickSkin,
                       GameInfo::chooseBrickSkin);
}
